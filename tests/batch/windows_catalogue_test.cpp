// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue written on Windows, its ODBC strings naming Windows drivers, run unchanged by
// vintrel-batch against the test run's servers: MariaDB, PostgreSQL and a SQLite file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/support/requirements.h"

namespace vintrel {
namespace {

using test::MakeQuery;

TEST(WindowsCatalogue, WindowsDriverNamesRunAgainstTheLocalServers) {
  test::MariaDbServer maria;
  const char* pgPort = std::getenv("VINTREL_PG_PORT");
  const char* pgPassword = std::getenv("VINTREL_PG_PASSWORD");
  REQUIRE_OR_SKIP(test::FindMariaDbServer(maria) && pgPort && pgPassword,
                  "needs the MariaDB and PostgreSQL servers that tools/run-tests.sh starts");
  ASSERT_EQ(test::MariaDbExec(maria,
                              "DROP TABLE IF EXISTS win_t; CREATE TABLE win_t(id int, name varchar(10));"
                              "INSERT INTO win_t VALUES (7, 'maria'); SELECT 'made'"),
            "made");
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db",
                     "CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES (5, 'lite');");
  struct Case {
    const char* title;
    std::string connect, sql, expected;
  };
  const Case cases[] = {
      {"MySQL",
       "Driver={MySQL ODBC 8.0 Unicode Driver};Server=" + maria.host + ";Port=" + maria.port +
           ";Database=vintrel;User=" + maria.user + ";Password=" + maria.password + ";Option=3;charset=sjis",
       "SELECT id, name FROM win_t", "\"7\",\"maria\""},
      {"PostgreSQL",
       std::string("Driver={PostgreSQL Unicode(x64)};Server=127.0.0.1;Port=") + pgPort +
           ";Database=postgres;Uid=postgres;Pwd=" + pgPassword + ";SSLmode=disable",
       "SELECT 8 AS id, 'pg' AS name", "\"8\",\"pg\""},
      {"SQLite", "DRIVER={SQLite3 ODBC Driver};Database=sample.db;LongNames=0;Timeout=1000;NoTXN=0",
       "SELECT id, name FROM t", "\"5\",\"lite\""},
  };
  QPCatalogue catalogue;
  for (const Case& c : cases) catalogue.AddQuery(test::Sj("Windows"), MakeQuery(c.title, {}, c.sql, c.connect));
  folders.WriteCatalogue(catalogue);
  for (const Case& c : cases) {
    const std::filesystem::path csv = folders.output() / (std::string(c.title) + ".csv");
    const test::BatchResult run = test::RunBatch({"--catalogue", folders.cataloguePath().string(), "--category",
                                                  "Windows", "--title", c.title, "--csv", csv.string()},
                                                 folders.caller());
    EXPECT_EQ(run.exitCode, 0) << c.title << ": " << run.err;
    EXPECT_NE(test::ReadAll(csv).find(c.expected), std::string::npos) << c.title << ": " << test::ReadAll(csv);
  }
}

}  // namespace
}  // namespace vintrel
