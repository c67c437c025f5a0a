// SPDX-License-Identifier: GPL-3.0-or-later
// Runs through Connection with Debian's ODBC drivers: SQLite3 (libsqliteodbc), PostgreSQL
// Unicode (psqlODBC) against the test run's server, and FreeTDS against loopback ports.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <clocale>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "query/connection.h"
#include "query/statement_scan.h"
#include "tests/file_system.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

void ExpectRows(const ResultStore& out, const std::vector<std::vector<std::string>>& rows) {
  ASSERT_EQ(out.RecordCount(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(out.FieldCount(), rows[r].size());
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(out.Value(r, c), rows[r][c]) << r << "," << c;
  }
}

class SqliteOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"(
      CREATE TABLE t(i INTEGER, r REAL, s VARCHAR(10), c CHAR(4), d DATE, b BLOB, n TEXT);
      INSERT INTO t VALUES (1, 1.5, '日本', 'ab', '2024-01-02', x'00ff10', NULL);
      INSERT INTO t VALUES (-42, 0.1, '', 'cd', '2024-12-31', x'', '');
    )",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    cs_ = "Driver={SQLite3};Database=" + file_.string();
  }

  Status Run(const std::string& sql, ResultStore& out) { return connection_.Open(cs_, sql, out); }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "data.db";
  std::string cs_;
  Connection connection_;
};

// Through the SQLite3 driver too: a FIFO, a device or a folder is refused before the driver
// opens it, and a WAL-mode database is read without leaving -wal or -shm beside it.
TEST_F(SqliteOdbc, OnlyARegularFileIsOpenedAndAWalDatabaseGetsNoFilesBesideIt) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  for (const std::string& database : {(dir_ / "fifo").string(), std::string("/dev/zero"), dir_.path().string(),
                                      "file:" + (dir_ / "fifo").string() + "?cache=shared"}) {
    ResultStore out;
    const Status s = connection_.Open("Driver={SQLite3};Database=" + database, "select 1", out);
    EXPECT_EQ(s.kind(), StatusKind::CannotOpenDatabase) << database << ": " << s.message();
  }
  const std::filesystem::path wal = dir_ / "wal.db";
  test::MakeSqliteDb(wal, "PRAGMA journal_mode=WAL; CREATE TABLE w(i); INSERT INTO w VALUES (1);");
  for (const std::string& database : {wal.string(), "file:" + wal.string() + "?immutable=0"}) {
    ResultStore out;
    ASSERT_TRUE(connection_.Open("Driver={SQLite3};Database=" + database, "select count(*) from w", out)) << database;
    EXPECT_EQ(out.Value(0, 0), "1");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "wal.db-wal")) << database;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "wal.db-shm")) << database;
  }
}

TEST_F(SqliteOdbc, ValuesComeAsUnicodeText) {
  ResultStore out;
  Status s = connection_.Open("Provider=MSDASQL.1;Extended Properties='" + cs_ + "'",
                              "select i, r, s, c, d, b, n from t order by i desc", out);
  ASSERT_TRUE(s) << s.message();
  ExpectRows(out,
             {{"1", "1.5", "日本", "ab", "2024-01-02", "00FF10", ""}, {"-42", "0.1", "", "cd", "2024-12-31", "", ""}});
  EXPECT_TRUE(out.IsNull(0, 6));
  EXPECT_FALSE(out.IsNull(1, 6));
  EXPECT_FALSE(out.IsNull(1, 2));
  EXPECT_EQ(out.Field(2).name, "s");
  EXPECT_EQ(out.Field(2).declaredSize, 10);
  EXPECT_EQ(out.Field(3).declaredSize, 4);
  EXPECT_EQ(out.Field(0).declaredSize, -1);

  ASSERT_TRUE(Run("select i from t where 0", out));
  EXPECT_EQ(out.RecordCount(), 0u);
  EXPECT_EQ(out.FieldCount(), 1u);
}

