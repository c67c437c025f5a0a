// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/compose.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

QPRec Query(const std::string& sqlUtf8, std::vector<std::pair<std::string, std::string>> params) {
  QPRec q;
  q.SqlText = Sj(sqlUtf8);
  for (auto& [name, value] : params) q.Params.push_back({Sj(name), "", Sj("初期") + name, Sj(value)});
  return q;
}

TEST(SqlCompose, ReplacesPlaceholdersByTheRules) {
  struct Case {
    const char* what;
    QPRec query;
    std::string expected;
  };
  const Case cases[] = {
      {"no parameters", Query("SELECT 【ID】\r", {}), "SELECT 【ID】\r"},
      {"every occurrence", Query("a=【ID】 or b=【ID】", {{"ID", "42"}}), "a=42 or b=42"},
      {"case counts", Query("【ID】", {{"id", "1"}}), "【ID】"},
      {"width counts", Query("【ＩＤ】", {{"ID", "1"}}), "【ＩＤ】"},
      {"unknown placeholder stays", Query("【X】【A】", {{"A", "1"}}), "【X】1"},
      {"value brings in a later placeholder", Query("【A】", {{"A", "【B】"}, {"B", "1"}}), "1"},
      {"value brings in an earlier placeholder", Query("【A】", {{"B", "1"}, {"A", "【B】"}}), "【B】"},
      {"value holding its own placeholder", Query("x【A】y", {{"A", "【A】"}}), "x【A】y"},
      {"empty value removes it, spaces stay", Query("a = ' 【A】 '", {{"A", ""}}), "a = '  '"},
      {"same name twice: the first wins", Query("【A】,【A】", {{"A", "1"}, {"A", "2"}}), "1,1"},
      {"values go in as they are", Query("'【A】'", {{"A", "O'Brien; DROP"}}), "'O'Brien; DROP'"},
  };
  for (const Case& c : cases) EXPECT_EQ(SqlCompose(c.query), Sj(c.expected)) << c.what;
}

TEST(SqlCompose, NoMatchOnATrailByte) {
  QPRec q;
  q.SqlText = "\x81\x81\x79ID\x81\x7A";  // ＝yID】
  q.Params = {{"ID", "", "", "1"}};
  EXPECT_EQ(SqlCompose(q), q.SqlText);
}

TEST(ParamStore, StoresOnlyColumnOneOfExistingRows) {
  QPRec q = Query("", {{"A", "a"}, {"B", "b"}, {"C", "c"}});
  EXPECT_FALSE(ParamStore(q, 0, 1, "x"));
  EXPECT_FALSE(ParamStore(q, 2, 1, "x"));
  EXPECT_EQ(q, Query("", {{"A", "a"}, {"B", "b"}, {"C", "c"}}));
  EXPECT_TRUE(ParamStore(q, 1, 3, "new"));
  EXPECT_EQ(q.Params[2].UpdateValue, "new");
  EXPECT_EQ(q.Params[2].InitialValue, Sj("初期C"));
  EXPECT_EQ(q.Params[0].UpdateValue, "a");

  QPRec none = Query("SELECT 1", {});
  EXPECT_FALSE(ParamStore(none, 1, 1, "x"));
  EXPECT_TRUE(none.Params.empty());
}

TEST(ParamReset, RestoresEveryInitialValue) {
  QPRec q = Query("【A】【B】", {{"A", "a"}, {"B", "b"}});
  ParamStore(q, 1, 1, "edited");
  ParamReset(q);
  EXPECT_EQ(SqlCompose(q), Sj("初期A初期B"));
  QPRec none = Query("x", {});
  ParamReset(none);
  EXPECT_EQ(none, Query("x", {}));
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

TEST(SqlCompose, ValuesThatDoubleTheTextStopAtTheLimit) {
  // Each value brings in the next placeholder twice: 2^40 copies if nothing stopped it.
  QPRec q;
  q.SqlText = test::Sj("【P0】");
  for (int i = 0; i < 40; ++i) {
    std::string next = test::Sj("【P" + std::to_string(i + 1) + "】");
    q.Params.push_back({"P" + std::to_string(i), "", "", next + next});
  }
  const std::string sql = SqlCompose(q);
  EXPECT_LE(sql.size(), kMaxComposedBytes);
  EXPECT_GT(sql.size(), kMaxComposedBytes / 4);
}

}  // namespace
}  // namespace vintrel
