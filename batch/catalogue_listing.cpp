// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/catalogue_listing.h"

#include "base/codepage.h"
#include "workspace/param_type.h"

namespace vintrel {

std::string ListCatalogue(const QPCatalogue& catalogue) {
  std::string out;
  // Element 0 is the placeholder category, never a real one.
  for (std::size_t c = 1; c < catalogue.size(); ++c) {
    const QPData& category = catalogue[c];
    out += Cp932ToUtf8Lossy(category.Category) + '\n';
    for (const QPRec& query : category.Queries) {
      out += '\t' + Cp932ToUtf8Lossy(query.Title) + '\n';
      const std::vector<ParamType> types = ParamTypes(query);
      for (std::size_t i = 0; i < query.Params.size(); ++i) {
        const QPParam& param = query.Params[i];
        out += "\t\t" + Cp932ToUtf8Lossy(param.Name) + '\t' + Cp932ToUtf8Lossy(param.UpdateValue) + '\t' +
               Cp932ToUtf8Lossy(param.Remark);
        // Only typed parameters get the fourth field, so that untyped catalogues list as before.
        if (const std::string kind = KindListing(types[i]); !kind.empty()) out += '\t' + kind;
        out += '\n';
      }
    }
  }
  return out;
}

}  // namespace vintrel
