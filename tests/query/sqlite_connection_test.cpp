// SPDX-License-Identifier: GPL-3.0-or-later
// Runs through Connection against SQLite files that the tests make.
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "query/connection.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each TEST_F, so a test gets its own directory, database file
// and connection, and nothing written in one test reaches another.
class SqliteConnection : public ::testing::Test {
 protected:
  // The three rows each probe something: ordinary values, empty values set against NULL, and
  // extremes. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through one
  // would show as ...992. The bytes x'6f6b82a0' are "ok" followed by two bytes that are not valid
  // UTF-8.
  void SetUp() override {
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE t(i INTEGER, r REAL, s VARCHAR(10), c CHAR(4), d DATE, b BLOB, n TEXT);
      INSERT INTO t VALUES (1, 1.5, '日本', 'ab', '2024-01-02', x'00ff10', NULL);
      INSERT INTO t VALUES (-42, 0.1, '', 'cd', '2024-12-31 23:59:59', x'', '');
      INSERT INTO t VALUES (9007199254740993, 1e300, 'x', NULL, NULL, NULL, CAST(x'6f6b82a0' AS TEXT));
    )");
    cs_ = "Provider=SQLite;Data Source=" + db_.string();
  }

  // Reuses the fixture's one connection, so a test that calls this repeatedly also checks that a
  // refused or failed run leaves the connection usable. Tests that need another file or connection
  // string call Open directly.
  Status Run(const std::string& sql, ResultStore& out) { return connection_.Open(cs_, sql, out); }

  test::TempDir dir_;
  // Must stay declared after dir_, because its initializer reads dir_ and members are initialized
  // in declaration order. Destruction runs the other way, so connection_ goes before the directory
  // that holds its file.
  std::filesystem::path db_ = dir_ / "data.db";
  std::string cs_;
  Connection connection_;
};

TEST_F(SqliteConnection, ValuesComeAsTheDatabaseWritesThem) {
  ResultStore out;
  ASSERT_TRUE(Run("SELECT i, r, s, c, d, b, n FROM t ORDER BY rowid", out));
  ASSERT_EQ(out.FieldCount(), 7u);
  ASSERT_EQ(out.RecordCount(), 3u);
  // The expected size is the length in the column's declared type, VARCHAR(10) giving 10 and
  // CHAR(4) giving 4, and -1 where the declaration has none.
  const std::vector<std::pair<std::string, int>> fields = {{"i", -1}, {"r", -1}, {"s", 10}, {"c", 4},
                                                           {"d", -1}, {"b", -1}, {"n", -1}};
  for (std::size_t c = 0; c < fields.size(); ++c) {
    EXPECT_EQ(out.Field(c).name, fields[c].first);
    EXPECT_EQ(out.Field(c).declaredSize, fields[c].second) << fields[c].first;
  }
  // Blobs come as upper-case hex, x'00ff10' as 00FF10. NULL and empty values both read as "", so
  // this table cannot tell them apart; the IsNull checks after the loop do.
  const std::vector<std::vector<std::string>> rows = {
      {"1", "1.5", "日本", "ab", "2024-01-02", "00FF10", ""},
      {"-42", "0.1", "", "cd", "2024-12-31 23:59:59", "", ""},
      {"9007199254740993", "1.0e+300", "x", "", "", "", "ok\uFFFD\uFFFD"},  // bytes that are not UTF-8 marked
  };
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(out.Value(r, c), rows[r][c]) << r << "," << c;
  EXPECT_TRUE(out.IsNull(0, 6));
  EXPECT_FALSE(out.IsNull(1, 6));  // the empty text is not NULL
  EXPECT_FALSE(out.IsNull(1, 2));
  EXPECT_TRUE(out.IsNull(2, 3));
  EXPECT_FALSE(out.IsNull(1, 5));  // an empty blob is not NULL either
}

TEST_F(SqliteConnection, NoRowsStillGiveTheFields) {
  ResultStore out;
  // The newline ends the "--" comment, so the semicolon after it still closes the statement.
  // "where 0" is false for every row, which leaves only the column descriptions to check.
  ASSERT_TRUE(Run("select i, s as \"名前\" from t where 0 -- nothing\n;", out));
  EXPECT_EQ(out.RecordCount(), 0u);
  ASSERT_EQ(out.FieldCount(), 2u);
  EXPECT_EQ(out.Field(1).name, "名前");
}