// The driver gives no columns and no rows for a statement that begins with VALUES, which
// libsqlite3 gives two rows for: the run fails with its reason rather than giving an empty
// result, and the rows come written as a SELECT.
TEST_F(SqliteOdbc, RowsTheDriverDropsAreNoEmptyResult) {
  ResultStore out;
  for (const char* sql : {"VALUES (1),(2)", " /* c */ values (1), (2)"}) {
    const Status s = Run(sql, out);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find("結果を返しませんでした"), std::string::npos) << sql << " gave: " << s.message();
  }
  ASSERT_TRUE(connection_.Open("Provider=SQLite;Data Source=" + file_.string(), "VALUES (1),(2)", out));
  EXPECT_EQ(out.RecordCount(), 2u);
  const Status s = Run("SELECT * FROM (VALUES (1),(2)) AS v", out);
  ASSERT_TRUE(s) << s.message();
  ExpectRows(out, {{"1"}, {"2"}});
}

TEST_F(SqliteOdbc, NothingIsWrittenOrCreated) {
  const std::filesystem::path copy = dir_ / "copy.db";
  ResultStore out;
  Status s = Run("vacuum into '" + copy.string() + "'", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("データベースを変更します"), std::string::npos) << s.message();
  EXPECT_FALSE(std::filesystem::exists(copy));
  ASSERT_TRUE(Run("select count(*) from t", out));
  EXPECT_EQ(out.Value(0, 0), "2");

  const std::filesystem::path missing = dir_ / "missing.db";
  s = connection_.Open("Driver=SQLite3;Database=" + missing.string(), "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find(missing.string()), std::string::npos) << s.message();
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SqliteOdbc, NoTextLoadsAnExtension) {
  const std::string before = test::ReadAll(file_);
  ResultStore out;
  Status s = Run("SELECT load_extension('" VINTREL_MARKER_EXTENSION "')", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.kind(), StatusKind::Refused);
  EXPECT_NE(s.message().find("load_extension"), std::string::npos) << s.message();

  // Nor does a LoadExt in the string or in the DSN: with the DSN the database still comes.
  s = connection_.Open(cs_ + ";LoadExt=" VINTREL_MARKER_EXTENSION, "select count(*) from t", out);
  ASSERT_TRUE(s) << s.message();
  test::WriteAll(dir_ / "odbc.ini", "[marked]\nDriver=SQLite3\nDatabase=" + file_.string() +
                                        "\nLoadExt=" VINTREL_MARKER_EXTENSION "\nNoTXN=1\n");
  ASSERT_EQ(setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1), 0);
  s = connection_.Open("DSN=marked", "select count(*) from t", out);
  unsetenv("ODBCINI");
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "2");
  EXPECT_FALSE(std::filesystem::exists(file_.string() + "-loaded"));
  EXPECT_EQ(test::ReadAll(file_), before);
}

TEST_F(SqliteOdbc, OnlyTheNamedDatabaseIsOpenedAndNothingIsCreated) {
  const std::filesystem::path other = dir_ / "other.db", created = dir_ / "new.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(i); INSERT INTO t VALUES (1), (2), (3)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string before = test::ReadAll(other);
  // The driver takes the first Database= it finds, braces or not.
  for (const std::string& cs :
       {"Driver={SQLite3};Foo={;Database=" + other.string() + ";JournalMode=WAL;};Database=" + file_.string(),
        "Driver={SQLite3};Foo={;Database=" + created.string() + ";NoCreat=0;};Database=" + file_.string()}) {
    ResultStore out;
    const Status s = connection_.Open(cs, "select count(*) from t", out);
    ASSERT_TRUE(s) << cs << ": " << s.message();
    EXPECT_EQ(out.Value(0, 0), "2") << cs;  // the rows of the database the string names last
  }
  EXPECT_EQ(test::ReadAll(other), before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other.db-wal"));
  EXPECT_FALSE(std::filesystem::exists(created));
}

class PsqlOdbc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (test::FindPgServer(server_)) made_ = test::MakePgTestDatabase(server_, "vintrel_odbc_test");
  }

  void SetUp() override {
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    ASSERT_EQ(made_.find("error"), std::string::npos) << made_;
    cs_ = Cs(server_.port);
  }

  std::string Cs(const std::string& port) const {
    return "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=" + server_.host + ";Port=" + port +
           ";Database=vintrel_odbc_test;UID=" + server_.user + ";PWD={" + server_.password + "}";
  }
  Status Run(const std::string& sql, ResultStore& out) { return connection_.Open(cs_, sql, out); }

  static inline test::PgServer server_;
  static inline std::string made_;
  std::string cs_;
  Connection connection_;
};

