// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch against the test run's servers with hostile texts: what the server holds
// afterwards, not only what the program said.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "query/statement_scan.h"
#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/file_system.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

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

// Debian's odbcinst.ini turns psqlODBC's log on, which went to /tmp under a name anyone can
// foresee (program, user, process number) and plant a link at. A run as cron starts it, with
// the system's configuration and with one found through ODBCSYSINI and ODBCINSTINI (whose system
// DSN still resolves), writes nothing there for its process, and leaves nothing in the user's
// cache but the empty folder, for the user alone.
TEST(BatchServers, PsqlOdbcWritesNoLogIntoTmp) {
  VINTREL_NEED_PG(server);
  test::BatchFolders folders;
  const test::TempDir dir;
  std::filesystem::create_directories(dir / "sys");
  test::WriteAll(dir / "sys" / "drivers.ini", test::ReadAll("/etc/odbcinst.ini"));
  REQUIRE_OR_SKIP(test::ReadAll(dir / "sys" / "drivers.ini").find("psqlodbcw.so") != std::string::npos,
                  "no psqlODBC (odbc-postgresql) in /etc/odbcinst.ini");
  test::WriteAll(dir / "sys" / "odbc.ini", "[vintrel_batch_dsn]\nDriver=PostgreSQL Unicode\nServername=" + server.host +
                                               "\nPort=" + server.port + "\nDatabase=postgres\n");
  QPCatalogue catalogue;
  const std::string login = ";UID=" + server.user + ";PWD={" + server.password + "}";
  catalogue.AddQuery(test::Sj("試験"), MakeQuery("ドライバ", {}, "SELECT 1 AS v",
                                                 "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=" + server.host +
                                                     ";Port=" + server.port + ";Database=postgres" + login));
  catalogue.AddQuery(test::Sj("試験"),
                     MakeQuery("DSN", {}, "SELECT 2 AS v", "Provider=MSDASQL;DSN=vintrel_batch_dsn" + login));
  folders.WriteCatalogue(catalogue);
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::filesystem::path cache = dir / "cache";
  const std::vector<std::string> viaSystem = {"XDG_CACHE_HOME=" + cache.string()};
  const std::vector<std::string> viaOwn = {"XDG_CACHE_HOME=" + cache.string(), "ODBCSYSINI=" + (dir / "sys").string(),
                                           "ODBCINSTINI=drivers.ini"};
  for (const auto& [title, env, value] : {std::tuple{"ドライバ", viaSystem, "1"}, {"DSN", viaOwn, "2"}}) {
    SCOPED_TRACE(title);
    const std::filesystem::path target = folders.output() / "out.csv";
    const pid_t pid = test::StartBatch({"--catalogue", folders.cataloguePath().string(), "--category", "試験",
                                        "--title", title, "--csv", target.string()},
                                       folders.caller(), STDOUT_FILENO, STDERR_FILENO, env);
    ASSERT_GT(pid, 0);
    const test::BatchResult run = test::WaitBatch(pid);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(test::ReadAll(target), std::string("\"v\"\r\n\"") + value + "\"\r\n");
    const std::string own = std::string(user->pw_name) + std::to_string(pid) + ".log";
    EXPECT_FALSE(std::filesystem::exists("/tmp/psqlodbc_vintrel-batch_" + own));
    for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.rfind("psqlodbc_", 0) == 0 && name.size() > own.size() &&
                   name.compare(name.size() - own.size(), own.size(), own) == 0)
          << name;
    }
    // The program's own folder went with it.
    EXPECT_EQ(test::Names(cache / "vintrel"), std::vector<std::string>{});
  }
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