TEST_F(SqliteConnection, StatementsThatWriteAreRefusedAndChangeNothing) {
  const std::filesystem::path copy = dir_ / "copy.db";
  // "vacuum into" leaves the source database as it is and writes a second file, which is why the
  // existence of the copy is checked apart from the contents of t.
  for (const std::string& sql :
       std::vector<std::string>{"drop table t", "create table u(a)", "vacuum into '" + copy.string() + "'",
                                "pragma journal_mode = wal", "replace into t(i) values (1)", "UPDATE t SET i = 0"}) {
    ResultStore out;
    Status s = Run(sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find("データベースを変更します"), std::string::npos) << s.message();
  }
  EXPECT_FALSE(std::filesystem::exists(copy));
  // A file attached on a read-only connection is not created either.
  ResultStore out;
  EXPECT_FALSE(Run("attach '" + (dir_ / "new.db").string() + "' as n", out));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "new.db"));
  // Reads back what the refused statements would have altered. A comparison yields 1 or 0, so
  // sum(i = 0) counts the rows where i is 0: it would be 3 had the UPDATE run. A count of 3 also
  // shows that the table was not dropped and that REPLACE added no row.
  ASSERT_TRUE(Run("select count(*), sum(i = 0) from t", out));
  EXPECT_EQ(out.Value(0, 0), "3");
  EXPECT_EQ(out.Value(0, 1), "0");
}

// Loads the marker extension into `path` where loading is allowed, as a driver that leaves
// it on would: the mark shows that the extension works.
void LoadMarkerExtension(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_enable_load_extension(db, 1);
  char* error = nullptr;
  const int rc = sqlite3_load_extension(db, VINTREL_MARKER_EXTENSION, nullptr, &error);
  // Copies the message before sqlite3_free releases SQLite's buffer. The result is asserted only
  // after the handle is closed, since a failing ASSERT returns at once and would leak it.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

TEST_F(SqliteConnection, OnlyReadingIsAuthorized) {
  const std::filesystem::path control = dir_ / "control.db";
  test::MakeSqliteDb(control, "CREATE TABLE c(x)");
  // A failing ASSERT in the helper leaves only the helper, not this test, so the check for the
  // mark that follows is also what stops the test here. It proves that a loaded extension leaves
  // "<database>-loaded" behind; without that, the missing marks checked later would mean nothing.
  LoadMarkerExtension(control);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "control.db-loaded"));

  // A view of the database is checked as the text that reads it.
  test::MakeSqliteDb(dir_ / "views.db", "CREATE VIEW v AS SELECT load_extension('" VINTREL_MARKER_EXTENSION "') AS x");
  const std::string load = "load_extension('" VINTREL_MARKER_EXTENSION "')";
  struct Case {
    std::string sql, message;
  };
  // Each message is a fragment that names the reason: the function's own name, ATTACH, or the
  // Japanese words for changing the database or for a transaction. The cases vary in letter case,
  // argument count and nesting, so that a match on one spelling is not enough.
  const Case refused[] = {
      {"select " + load, "load_extension"},
      {"SELECT i FROM t WHERE LOAD_EXTENSION('" VINTREL_MARKER_EXTENSION "', 'sqlite3_extension_init') IS NULL",
       "load_extension"},
      {"with x as (select " + load + ") select * from x", "load_extension"},
      {"select fts3_tokenizer('simple', x'0000000000000000')", "fts3_tokenizer"},
      {"pragma user_version = 7", "データベースを変更します"},
      {"pragma main.query_only(0)", "データベースを変更します"},
      {"pragma writable_schema", "データベースを変更します"},
      {"attach '" + (dir_ / "new.db").string() + "' as n", "ATTACH"},
      {"begin", "トランザクション"},
      {"savepoint a", "トランザクション"},
  };
  // The file's bytes are compared at the end, which also catches changes that no query on t would
  // show, such as user_version, kept in the file header.
  const std::string before = test::ReadAll(db_);
  for (const Case& c : refused) {
    ResultStore out;
    const Status s = Run(c.sql, out);
    ASSERT_FALSE(s) << c.sql;
    EXPECT_EQ(s.kind(), StatusKind::Refused) << c.sql;
    EXPECT_NE(s.message().find(c.message), std::string::npos) << c.sql << " gave: " << s.message();
  }
  ResultStore out;
  // Allowed to be asked about, never to run.
  Status schema = Run("update sqlite_master set sql = 'x'", out);
  EXPECT_FALSE(schema);
  EXPECT_NE(schema.message().find("may not be modified"), std::string::npos) << schema.message();
  Status s = connection_.Open(test::SqliteConnect(dir_ / "views.db"), "select * from v", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("load_extension"), std::string::npos) << s.message();
  // The mark carries the name of the database that loaded the extension, so data.db and views.db
  // are looked for separately, along with the file that ATTACH would have made.
  for (const char* marker : {"data.db-loaded", "views.db-loaded", "new.db"})
    EXPECT_FALSE(std::filesystem::exists(dir_ / marker)) << marker;
  EXPECT_EQ(test::ReadAll(db_), before);

  // What only reports still runs.
  for (const char* sql :
       {"pragma table_info(t)", "pragma user_version", "PRAGMA main.integrity_check",
        "select name from pragma_table_info('t') order by cid", "select count(*), max(length(s)) from t",
        "with recursive c(x) as (select 1 union all select x + 1 from c where x < 3) select sum(x) from c",
        "select name from sqlite_master"}) {
    s = Run(sql, out);
    EXPECT_TRUE(s) << sql << " gave: " << s.message();
  }
}