TEST_F(PsqlOdbc, ValuesComeAsUnicodeText) {
  ResultStore out;
  Status s = Run("SELECT i, big, r, nm, s, c, tx, d, ts, b, bo FROM t ORDER BY d NULLS LAST", out);
  ASSERT_TRUE(s) << s.message();
  // psqlODBC's 1/0 for booleans are written as libpq writes them.
  ExpectRows(out, {{"-42", "", "1e+300", "-0.25", "", "", "", "1999-12-31", "2024-12-31 23:59:59.5", "", "f"},
                   {"1", "9007199254740993", "0.1", "1.50", "日本", "ab  ", "", "2024-01-02", "2024-01-02 03:04:05",
                    "00FF10", "t"},
                   {"3", "0", "-2.5", "0.00", "x", "abcd", "テキスト", "", "", "", ""}});
  EXPECT_TRUE(out.IsNull(0, 1));
  EXPECT_FALSE(out.IsNull(0, 4));
  EXPECT_TRUE(out.IsNull(1, 6));
  EXPECT_EQ(out.Field(4).declaredSize, 10);
  EXPECT_EQ(out.Field(5).declaredSize, 4);
  EXPECT_EQ(out.Field(6).declaredSize, -1);  // text has no width of its own
}

// psqlODBC's texts come as UTF-8 where the driver gives them so (a UTF-8 locale) and as UTF-16
// where it gives the database's own bytes (the C locale): the same values either way, from a
// UTF-8 database and from an EUC_JP one.
TEST_F(PsqlOdbc, TextsAreTheSameUnderEveryLocaleAndDatabaseEncoding) {
  const std::string japanese = "convert_from('\\xe697a5e69cace8aa9e20e38386e382ade382b9e38388'::bytea, 'UTF8')";
  for (const char* sql : {"DROP DATABASE IF EXISTS vintrel_odbc_eucjp WITH (FORCE)",
                          "CREATE DATABASE vintrel_odbc_eucjp ENCODING 'EUC_JP' LC_COLLATE 'C' LC_CTYPE 'C' "
                          "TEMPLATE template0"})
    ASSERT_EQ(test::PgExec(server_, "postgres", sql).find("error"), std::string::npos) << sql;
  ASSERT_EQ(test::PgExec(server_, "vintrel_odbc_eucjp",
                         "CREATE TABLE j(s varchar(10), tx text); INSERT INTO j VALUES (" + japanese + ", " + japanese +
                             " || repeat('x', 5000)), ('abc', NULL)")
                .find("error"),
            std::string::npos);
  const std::string before = setlocale(LC_CTYPE, nullptr);
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_NE(setlocale(LC_CTYPE, locale), nullptr) << locale;
    for (const char* database : {"vintrel_odbc_test", "vintrel_odbc_eucjp"}) {
      SCOPED_TRACE(std::string(locale) + " " + database);
      std::string cs = cs_;
      cs.replace(cs.find("vintrel_odbc_test"), 17, database);
      ResultStore out;
      const Status s =
          connection_.Open(cs, "SELECT " + japanese + " AS 名前, 'é' || 'テ' AS e FROM (VALUES (1)) v", out);
      ASSERT_TRUE(s) << s.message();
      ExpectRows(out, {{"日本語 テキスト", "éテ"}});
      EXPECT_EQ(out.Field(0).name, "名前");
      if (std::string(database) == "vintrel_odbc_eucjp") {
        ASSERT_TRUE(connection_.Open(cs, "SELECT s, tx FROM j ORDER BY s", out));
        ExpectRows(out, {{"abc", ""}, {"日本語 テキスト", "日本語 テキスト" + std::string(5000, 'x')}});
      }
    }
  }
  setlocale(LC_CTYPE, before.c_str());
}

