#include "batch/catalogue_listing.h"

#include "base/codepage.h"

namespace vintrel {

std::string ListCatalogue(const QPCatalogue& catalogue) {
  std::string out;
  // Element 0 is the placeholder category, never a real one.
  for (std::size_t c = 1; c < catalogue.size(); ++c) {
    const QPData& category = catalogue[c];
    out += Cp932ToUtf8Lossy(category.Category) + '\n';
    for (const QPRec& query : category.Queries) {
      out += '\t' + Cp932ToUtf8Lossy(query.Title) + '\n';
      for (const QPParam& param : query.Params)
        out += "\t\t" + Cp932ToUtf8Lossy(param.Name) + '\t' + Cp932ToUtf8Lossy(param.UpdateValue) + '\t' +
               Cp932ToUtf8Lossy(param.Remark) + '\n';
    }
  }
  return out;
}

}  // namespace vintrel
