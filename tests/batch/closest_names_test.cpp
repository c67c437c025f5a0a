// SPDX-License-Identifier: GPL-3.0-or-later
// The names suggested after an unknown category or title.
#include "batch/closest_names.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(ClosestNames, NearestFirstAndNamesHoldingTheTypedOneAhead) {
  const std::vector<std::string> names = {"受注一覧", "全社員一覧", "社員検索", "売上月報", "在庫"};
  struct Case {
    const char* typed;
    std::size_t most;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"社員一覧", 2, {"全社員一覧", "受注一覧"}},  // held by a name, then one character away
      {"社員検策", 1, {"社員検索"}},                // one character wrong
      {"売上月報告", 1, {"売上月報"}},              // holds a name
      {"社員一", 5, {"全社員一覧", "社員検索"}},    // by distance; 受注一覧 is three edits away
      {"zzz", 5, {}},                               // nothing alike
      {"在庫", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestNames(c.typed, names, c.most), c.expected) << c.typed;
  EXPECT_TRUE(ClosestNames("x", {}).empty());
}

}  // namespace
}  // namespace vintrel
