// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/run_checks.h"

#include <cstdio>

#include "base/sjis.h"

namespace vintrel {

bool IsBlankSql(std::string_view sql) { return TrimControls(sql).empty(); }

std::string_view FindForbiddenWord(std::string_view sql) {
  for (std::string_view word : {"UPDATE", "INSERT", "DELETE", "DROP", "TRUNCATE"})
    if (SjisFind(sql, word) != std::string_view::npos) return word;
  return {};
}

bool HasForbiddenWord(std::string_view sql) { return !FindForbiddenWord(sql).empty(); }

bool HasBlankParameter(const QPRec& query) { return !BlankParameterNames(query).empty(); }

std::vector<std::string> BlankParameterNames(const QPRec& query) {
  std::vector<std::string> names;
  for (const QPParam& p : query.Params)
    if (TrimControls(p.UpdateValue).empty()) names.push_back(p.Name);
  return names;
}

std::string RunSummary(std::int64_t recordCount, std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  const auto ms = round<milliseconds>(elapsed).count() % (24LL * 60 * 60 * 1000);
  char time[32];
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return "実行結果 " + std::to_string(recordCount) + "件    応答時間 " + time;
}

}  // namespace vintrel
