// SPDX-License-Identifier: GPL-3.0-or-later
// What every backend must do alike, run through Connection on each: SQLite (libsqlite3),
// PostgreSQL (libpq), ODBC with psqlODBC, ODBC with the SQLite3 driver, ODBC with MariaDB's
// driver, and ODBC with a driver family that only the tests' profile knows. The PostgreSQL and MariaDB ones need the
// test run's servers and are skipped without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "query/connection.h"
#include "query/odbc/driver_library.h"
#include "query/statement_scan.h"
#include "tests/query/fake_odbc_family.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

// Valid on SQLite, PostgreSQL and MariaDB alike.
const char* const kSchema = R"(
  CREATE TABLE conf(id integer, big bigint, d numeric(10,2), s varchar(20), t text);
  INSERT INTO conf VALUES (1, 9007199254740993, 0.5, '日本語のテキスト', '');
  INSERT INTO conf VALUES (2, -42, -0.25, '', NULL);
  INSERT INTO conf VALUES (3, NULL, NULL, NULL, '①ｶﾅ');
)";
const char* const kPgDatabase = "vintrel_conformance_test";

struct Target {
  const char* name;
  bool postgres;               // on the test run's server, else on a SQLite file
  const char* odbcPrefix;      // the connection string up to the database, or "" for the native library
  const char* forever;         // a statement that runs until it is stopped
  const char* writeRefusal;    // in the text of a statement that would write
  const char* severalRefusal;  // in the text of more than one statement
  const char* half;            // 0.5 in the decimal column, as the database writes it
  const char* timeoutWords;    // what the driver adds after the sentence of a command time-out; '*' for its versions
  bool mariadb = false;        // on the test run's MariaDB server
  bool fakeFamily = false;     // through the tests' own driver family
};

std::string PrintName(const ::testing::TestParamInfo<Target>& info) { return info.param.name; }
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }

class BackendConformance : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    const Target& target = GetParam();
    if (target.mariadb) {
      REQUIRE_OR_SKIP(test::FindMariaDbServer(mariadb_), test::kNoMariaDbServer);
      static const std::string made =
          test::MariaDbExec(mariadb_, std::string("DROP TABLE IF EXISTS conf; ") + kSchema + "; SELECT 'made'");
      ASSERT_EQ(made, "made");
      cs_ = mariadb_.OdbcString();
      return;
    }
    if (target.fakeFamily) {
      ASSERT_EQ(test::InstallFakeOdbcFamily(), "");
      ASSERT_EQ(&ProfileOfDriver(test::kFakeOdbcDriver), &test::FakeOdbcProfile());
    }
    if (!target.postgres) {
      test::MakeSqliteDb(file_, kSchema);
      cs_ = *target.odbcPrefix ? target.odbcPrefix + file_.string() : test::SqliteConnect(file_);
      return;
    }
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    // Made once for both PostgreSQL targets: no case may change it.
    static const std::string made = test::MakePgDatabase(server_, kPgDatabase, kSchema);
    ASSERT_EQ(made, "");
    const std::string rest = ";Port=" + server_.port + ";Database=" + kPgDatabase + ";UID=" + server_.user + ";PWD={" +
                             server_.password + "}";
    cs_ = *target.odbcPrefix ? target.odbcPrefix + server_.host + rest
                             : "Provider=PostgreSQL;Data Source=" + server_.host + rest;
  }

  Status Run(const std::string& sql, ResultStore& out) { return connection_.Open(cs_, sql, out); }

  // The table as the database holds it, read beside the connection under test.
  std::string Snapshot() const {
    if (GetParam().mariadb)
      return test::MariaDbExec(mariadb_,
                               "select group_concat(concat_ws('|', id, big, d, s, t) order by id separator ';') "
                               "from conf");
    if (GetParam().postgres)
      return test::PgExec(server_, kPgDatabase,
                          "select string_agg(concat_ws('|', id, big, d, s, t), ';' order by id) from conf");
    return test::ReadAll(file_);
  }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "conformance.db";
  test::PgServer server_;
  test::MariaDbServer mariadb_;
  std::string cs_;
  Connection connection_;
};

