// SPDX-License-Identifier: GPL-3.0-or-later
// Runs through Connection with MariaDB's ODBC driver against the test run's MariaDB server:
// what a read-only transaction does not stop is refused before it is sent, whatever the
// string asks of the driver. As root, who has the FILE privilege, so that nothing but these
// refusals keeps the server's files unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "query/connection.h"
#include "query/statement_scan.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

class MariaDbOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OR_SKIP(test::FindMariaDbServer(server_), test::kNoMariaDbServer);
    ASSERT_EQ(test::MariaDbExec(server_,
                                "DROP TABLE IF EXISTS files_t; CREATE TABLE files_t(id int, s text) ENGINE=MyISAM;"
                                "INSERT INTO files_t VALUES (1, 'a'), (2, NULL); SELECT 'made'"),
              "made");
    files_ = server_.files;
    test::WriteAll(files_ / "secret.txt", "secret\n");
  }

  std::string Snapshot() const {
    return test::MariaDbExec(server_,
                             "select group_concat(concat_ws('|', id, s) order by id separator ';') from files_t");
  }

  std::filesystem::path Written(const std::string& name) const { return files_ / name; }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(files_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::MariaDbServer server_;
  std::filesystem::path files_;
  Connection connection_;
};

TEST_F(MariaDbOdbc, FileAccessAndSecondStatementsAreRefusedAndNothingIsWritten) {
  // The server writes such a file when asked directly: only the refusal stops it below.
  ASSERT_EQ(test::MariaDbExec(server_, "select 1 into outfile '" + Written("control").string() + "'"), "");
  ASSERT_TRUE(std::filesystem::exists(Written("control")));
  std::filesystem::remove(Written("control"));

  const std::string before = Snapshot();
  const std::vector<std::string> filesBefore = Files();
  const std::string secret = Written("secret.txt").string();
  const std::pair<std::string, const char*> cases[] = {
      {"select * from files_t into outfile '" + Written("a").string() + "'", kMysqlFileAccessRefused},
      {"SELECT s FROM files_t LIMIT 1 INTO DUMPFILE '" + Written("b").string() + "'", kMysqlFileAccessRefused},
      {"select 1 /*! into outfile '" + Written("c").string() + "' */", kMysqlFileAccessRefused},
      {"select 1 --1 into outfile '" + Written("d").string() + "'", kMysqlFileAccessRefused},
      {"select 1 # '\n into outfile '" + Written("e").string() + "' -- '", kMysqlFileAccessRefused},
      {"select '\\'' into outfile '" + Written("f").string() + "' -- '", kMysqlFileAccessRefused},
      {"execute immediate concat('select 1 into out', 'file ''" + Written("g").string() + "''')",
       kMysqlFileAccessRefused},
      {"load data infile '" + secret + "' into table files_t", kMysqlFileAccessRefused},
      {"select load_file('" + secret + "')", kMysqlFileAccessRefused},
      {"select `load_file`('" + secret + "')", kMysqlFileAccessRefused},
      {"select 1; insert into files_t values (3, 'x')", kSeveralStatementsText},
      {"SET SESSION TRANSACTION READ WRITE; insert into files_t values (3, 'x')", kSeveralStatementsText},
      {"insert into files_t values (3, 'x')", kMysqlNotReadingRefused},
      {"SET STATEMENT tx_read_only=0 FOR update files_t set s = 'x'", kMysqlNotReadingRefused},
      {"create table made_t(i int)", kMysqlNotReadingRefused},
      {"call commits_p()", kMysqlNotReadingRefused},
      {"{call commits_p()}", kMysqlNotReadingRefused},
      {"/*M!999999 select 1 from */ call commits_p()", kMysqlNotReadingRefused},
      {"SET GLOBAL general_log = 1", kMysqlNotReadingRefused},
      {"flush status", kMysqlNotReadingRefused},
      // What starts as a reading statement and writes all the same meets the read-only transaction.
      {"select * from files_t for update", "READ ONLY transaction"},
  };
  const std::string cs = server_.OdbcString(true);
  for (const auto& [sql, refusal] : cases) {
    ResultStore out;
    const Status s = connection_.Open(cs, sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find(refusal), std::string::npos) << sql << " gave: " << s.message();
    EXPECT_EQ(out.RecordCount(), 0u) << sql;
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Files(), filesBefore);
  EXPECT_EQ(test::MariaDbExec(server_, "select count(*) from information_schema.tables where table_name = 'made_t'"),
            "0");
}