TEST_F(SqliteConnection, OnlyOneStatementRuns) {
  // The last text is not valid SQL after the semicolon, yet it must be refused as several
  // statements and not reported as a syntax error.
  for (const char* sql : {"select 1; select 2", "select 1; delete from t", "select 1;x"}) {
    ResultStore out;
    Status s = Run(sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find("複数の文が含まれています"), std::string::npos) << s.message();
    EXPECT_EQ(s.kind(), StatusKind::Refused);
  }
  ResultStore out;
  Status s = Run("  -- only a comment\n ", out);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("実行する文がありません"), std::string::npos) << s.message();
  s = Run("selec 1", out);
  ASSERT_FALSE(s);
  // What happened in Japanese, then the database's own text.
  EXPECT_EQ(s.message(), "データベースがクエリーを実行できませんでした。\rnear \"selec\": syntax error");
  EXPECT_EQ(s.kind(), StatusKind::Failed);
}

TEST_F(SqliteConnection, AMissingFileIsNamedAndNotCreated) {
  const std::filesystem::path missing = dir_ / "missing.db";
  ResultStore out;
  Status s = connection_.Open("Provider=SQLite;Data Source=" + missing.string(), "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find(missing.string()), std::string::npos) << s.message();
  EXPECT_EQ(s.kind(), StatusKind::CannotOpenDatabase);
  // SQLite's plain open creates a file that is not there, so a mistyped path could otherwise leave
  // an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(missing));

  s = connection_.Open("Provider=SQLite", "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("Data Source"), std::string::npos) << s.message();

  // SQLite reads a file's header only on first use, so the open call itself can succeed on this
  // text. The failure must still be reported as a database that cannot be opened, not as a failed
  // query.
  test::WriteAll(dir_ / "text.db", "not a database at all, just text that is long enough to have a header");
  s = connection_.Open("Provider=SQLite;Data Source=" + (dir_ / "text.db").string(), "select * from t", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "データベースファイルを開けませんでした。\rfile is not a database");
  EXPECT_EQ(s.kind(), StatusKind::CannotOpenDatabase);
}

// Opening a FIFO or a device waits without end, past any time-out: only a regular file (links
// followed) is a database.
TEST_F(SqliteConnection, ADataSourceThatIsNoRegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_symlink(dir_ / "fifo", dir_ / "link-to-fifo");
  for (const std::filesystem::path& source :
       {dir_ / "fifo", dir_ / "link-to-fifo", std::filesystem::path("/dev/zero"), dir_ / "folder"}) {
    ResultStore out;
    const auto start = std::chrono::steady_clock::now();
    const Status s = connection_.Open("Provider=SQLite;Data Source=" + source.string(), "select 1", out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(s.kind(), StatusKind::CannotOpenDatabase) << source;
    EXPECT_NE(s.message().find("は通常のファイルではありません"), std::string::npos) << s.message();
  }
  // The counterpart to link-to-fifo: a link is judged by its target, so one that leads to a
  // regular file opens.
  std::filesystem::create_symlink(db_, dir_ / "link.db");
  ResultStore out;
  EXPECT_TRUE(connection_.Open("Provider=SQLite;Data Source=" + (dir_ / "link.db").string(), "select 1", out));
}

// Reading a WAL-mode database leaves no -wal or -shm file behind; one that another process has
// open (its -wal there) is read with its commits, and its files are left alone.
TEST_F(SqliteConnection, ReadingAWalDatabaseLeavesNoFilesBesideIt) {
  const std::filesystem::path wal = dir_ / "wal.db";
  test::MakeSqliteDb(wal, "PRAGMA journal_mode=WAL; CREATE TABLE w(i); INSERT INTO w VALUES (1), (2);");
  // Closing the last connection to a WAL database folds the -wal file back and deletes it.
  // Starting without one makes its absence after the read meaningful.
  ASSERT_FALSE(std::filesystem::exists(dir_ / "wal.db-wal"));
  ResultStore out;
  ASSERT_TRUE(connection_.Open(test::SqliteConnect(wal), "select count(*) from w", out));
  EXPECT_EQ(out.Value(0, 0), "2");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "wal.db-wal"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "wal.db-shm"));

  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(wal.c_str(), &writer), SQLITE_OK);
  // With automatic checkpoints off, row 3 stays in the -wal file while the writer is open. A
  // reader that ignored that file would count 2, not 3.
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO w VALUES (3)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(std::filesystem::exists(dir_ / "wal.db-wal"));
  ASSERT_TRUE(connection_.Open(test::SqliteConnect(wal), "select count(*) from w", out));
  EXPECT_EQ(out.Value(0, 0), "3");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "wal.db-wal"));
  // Closed only after the last check, because closing the last connection would itself remove the
  // -wal file.
  sqlite3_close(writer);
}

