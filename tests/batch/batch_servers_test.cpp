// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch against the test run's servers with hostile texts: what the server holds
// afterwards, not only what the program said.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "query/statement_scan.h"
#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/support/requirements.h"

namespace vintrel {
namespace {

using test::MakeQuery;

// A parameter's value reaches the text as it is typed. Where standard_conforming_strings is off
// (here the database's setting), this one closed the literal at its backslash and the rest ran
// as statements of their own: the row was written. Natively and through psqlODBC the run is
// refused, no file is written and the table stays empty.
TEST(BatchServers, ABackslashInAParameterRunsNoSecondStatement) {
  VINTREL_NEED_PG(server);
  const std::string database = "vintrel_batch_strings_off";
  ASSERT_EQ(test::MakePgDatabase(server, database, "CREATE TABLE w(i integer)"), "");
  ASSERT_EQ(test::PgExec(server, "postgres", "ALTER DATABASE " + database + " SET standard_conforming_strings = off"),
            "");
  const std::string value = "a\\''; commit; set transaction read write; insert into w values (1); commit; --";
  // The fixture: composed by hand, the server runs the insert.
  ASSERT_EQ(test::PgExec(server, database, "SELECT '" + value + "' AS v\nselect count(*) from w"), "1");
  ASSERT_EQ(test::PgExec(server, database, "delete from w; select count(*) from w"), "0");

  test::BatchFolders folders;
  QPCatalogue catalogue;
  const std::string login = ";UID=" + server.user + ";PWD={" + server.password + "}";
  catalogue.AddQuery(test::Sj("試験"), MakeQuery("ネイティブ", {{"値", ""}}, "SELECT '【値】' AS v",
                                                 "Provider=PostgreSQL;Data Source=" + server.host +
                                                     ";Port=" + server.port + ";Initial Catalog=" + database + login));
  catalogue.AddQuery(test::Sj("試験"), MakeQuery("ODBC", {{"値", ""}}, "SELECT '【値】' AS v",
                                                 "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=" + server.host +
                                                     ";Port=" + server.port + ";Database=" + database + login));
  folders.WriteCatalogue(catalogue);
  for (const char* title : {"ネイティブ", "ODBC"}) {
    const std::filesystem::path target = folders.output() / (std::string(title) + ".csv");
    const test::BatchResult run = test::RunBatch({"--catalogue", folders.cataloguePath().string(), "--category", "試験",
                                                  "--title", title, "--param", "値=" + value, "--csv", target.string()},
                                                 folders.caller());
    EXPECT_EQ(run.exitCode, 3) << title << ": " << run.err;
    EXPECT_NE(run.err.find(kBackslashReadingsRefused), std::string::npos) << title << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(target)) << title;
  }
  EXPECT_EQ(test::PgExec(server, database, "select count(*) from w"), "0");
}

// MariaDB's driver gives no columns for a statement that begins with VALUES and drops its rows,
// which the server's own client shows: the run fails, rather than writing an empty file and
// exiting 0.
TEST(BatchServers, RowsTheDriverDropsAreNoEmptyFile) {
  VINTREL_NEED_MARIADB(server);
  ASSERT_EQ(test::MariaDbExec(server, "VALUES (1),(2)"), "1");
  test::BatchFolders folders;
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"),
                     MakeQuery("値の表", {}, "VALUES (1),(2)", "Provider=MSDASQL;" + server.OdbcString()));
  catalogue.AddQuery(test::Sj("試験"), MakeQuery("選択", {}, "SELECT * FROM (VALUES (1),(2)) AS v",
                                                 "Provider=MSDASQL;" + server.OdbcString()));
  folders.WriteCatalogue(catalogue);
  const auto run = [&](const char* title, const std::filesystem::path& target) {
    return test::RunBatch({"--catalogue", folders.cataloguePath().string(), "--category", "試験", "--title", title,
                           "--csv", target.string()},
                          folders.caller());
  };
  const std::filesystem::path lost = folders.output() / "lost.csv", kept = folders.output() / "kept.csv";
  const test::BatchResult failed = run("値の表", lost);
  EXPECT_EQ(failed.exitCode, 4) << failed.err;
  EXPECT_NE(failed.err.find("結果を返しませんでした"), std::string::npos) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(lost));
  const test::BatchResult written = run("選択", kept);
  ASSERT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(test::ReadAll(kept), "\"1\"\r\n\"1\"\r\n\"2\"\r\n");
}

}  // namespace
}  // namespace vintrel