TEST_F(PsqlOdbc, StatementsThatWriteAreRefused) {
  struct Case {
    std::string sql, error, options = "";
  };
  // A DO block runs COPY, which writes server files even in a read-only transaction.
  const std::string file = "/tmp/vintrel-odbc-do-" + std::to_string(::getpid());
  const Case cases[] = {
      {"DO $$BEGIN EXECUTE 'COPY (select 1) TO ''" + file + "'''; END$$", "COPY・DO・ANALYZE"},
      // Read through a cursor, which takes no data-modifying WITH; without one the read-only
      // transaction refuses it.
      {"with x as (delete from t returning i) select * from x", "DECLARE CURSOR must not contain data-modifying"},
      {"with x as (delete from t returning i) select * from x", "cannot execute SELECT in a read-only transaction",
       ";UseDeclareFetch=0"},
      {"select 1; commit; begin read write; update t set i = 0; commit", "複数の文が含まれています"},
      // The server ends a -- comment at the lone CR, so the rest are statements of their own.
      {"SELECT 1 --\r; COMMIT; BEGIN READ WRITE; INSERT INTO t(i) VALUES (7); COMMIT", "複数の文が含まれています"},
  };
  for (const Case& c : cases) {
    ResultStore out;
    Status s = connection_.Open(cs_ + c.options, c.sql, out);
    ASSERT_FALSE(s) << c.sql;
    EXPECT_NE(s.message().find(c.error), std::string::npos) << c.sql << " gave: " << s.message();
  }
  EXPECT_EQ(test::PgExec(server_, "vintrel_odbc_test",
                         "select count(*) filter (where i = 0 or i = 7) || '/' || count(*) from t"),
            "0/3");
  EXPECT_FALSE(std::filesystem::exists(file));
}

// psqlODBC's own read-only check looks at the first word without skipping comments: each of
// these left a prepared transaction behind, or changed the statistics, before the check here.
TEST_F(PsqlOdbc, StatementsThatOutliveTheTransactionAreRefusedWhateverHidesThem) {
  const std::string stats =
      "select reltuples || '/' || (select count(*) from pg_prepared_xacts) from pg_class where relname = 't'";
  const std::string before = test::PgExec(server_, "vintrel_odbc_test", stats);
  for (const char* options :
       {"", ";UseDeclareFetch=0", ";UseDeclareFetch=0;UseServerSidePrepare=0;Parse=1;Protocol=7.4-2"})
    for (const char* sql :
         {"/**/ prepare transaction 'x'", " /**/prepare transaction 'x'", "-- c\nprepare transaction 'x'",
          "/**/ checkpoint", "/**/ analyze t", "{oj PREPARE TRANSACTION 'rv1'}", "{oj ANALYZE t}", "{oj CHECKPOINT}",
          "{oj reindex table t}", "{fn PREPARE X TRANSACTION 'rv2' }", "{fn ANALYZE X t }", "{fn CHECKPOINT }"}) {
      ResultStore out;
      const Status s = connection_.Open(cs_ + options, sql, out);
      EXPECT_FALSE(s) << sql << options;
      EXPECT_TRUE(s.message() == kPostgresStatementRefused || s.message() == kLeadingEscapeRefused) << sql << options;
    }
  EXPECT_EQ(test::PgExec(server_, "vintrel_odbc_test", stats), before);
  // psqlODBC turns {fn NAME x REST} into NAME REST: a shell command ran on the server so.
  const std::string touched = "/tmp/vintrel-fn-escape-" + std::to_string(::getpid());
  ResultStore out;
  EXPECT_EQ(connection_.Open(cs_, "{fn COPY (select 1) TO PROGRAM 'touch " + touched + "' }", out).message(),
            kLeadingEscapeRefused);
  EXPECT_FALSE(std::filesystem::exists(touched));
}