TEST_F(MariaDbOdbc, TheStringCannotTurnOnSeveralStatementsOrRunSqlOnConnecting) {
  const std::string before = Snapshot();
  // OPTIONS 67108864: several statements per text; INITSTMT: SQL the driver runs once connected.
  const std::string cs = server_.OdbcString(true) +
                         ";OPTIONS=67108867;INITSTMT={insert into files_t values (9, 'init')};USE_MYCNF=1;"
                         "AUTO_RECONNECT=1;CHARSET=sjis";
  ResultStore out;
  Status s = connection_.Open(cs, "select @@session.tx_read_only, @@character_set_client, count(*) from files_t", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "1");
  EXPECT_EQ(out.Value(0, 1), "utf8mb4");
  EXPECT_EQ(out.Value(0, 2), "2");
  s = connection_.Open(cs, "SET SESSION TRANSACTION READ WRITE", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), kMysqlNotReadingRefused);
  EXPECT_EQ(Snapshot(), before);
}

// What gets past the checks above and writes: a version the server does not reach skips a
// comment whole, quotes in it included; "--" before DEL is a comment on the server; a stored
// procedure may end the read-only transaction and start one that writes; MariaDB's library
// named by its file name is loaded as its driver without the string made for it.
TEST_F(MariaDbOdbc, NoRunWritesWhateverTheServerReadsOtherwiseOrAProcedureDoes) {
  ASSERT_EQ(test::MariaDbExec(server_,
                              "DROP PROCEDURE IF EXISTS commits_p;\ndelimiter //\n"
                              "CREATE PROCEDURE commits_p() BEGIN COMMIT; SET SESSION TRANSACTION READ WRITE; "
                              "START TRANSACTION; INSERT INTO files_t VALUES (3, 'p'); COMMIT; END//\n"
                              "delimiter ;\nSELECT 'made'"),
            "made");
  std::filesystem::remove(Written("v"));
  std::filesystem::remove(Written("d"));
  const std::string cs = server_.OdbcString(true);
  const std::pair<std::string, std::string> runs[] = {
      {cs, "select 1 /*M!999999 ' */ into outfile '" + Written("v").string() + "' /*M!999999 ' */"},
      {cs, "select 1 --\x7f '\n into outfile '" + Written("d").string() + "' -- '"},
      {cs, "call commits_p()"},
      {cs, "{call commits_p()}"},
      {"Driver=libmaodbc.so;Server=" + server_.host + ";Port=" + server_.port + ";Database=" + server_.database +
           ";UID=root;PWD={" + server_.rootPassword + "};INITSTMT={insert into files_t values (4, 'init')}",
       "select 1"},
  };
  for (const auto& [connection, sql] : runs) {
    const std::string before = Snapshot();
    const std::vector<std::string> filesBefore = Files();
    ResultStore out;
    const Status s = connection_.Open(connection, sql, out);
    EXPECT_EQ(Snapshot(), before) << sql << " gave: " << s.message();
    EXPECT_EQ(Files(), filesBefore) << sql;
  }
  std::filesystem::remove(Written("v"));
  std::filesystem::remove(Written("d"));
}

