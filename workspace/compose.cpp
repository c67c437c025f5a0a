// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/compose.h"

#include "base/sjis.h"
#include "catalogue/tags.h"

namespace vintrel {
namespace {

// The size of `text` after replacing every occurrence of `from` by `to`.
std::size_t SizeAfterReplacing(std::string_view text, std::string_view from, std::string_view to) {
  std::size_t count = 0;
  for (std::size_t pos = SjisFind(text, from); pos != std::string_view::npos;
       pos = SjisFind(text, from, pos + from.size()))
    ++count;
  return text.size() - count * from.size() + count * to.size();
}

}  // namespace

std::string SqlCompose(const QPRec& query) {
  std::string text = query.SqlText;
  std::string placeholder;
  for (const QPParam& p : query.Params) {
    placeholder.assign(tags::kOpenBracket);
    placeholder.append(p.Name);
    placeholder.append(tags::kCloseBracket);
    if (SjisFind(text, placeholder) == std::string::npos) continue;
    // Values that bring in later placeholders can double the text with every parameter;
    // stop before it outgrows any sensible SQL text rather than exhaust memory.
    if (p.UpdateValue.size() > placeholder.size() &&
        SizeAfterReplacing(text, placeholder, p.UpdateValue) > kMaxComposedBytes)
      break;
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