TEST_F(PsqlOdbc, ALongStringStaysReadOnlyAndATooLongOneIsRefused) {
  ASSERT_EQ(test::PgExec(server_, "vintrel_odbc_test", "DROP SEQUENCE IF EXISTS s; CREATE SEQUENCE s"), "");
  // Padding that the driver ignores; the read-only options must hold at any length.
  const std::string padding = ";ExtraSysTablePrefixes=" + std::string(30000, 'x');
  ResultStore out;
  Status s = connection_.Open(cs_ + padding, "select setval('s', 100)", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("read-only transaction"), std::string::npos) << s.message();
  s = connection_.Open(cs_ + padding, "select count(*) from t", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "3");

  // A string 65,536 units longer than the limit would reach the driver as its first few
  // hundred units alone.
  s = connection_.Open(cs_ + ";ExtraSysTablePrefixes=" + std::string(65536, 'x'), "select setval('s', 200)", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.kind(), StatusKind::BadConnectionString);
  EXPECT_NE(s.message().find("長すぎます"), std::string::npos) << s.message();
  EXPECT_EQ(test::PgExec(server_, "vintrel_odbc_test", "select last_value || '/' || is_called from s"), "1/false");
}

TEST_F(PsqlOdbc, TheLoginTimeoutHoldsForAServerThatNeverAnswers) {
  test::SilentListener silent;
  connection_.SetTimeouts(1, 0);
  ResultStore out;
  const auto start = std::chrono::steady_clock::now();
  Status s = connection_.Open(Cs(std::to_string(silent.port())), "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("timeout expired"), std::string::npos) << s.message();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
}

// psqlODBC waits in SQLDriverConnect for a server that takes the connection and never answers,
// and cannot be interrupted there: the Open returns at once all the same, and the driver's
// handles are released once it returns.
TEST_F(PsqlOdbc, CancelEndsAConnectThatTheDriverDoesNotGiveUp) {
  connection_.SetTimeouts(0, 0);
  const int before = Connection::AbandonedRuns();
  {
    test::SilentListener silent;
    const test::CancelOutcome outcome =
        test::OpenAndCancel(connection_, Cs(std::to_string(silent.port())), "select 1", 1500ms);
    ASSERT_FALSE(outcome.status);
    EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled);
    EXPECT_LT(outcome.afterCancel, 5s);  // rather than never
    EXPECT_LE(Connection::AbandonedRuns(), before + 1);
    ResultStore out;
    ASSERT_TRUE(Run("select 1", out)) << "the connection is free for the next run";
  }
  // The listener is gone: the driver returns, and the abandoned run ends.
  for (int i = 0; i < 200 && Connection::AbandonedRuns() > before; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Connection::AbandonedRuns(), before);
}