// Version comments of two versions side by side: the server runs /*!100000 … */ and skips
// /*!50700 … */, which no single version threshold reads. Each text wrote a file, read one,
// committed through a procedure, changed a server variable or the statistics; as root, all
// refused with the server's files, tables and variables as they were.
TEST_F(MariaDbOdbc, VersionCommentsOfSeveralVersionsHideNothing) {
  ASSERT_EQ(test::MariaDbExec(server_,
                              "DROP PROCEDURE IF EXISTS p_commit;\ndelimiter //\n"
                              "CREATE PROCEDURE p_commit() BEGIN COMMIT; SET SESSION TRANSACTION READ WRITE; "
                              "START TRANSACTION; INSERT INTO files_t VALUES (5, 'v'); COMMIT; END//\n"
                              "delimiter ;\nSELECT 'made'"),
            "made");
  const std::string file = Written("m01_ver").string();
  // The server itself reads the first text as writing the file.
  ASSERT_EQ(
      test::MariaDbExec(server_, "SELECT 'a' /*!50700 ' */ /*!100000 INTO OUTFILE '" + file + "' */ /*!50700 ' */"),
      "");
  ASSERT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  const std::string variables =
      "select concat(@@global.max_connections, '/', (select count(*) from mysql.column_stats))";
  const std::string before = Snapshot(), variablesBefore = test::MariaDbExec(server_, variables);
  const std::vector<std::string> filesBefore = Files();
  const std::string secret = Written("secret.txt").string();
  const std::pair<std::string, const char*> cases[] = {
      {"SELECT 'a' /*!50700 ' */ /*!100000 INTO OUTFILE '" + file + "' */ /*!50700 ' */", kMysqlFileAccessRefused},
      {"SELECT 'a' /*!50700 ' */ /*!100000 , LOAD_FILE('" + secret + "') */ /*!50700 ' */", kMysqlFileAccessRefused},
      {"/*!50700 SELECT ' */ /*!100000 CALL p_commit() # */ SELECT 1 /*!50700 ' */\n*/", kMysqlNotReadingRefused},
      {"/*!50700 SELECT ' */ /*!100000 SET GLOBAL max_connections = ( */ SELECT 88 /*!50700 ' */ )",
       kMysqlNotReadingRefused},
      {"/*!50700 SELECT ' */ /*!100000 ANALYZE TABLE files_t PERSISTENT FOR ALL # */ SELECT 1 /*!50700 ' */\n*/",
       kMysqlNotReadingRefused},
  };
  const std::string cs = server_.OdbcString(true);
  for (const auto& [sql, refusal] : cases) {
    ResultStore out;
    const Status s = connection_.Open(cs, sql, out);
    EXPECT_EQ(s.message(), refusal) << sql;
  }
  // One inside another: the server reads the inner one as a version comment again.
  for (const std::string& sql : {std::string("/*! /*!40001 SET GLOBAL max_connections = */ (SELECT 321)"),
                                 "/*! /*!40001 SELECT 'x' INTO OUTFILE '" + file + "' FROM */ (SELECT 1) AS x"}) {
    ResultStore out;
    EXPECT_EQ(connection_.Open(cs, sql, out).message(), kNestedVersionCommentRefused) << sql;
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(test::MariaDbExec(server_, variables), variablesBefore);
  EXPECT_EQ(Files(), filesBefore);
}

// A lock a statement takes for its session goes with the run.
TEST_F(MariaDbOdbc, NothingTheRunTookOutlivesIt) {
  ResultStore out;
  ASSERT_TRUE(connection_.Open(server_.OdbcString(), "select get_lock('vintrel_run_lock', 0)", out));
  EXPECT_EQ(out.Value(0, 0), "1");
  EXPECT_EQ(test::MariaDbExec(server_, "select is_free_lock('vintrel_run_lock')"), "1");
}

// No statement may lift the server's limit (SET STATEMENT is refused); a slow one ends at the time-out.
TEST_F(MariaDbOdbc, ASlowStatementEndsAtTheTimeOut) {
  connection_.SetTimeouts(180, 1);
  ResultStore out;
  EXPECT_EQ(
      connection_.Open(server_.OdbcString(), "SET STATEMENT max_statement_time=0 FOR select sleep(60)", out).message(),
      kMysqlNotReadingRefused);
  const test::CancelOutcome outcome = test::OpenAndCancel(connection_, server_.OdbcString(), "select sleep(60)", 60s);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.kind(), StatusKind::TimedOut) << outcome.status.message();
  EXPECT_EQ(outcome.status.message().rfind("コマンドの時間切れ（1 秒）", 0), 0u) << outcome.status.message();
}

// MariaDB's driver gives no columns for a statement that begins with VALUES, and drops the rows
// the server's own client shows: such a run fails with its reason rather than giving an empty
// result, and the rows come written as a SELECT.
TEST_F(MariaDbOdbc, RowsTheDriverDropsAreNoEmptyResult) {
  ASSERT_EQ(test::MariaDbExec(server_, "VALUES (1),(2)"), "1");
  const std::string cs = server_.OdbcString();
  for (const char* sql : {"VALUES (1),(2)", "/* c */ (values (1), (2))", "values (1) union select 2"}) {
    ResultStore out;
    const Status s = connection_.Open(cs, sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find("結果を返しませんでした"), std::string::npos) << sql << " gave: " << s.message();
    EXPECT_EQ(out.FieldCount(), 0u) << sql;
  }
  ResultStore out;
  const Status s = connection_.Open(cs, "SELECT * FROM (VALUES (1),(2)) AS v", out);
  ASSERT_TRUE(s) << s.message();
  ASSERT_EQ(out.RecordCount(), 2u);
  EXPECT_EQ(out.Value(1, 0), "2");
}

}  // namespace
}  // namespace vintrel