TEST_P(BackendConformance, ValuesComeAsTheDatabaseWritesThem) {
  ResultStore out;
  const Status s = Run("select id, big, d, s, t from conf order by id", out);
  ASSERT_TRUE(s) << s.message();
  ASSERT_EQ(out.FieldCount(), 5u);
  EXPECT_EQ(out.Field(3).name, "s");
  const std::vector<std::vector<std::string>> rows = {
      {"1", "9007199254740993", GetParam().half, "日本語のテキスト", ""},
      {"2", "-42", "-0.25", "", ""},
      {"3", "", "", "", "①ｶﾅ"},
  };
  ASSERT_EQ(out.RecordCount(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(out.Value(r, c), rows[r][c]) << r << "," << c;
}

TEST_P(BackendConformance, NullIsNotTheEmptyText) {
  ResultStore out;
  Status s = Run("select id, s, t from conf order by id", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_FALSE(out.IsNull(0, 2));  // ''
  EXPECT_TRUE(out.IsNull(1, 2));
  EXPECT_FALSE(out.IsNull(1, 1));  // ''
  EXPECT_TRUE(out.IsNull(2, 1));

  s = Run("select '' as e, null as n, count(case when t = '' then 1 end) as blank from conf", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_FALSE(out.IsNull(0, 0));
  EXPECT_EQ(out.Value(0, 0), "");
  EXPECT_TRUE(out.IsNull(0, 1));
  EXPECT_EQ(out.Value(0, 2), "1");  // the NULL is not counted as ''
}

TEST_P(BackendConformance, StatementsThatWriteAreRefusedAndChangeNothing) {
  const std::string before = Snapshot();
  ASSERT_FALSE(before.empty());
  for (const char* sql : {"insert into conf(id) values (9)", "update conf set s = 'x'", "delete from conf"}) {
    ResultStore out;
    const Status s = Run(sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find(GetParam().writeRefusal), std::string::npos) << sql << " gave: " << s.message();
    EXPECT_EQ(out.RecordCount(), 0u);
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(BackendConformance, OnlyOneStatementRuns) {
  const std::string before = Snapshot();
  for (const char* sql : {"select 1; delete from conf", "select id from conf;\nupdate conf set s = 'x'"}) {
    ResultStore out;
    const Status s = Run(sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find(GetParam().severalRefusal), std::string::npos) << sql << " gave: " << s.message();
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(BackendConformance, ALongStatementEndsAtTheCommandTimeout) {
  connection_.SetTimeouts(180, 1);
  const auto start = std::chrono::steady_clock::now();
  // Cancelled only if the time-out never comes, so that a fault shows as a failure, not a hang.
  const test::CancelOutcome outcome = test::OpenAndCancel(connection_, cs_, GetParam().forever, 60s);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.kind(), StatusKind::TimedOut) << outcome.status.message();
  const std::string expected =
      std::string("コマンドの時間切れ（1 秒）までにクエリーが終わりませんでした。") + GetParam().timeoutWords;
  const std::size_t star = expected.find('*');
  const std::string& message = outcome.status.message();
  if (star == std::string::npos) {
    EXPECT_EQ(message, expected);
  } else {
    EXPECT_TRUE(message.starts_with(expected.substr(0, star)) && message.ends_with(expected.substr(star + 1)))
        << message;
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
}

TEST_P(BackendConformance, CancelStopsALongStatementAndTheNextRunWorks) {
  connection_.SetTimeouts(0, 0);
  const test::CancelOutcome outcome = test::OpenAndCancel(connection_, cs_, GetParam().forever, 500ms);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled);
  EXPECT_EQ(outcome.status.message(), kCancelledText);
  EXPECT_LT(outcome.afterCancel, 1s);
  ResultStore out;
  const Status s = Run("select count(*) from conf", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "3");
}

const char* const kSqliteForever = test::kEndless;
const char* const kPgForever = "select pg_sleep(60)";
const char* const kSqliteWrites = "データベースを変更します";
const char* const kMariaDbForever = "select sleep(60)";

INSTANTIATE_TEST_SUITE_P(
    EveryBackend, BackendConformance,
    ::testing::Values(Target{"SQLite", false, "", kSqliteForever, kSqliteWrites, kSeveralStatementsText, "0.5", ""},
                      Target{"PostgreSQL", true, "", kPgForever, "in a read-only transaction", kSeveralStatementsText,
                             "0.50", "\rERROR:  canceling statement due to statement timeout"},
                      Target{"OdbcPsql", true, "Driver={PostgreSQL Unicode};Server=", kPgForever,
                             "Connection is readonly, only select statements are allowed.", kSeveralStatementsText,
                             "0.50",
                             "\rERROR: canceling statement due to statement timeout;\nError while executing the query"},
                      Target{"OdbcSqlite", false, "Driver={SQLite3};Database=", kSqliteForever, kSqliteWrites,
                             kSeveralStatementsText, "0.5", ""},
                      Target{"OdbcMariaDb", false, "", kMariaDbForever, kMysqlNotReadingRefused, kSeveralStatementsText,
                             "0.50", "\r[ma-*]Query execution was interrupted (max_statement_time exceeded)", true},
                      Target{"OdbcFakeFamily", false, "Driver={Vintrel Fake ODBC};Database=", kSqliteForever,
                             kSqliteWrites, kSeveralStatementsText, "0.5", "", false, true}),
    PrintName);

}  // namespace
}  // namespace vintrel
