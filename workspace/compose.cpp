#include "workspace/compose.h"

#include "base/sjis.h"
#include "catalogue/tags.h"

namespace vintrel {

std::string SqlCompose(const QPRec& query) {
  std::string text = query.SqlText;
  std::string placeholder;
  for (const QPParam& p : query.Params) {
    placeholder.assign(tags::kOpenBracket);
    placeholder.append(p.Name);
    placeholder.append(tags::kCloseBracket);
    if (SjisFind(text, placeholder) == std::string::npos) continue;
    text = SjisReplaceAll(text, placeholder, p.UpdateValue);
  }
  return text;
}

bool ParamStore(QPRec& query, int ACol, int ARow, const std::string& Value) {
  if (ACol != 1 || query.Params.empty()) return false;
  if (ARow < 1 || static_cast<std::size_t>(ARow) > query.Params.size()) return false;
  query.Params[static_cast<std::size_t>(ARow) - 1].UpdateValue = Value;
  return true;
}

void ParamReset(QPRec& query) {
  for (QPParam& p : query.Params) p.UpdateValue = p.InitialValue;
}

}  // namespace vintrel