// The files a process of this program has in /tmp whose names begin with `prefix`.
std::vector<std::filesystem::path> OwnTmpFiles(const std::string& prefix) {
  std::vector<std::filesystem::path> found;
  const std::string pid = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.find(pid + ".log") != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

// psqlODBC's logs, asked for in the string, into a folder of the string's choosing: none is
// written, and nothing the driver logs holds a statement or the password. (Debian's odbcinst.ini
// turns the driver's communication log on for the whole process; what remains of it is the
// closing line the driver writes once no connection of its own is open.)
TEST_F(PsqlOdbc, TheStringTurnsOnNoLogOfTheDriver) {
  test::TempDir logs;
  for (const std::string& options :
       {";CommLog=1;Debug=1;Logdir=" + logs.path().string(), ";B2=1;B3=1;Logdir=" + logs.path().string()}) {
    ResultStore out;
    ASSERT_TRUE(connection_.Open(cs_ + options, "select 'statement-text'", out));
    connection_.Close();
  }
  EXPECT_TRUE(std::filesystem::is_empty(logs.path()));
  EXPECT_TRUE(OwnTmpFiles("mylog_").empty());
  for (const std::filesystem::path& log : OwnTmpFiles("psqlodbc_")) {
    const std::string text = test::ReadAll(log);
    EXPECT_EQ(text.find("statement-text"), std::string::npos) << log;
    EXPECT_EQ(text.find(server_.password), std::string::npos) << log;
  }
}

// libpq's complaint about the options psqlODBC hands it quotes them: a password written there
// by mistake would be shown. Our message names no value.
TEST_F(PsqlOdbc, AMalformedPqoptIsReportedWithoutItsText) {
  ResultStore out;
  const Status s = connection_.Open(cs_ + ";pqopt={Zq8Xw5secret}", "select 1", out);
  EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << s.message();
  EXPECT_EQ(s.message().find("Zq8Xw5"), std::string::npos) << s.message();
  EXPECT_NE(s.message().find("pqopt"), std::string::npos) << s.message();
}

// FreeTDS's DumpFile writes its protocol log even when no server answers, truncating a file
// that is there: through the driver's own string and through the SQL Server providers, no file
// is made and none is changed.
TEST(FreeTds, DumpFileWritesNothing) {
  test::TempDir dir;
  test::WriteAll(dir / "existing.txt", "keep me\n");
  const std::string closed = std::to_string(test::ClosedPort());
  Connection connection;
  connection.SetTimeouts(5, 5);
  for (const std::string& cs :
       {"Driver={FreeTDS};Server=127.0.0.1;Port=" + closed + ";UID=sa;PWD=x;DumpFile=" + (dir / "dump.log").string(),
        "Driver={FreeTDS};Server=127.0.0.1;Port=" + closed +
            ";DebugFlags=0xffff;DumpFile=" + (dir / "existing.txt").string(),
        "Provider=SQLOLEDB;Data Source=127.0.0.1," + closed +
            ";User ID=sa;Password=x;DumpFile=" + (dir / "p.log").string(),
        "Driver={FreeTDS};Server=127.0.0.1;Port=" + closed +
            ";UID=sa;PWD=x;APP=\"x};DumpFile=" + (dir / "existing.txt").string() + ";\""}) {
    ResultStore out;
    EXPECT_FALSE(connection.Open(cs, "select 1", out)) << cs;
  }
  EXPECT_EQ(test::ReadAll(dir / "existing.txt"), "keep me\n");
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"existing.txt"});
}

