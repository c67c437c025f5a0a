// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/run_checks.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;
using test::Sj;

TEST(RunChecks, BlankAndForbiddenTexts) {
  EXPECT_TRUE(IsBlankSql(" \r\n\t \r\n"));
  EXPECT_TRUE(IsBlankSql(""));
  EXPECT_FALSE(IsBlankSql(" x "));

  struct Case {
    std::string sql;
    bool forbidden;
  };
  const Case cases[] = {
      {"SELECT LAST_UPDATE FROM t", true}, {"SELECT 1 -- DROP me", true},
      {"SELECT 'DELETE'", true},           {"SELECT 1 FROM t WHERE TRUNCATED = 1", true},
      {"update t set a = 1", false},       {"Insert into t values (1)", false},
      {Sj("SELECT '表' AS x"), false},     {Sj("SELECT '表'") + "INSERT", true},
  };
  for (const Case& c : cases) EXPECT_EQ(HasForbiddenWord(c.sql), c.forbidden) << c.sql;
}

TEST(RunChecks, BlankParameters) {
  QPRec q;
  EXPECT_FALSE(HasBlankParameter(q));
  q.Params = {{"A", "", "", "1"}, {"B", "", "", " \t "}};
  EXPECT_TRUE(HasBlankParameter(q));   // its placeholder need not occur anywhere
  q.Params[1].UpdateValue = Sj("　");  // a full-width space is a value
  EXPECT_FALSE(HasBlankParameter(q));
}

TEST(RunChecks, SummaryText) {
  EXPECT_EQ(RunSummary(12, 1250ms), "実行結果 12件    応答時間 00:00:01.250");
  EXPECT_EQ(RunSummary(0, 0ns), "実行結果 0件    応答時間 00:00:00.000");
  EXPECT_EQ(RunSummary(1234567, 3h + 25min + 45s + 999600us), "実行結果 1234567件    応答時間 03:25:46.000");
  EXPECT_EQ(RunSummary(-1, 25h + 1ms), "実行結果 -1件    応答時間 01:00:00.001");
}

}  // namespace
}  // namespace vintrel