TEST_F(SqliteConnection, TheDataSourceIsFoundFromTheCurrentDirectory) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  ResultStore out;
  Status s = connection_.Open("Provider=SQLite.1;Data Source=data.db", "select count(*) from t", out);
  // The current directory belongs to the whole process, so it is restored before the ASSERT, which
  // could return early and leave later tests in a directory that is gone.
  std::filesystem::current_path(before);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "3");
}

TEST_F(SqliteConnection, ALockHeldElsewhereIsWaitedForUpToTheConnectionTimeout) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The first number is the connection time-out in seconds, and it is the one that bounds the wait
  // for a lock: the run gives up after at least 1 s, with SQLite's own "database is locked".
  connection_.SetTimeouts(1, 180);
  ResultStore out;
  const auto start = std::chrono::steady_clock::now();
  Status s = Run("select count(*) from t", out);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "データベースがクエリーを実行できませんでした。\rdatabase is locked");

  // Released while the run waits: the run goes on.
  connection_.SetTimeouts(0, 0);
  // With time-outs of 0 the run must keep waiting, not fail at once; the lock goes after 300 ms.
  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  });
  s = Run("select count(*) from t", out);
  // Joined before the handle is closed, as the thread uses it, and before the ASSERT, since
  // destroying a thread that is still joinable ends the process.
  release.join();
  sqlite3_close(holder);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "3");
}

TEST_F(SqliteConnection, ACancelBeforeTheRunStopsItUnlessCloseComesBetween) {
  // Nothing is running yet, so the cancel is kept for the next run, which uses it up.
  connection_.Cancel();
  ResultStore out;
  Status s = Run("select 1", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), kCancelledText);
  ASSERT_TRUE(Run("select 1", out)) << "a cancel stops one run only";

  connection_.Cancel();
  // Close drops the waiting cancel, so the run after it succeeds.
  connection_.Close();
  ASSERT_TRUE(Run("select 1", out));
}

TEST_F(SqliteConnection, TheResultOutlivesTheConnection) {
  ResultStore out;
  ASSERT_TRUE(Run("select s from t order by rowid", out));
  connection_.Close();
  EXPECT_EQ(out.Value(0, 0), "日本");
  connection_.Close();  // closing twice is harmless

  // The store still holds three rows from the first run; a failed run must not leave them to pass
  // for its own result.
  ASSERT_FALSE(Run("select nothing from nowhere", out));
  EXPECT_EQ(out.RecordCount(), 0u);
}

}  // namespace
}  // namespace vintrel