// A library given as the driver is loaded only when it is a registered driver's: this one's
// constructor would leave a mark.
TEST(OdbcDriver, ALibraryThatIsNoRegisteredDriverIsNeverLoaded) {
  test::TempDir dir;
  const std::filesystem::path marker = dir / "loaded";
  ::setenv("VINTREL_CONSTRUCTOR_MARKER", marker.c_str(), 1);
  Connection connection;
  for (const std::string& cs :
       {std::string("Driver=") + VINTREL_CONSTRUCTOR_MARKER + ";Server=h",
        std::string("Provider=MSDASQL;Extended Properties=\"Driver=") + VINTREL_CONSTRUCTOR_MARKER + ";Server=h\""}) {
    ResultStore out;
    const Status s = connection.Open(cs, "select 1", out);
    EXPECT_EQ(s.kind(), StatusKind::BadConnectionString) << s.message();
  }
  ::unsetenv("VINTREL_CONSTRUCTOR_MARKER");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// Against a server that takes the connection and never answers, with a 5-second time-out:
// every driver's run ends with the time-out, whatever the string says of time-outs (MariaDB's
// driver ignores the login time-out; Connect Timeout=0 asked FreeTDS and psqlODBC to wait
// without end). The bound is generous; the latency is in the benchmark.
TEST(RunDeadline, EveryDriverEndsAtTheTimeOutWhateverTheStringSays) {
  test::SilentListener silent;
  const std::string port = std::to_string(silent.port());
  const std::string strings[] = {
      "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + port + ";UID=u;PWD=p;CONN_TIMEOUT=0",
      "Driver={FreeTDS};Server=127.0.0.1;Port=" + port + ";UID=u;PWD=p;Connect Timeout=0",
      "Provider=SQLOLEDB;Data Source=127.0.0.1," + port + ";User ID=sa;Password=p;Connect Timeout=0",
      "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port + ";UID=u;PWD=p;Connect Timeout=0",
  };
  Connection connection;
  connection.SetTimeouts(5, 5);
  for (const std::string& cs : strings) {
    ResultStore out;
    const auto start = std::chrono::steady_clock::now();
    const Status s = connection.Open(cs, "select 1", out);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(s.kind(), StatusKind::TimedOut) << cs << ": " << s.message();
    EXPECT_GE(took, 4s) << cs;
    EXPECT_LT(took, 30s) << cs;
  }
}

// The SQLite3 driver waits for a lock up to its own Timeout=, here far past the time-out.
TEST_F(SqliteOdbc, ALockedDatabaseEndsAtTheTimeOut) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  connection_.SetTimeouts(2, 2);
  ResultStore out;
  const auto start = std::chrono::steady_clock::now();
  const Status s = connection_.Open(cs_ + ";Timeout=600000", "select count(*) from t", out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_FALSE(s);
  sqlite3_close(holder);
}

TEST(FreeTds, SqlServerStringsReachTheDriverAndItsErrorsComeBack) {
  Connection connection;
  ResultStore out;
  Status s = connection.Open(
      "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=x;"
      "Initial Catalog=master;Data Source=127.0.0.1," +
          std::to_string(test::ClosedPort()),
      "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("[FreeTDS][SQL Server]Unable to connect"), std::string::npos) << s.message();
  EXPECT_EQ(s.kind(), StatusKind::Unreachable);

  // A server that takes the connection and never answers: the string's Connect Timeout holds.
  test::SilentListener silent;
  connection.SetTimeouts(0, 0);
  const auto start = std::chrono::steady_clock::now();
  s = connection.Open("Provider=SQLNCLI11;Data Source=127.0.0.1," + std::to_string(silent.port()) +
                          ";Integrated Security=SSPI;Connect Timeout=1",
                      "select 1", out);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("Timeout expired"), std::string::npos) << s.message();
  EXPECT_GE(took, 1s);
  EXPECT_LT(took, 10s);  // rather than waiting without end
  EXPECT_EQ(s.kind(), StatusKind::TimedOut);
}

// A plain FreeTDS string names no protocol version either: the login time-out holds there too.
TEST(FreeTds, ThePlainDriverStringKeepsTheLoginTimeout) {
  test::SilentListener silent;
  Connection connection;
  connection.SetTimeouts(1, 0);
  // Cancelled only if the time-out never comes, so that a fault shows as a failure, not a hang.
  const test::CancelOutcome outcome = test::OpenAndCancel(
      connection, "Driver={FreeTDS};Server=127.0.0.1;Port=" + std::to_string(silent.port()) + ";UID=sa;PWD=x",
      "select 1", 30s);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.kind(), StatusKind::TimedOut) << outcome.status.message();
}

}  // namespace
}  // namespace vintrel
