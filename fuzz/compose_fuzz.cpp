// SPDX-License-Identifier: GPL-3.0-or-later
// Any template and parameters: composition and the character-aware search never crash or hang,
// and every match the search reports lies on a character boundary and matches.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/sjis.h"
#include "workspace/compose.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  // Fields are separated by 0x00: the template, then name/value pairs.
  auto next = [&in]() {
    std::size_t end = in.find('\0');
    std::string_view field = in.substr(0, end);
    in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
    return std::string(field);
  };
  vintrel::QPRec q;
  q.SqlText = next();
  while (!in.empty() && q.Params.size() < 64) {
    vintrel::QPParam p;
    p.Name = next();
    p.InitialValue = next();
    p.UpdateValue = p.InitialValue;
    q.Params.push_back(p);
  }
  const std::string sql = vintrel::SqlCompose(q);
  if (q.Params.empty() && sql != q.SqlText) std::abort();

  for (const auto& p : q.Params) {
    std::size_t pos = vintrel::SjisFind(q.SqlText, p.Name);
    if (pos != std::string_view::npos &&
        (q.SqlText.compare(pos, p.Name.size(), p.Name) != 0 || !vintrel::IsCharBoundary(q.SqlText, pos)))
      std::abort();
  }
  if (!q.Params.empty()) {
    vintrel::ParamStore(q, 1, static_cast<int>(q.Params.size()), sql.substr(0, 16));
    vintrel::ParamReset(q);
  }
  return 0;
}
