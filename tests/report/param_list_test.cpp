// SPDX-License-Identifier: GPL-3.0-or-later
// Database lists of typed parameters, loaded through the run command's path from real SQLite
// files and the test run's PostgreSQL server.
#include "report/param_list.h"

#include <gtest/gtest.h>

#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// A query whose "部署" parameter has a list of sections of the department in "本部".
QPRec ListQuery(const std::string& connect, const char* listSql) {
  // 本部 starts out as 1, the value the list's SQL is composed with wherever it says 【本部】. The type
  // line ties the SQL to the second parameter by its name.
  QPRec query;
  query.Connect = connect;
  query.Params = {{Sj("本部"), "", "1", "1"}, {Sj("部署"), "", "", ""}};
  query.TypeLines = {Sj(std::string("【部署】query:") + listSql)};
  return query;
}

// Index 1 is 部署, the parameter that has the list. Each call opens its own connection and passes no
// stop, so a test that needs a stop calls LoadParamList itself.
ParamList Load(const QPRec& query) {
  Connection connection;
  const ParamType type = ParamTypes(query)[1];
  return LoadParamList(connection, ListRequest(query, type), nullptr);
}

// The member order matters: db_ is built from dir_, so dir_ has to be declared first.
class ParamListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The row without a code has head 1, so it is in the result of the first query and must be
    // dropped by the loader, not by the WHERE clause.
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE sections(code TEXT, name TEXT, head INTEGER);
      INSERT INTO sections VALUES ('10', '営業一課', 1), ('11', '営業二課', 1), (NULL, '未定', 1), ('20', '開発', 2);
    )");
  }
  test::TempDir dir_;
  std::filesystem::path db_ = dir_ / "list.db";
};

TEST_F(ParamListTest, ValuesAndTheirTextsComposedWithTheCurrentValues) {
  QPRec query =
      ListQuery(test::SqliteConnect(db_), "SELECT code, name FROM sections WHERE head = 【本部】 ORDER BY code");
  ParamList list = Load(query);
  ASSERT_EQ(list.state, ParamList::State::Filled) << list.error;
  // The NULL value is no entry.
  EXPECT_EQ(list.entries, (std::vector<ListEntry>{{"10", Sj("営業一課")}, {"11", Sj("営業二課")}}));
  // The list depends on 本部 because its SQL names it, but not on the parameter it belongs to.
  EXPECT_TRUE(ListUses(ParamTypes(query)[1], Sj("本部")));
  EXPECT_FALSE(ListUses(ParamTypes(query)[1], Sj("部署")));

  // The request is composed anew from the query on each load, so a changed value gives another
  // list: head 2 leaves only section 20.
  query.Params[0].UpdateValue = "2";
  list = Load(query);
  EXPECT_EQ(list.entries, (std::vector<ListEntry>{{"20", Sj("開発")}}));
  EXPECT_EQ(ListValues(list), (std::vector<std::string>{"20"}));
}

TEST_F(ParamListTest, FailuresCarryTheRunsTextAndTheGuardsApply) {
  ParamList failed = Load(ListQuery(test::SqliteConnect(db_), "SELECT code FROM nowhere"));
  EXPECT_EQ(failed.state, ParamList::State::Failed);
  // Only the table's name is looked for, as the rest of the sentence is the database's own
  // wording.
  EXPECT_NE(failed.error.find("nowhere"), std::string::npos) << failed.error;

  // A harmless first statement does not get the second one through: the text is refused as a
  // whole, with the same message a run gives.
  failed = Load(ListQuery(test::SqliteConnect(db_), "SELECT code FROM sections; DELETE FROM sections"));
  EXPECT_EQ(failed.state, ParamList::State::Failed);
  EXPECT_EQ(failed.error, kForbiddenWordText);

  // A stop set before the load: nothing runs.
  Connection connection;
  const std::atomic<bool> stop{true};
  const QPRec query = ListQuery(test::SqliteConnect(db_), test::kEndless);
  failed = LoadParamList(connection, ListRequest(query, ParamTypes(query)[1]), &stop);
  EXPECT_EQ(failed.state, ParamList::State::Failed);
}

TEST_F(ParamListTest, NoMoreThanTenThousandEntries) {
  // The query yields 10001 rows, one more than a list keeps. The entries stop at the limit while
  // total still counts every row, and the last entry being 10000 shows that the first rows are the
  // ones kept.
  const ParamList list = Load(
      ListQuery(test::SqliteConnect(db_),
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 10001) SELECT x FROM c"));
  ASSERT_EQ(list.state, ParamList::State::Filled) << list.error;
  EXPECT_EQ(list.entries.size(), kMaxListEntries);
  EXPECT_EQ(list.total, 10001u);
  EXPECT_EQ(list.entries.back().value, "10000");
}

TEST(ParamListPg, FilledFromPostgreSql) {
  VINTREL_NEED_PG(server);
  const std::string database = "vintrel_param_list";
  // MakePgDatabase returns an error text, so an empty string means the database is ready.
  ASSERT_EQ(test::MakePgDatabase(server, database,
                                 "CREATE TABLE sections(code int, name text);"
                                 "INSERT INTO sections VALUES (10, '営業一課'), (20, '開発');"),
            "");
  const std::string connect = "Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                              ";Initial Catalog=" + database + ";User ID=" + server.user +
                              ";Password=" + server.password;
  // With 本部 at 1 the condition holds for both rows. The code column is an integer here, and its
  // values still arrive as texts.
  const ParamList list =
      Load(ListQuery(connect, "SELECT code, name FROM sections WHERE code >= 【本部】 ORDER BY code"));
  ASSERT_EQ(list.state, ParamList::State::Filled) << list.error;
  EXPECT_EQ(list.entries, (std::vector<ListEntry>{{"10", Sj("営業一課")}, {"20", Sj("開発")}}));
}

}  // namespace
}  // namespace vintrel
