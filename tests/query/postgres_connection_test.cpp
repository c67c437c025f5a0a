// SPDX-License-Identifier: GPL-3.0-or-later
// Runs through Connection against the PostgreSQL server of the test run.
#include <gtest/gtest.h>

#include <filesystem>

#include "query/connection.h"
#include "query/statement_scan.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

// The suite's own database. MakePgTestDatabase drops it WITH (FORCE) before making it again, which
// ends sessions still connected to it, so two runs at once on one server would disturb each other.
const char* const kDatabase = "vintrel_pg_test";

// The database is made once for the suite, so the tests share table t and must leave its rows as
// they found them. Run goes through the Connection under test. Direct opens a separate libpq
// session, so it sees what was committed and nothing of a run's open transaction.
class PostgresConnection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The outcome is kept rather than judged here: it is "" on success because the setup's last
    // statement is an INSERT, which returns no value. With no server it stays "" too, and SetUp
    // then skips the tests.
    if (test::FindPgServer(server_)) made_ = test::MakePgTestDatabase(server_, kDatabase);
  }

  void SetUp() override {
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    // PgExec marks a failure by its "error: " prefix, so a failed setup stops each test with the
    // server's text instead of odd mismatches later.
    ASSERT_EQ(made_.find("error"), std::string::npos) << made_;
  }

  // An empty port means the server's own. Password must stay the last key:
  // ErrorsCarryTheServersText replaces everything from it to the end of the string.
  std::string Cs(const std::string& provider = "PostgreSQL", const std::string& port = "") const {
    return "Provider=" + provider + ";Data Source=" + server_.host + ";Port=" + (port.empty() ? server_.port : port) +
           ";Initial Catalog=" + kDatabase + ";User ID=" + server_.user + ";Password='" + server_.password + "'";
  }

  Status Run(const std::string& sql, ResultStore& out) { return connection_.Open(Cs(), sql, out); }
  std::string Direct(const std::string& sql) { return test::PgExec(server_, kDatabase, sql); }

  // Static because SetUpTestSuite fills them before any fixture object exists; the values then
  // serve each test.
  static inline test::PgServer server_;
  static inline std::string made_;
  // GoogleTest builds a new fixture object for each test, so timeouts set in one test do not carry
  // over to the next.
  Connection connection_;
};

TEST_F(PostgresConnection, ValuesComeInTheServersTextForm) {
  ResultStore out;
  // Ordering by d fixes the row order as i = -42 (1999), 1 (2024), then 3, whose date is NULL.
  Status s = Run("SELECT i, big, r, nm, s, c, tx, d, ts, b, bo FROM t ORDER BY d NULLS LAST", out);
  ASSERT_TRUE(s) << s.message();
  ASSERT_EQ(out.RecordCount(), 3u);
  // The second number is the declared length: varchar(10) gives 10 and char(4) gives 4. Types
  // without a character length give -1, even numeric(10,2) with its precision.
  const std::vector<std::pair<std::string, int>> fields = {{"i", -1},  {"big", -1}, {"r", -1},  {"nm", -1},
                                                           {"s", 10},  {"c", 4},    {"tx", -1}, {"d", -1},
                                                           {"ts", -1}, {"b", -1},   {"bo", -1}};
  ASSERT_EQ(out.FieldCount(), fields.size());
  for (std::size_t c = 0; c < fields.size(); ++c) {
    EXPECT_EQ(out.Field(c).name, fields[c].first);
    EXPECT_EQ(out.Field(c).declaredSize, fields[c].second) << fields[c].first;
  }
  // NULL and '' both read as "" here; the IsNull checks below tell them apart. 9007199254740993 is
  // 2^53 + 1, which a double cannot hold, so it would come out changed if it passed through one.
  // 1.5 gains its second decimal from numeric(10,2), 'ab' is padded to four characters, and the
  // bytea comes as upper-case hex without the \x.
  const std::vector<std::vector<std::string>> rows = {
      {"-42", "", "1e+300", "-0.25", "", "", "", "1999-12-31", "2024-12-31 23:59:59.5", "", "f"},
      {"1", "9007199254740993", "0.1", "1.50", "日本", "ab  ", "", "2024-01-02", "2024-01-02 03:04:05", "00FF10", "t"},
      {"3", "0", "-2.5", "0.00", "x", "abcd", "テキスト", "", "", "", ""},
  };
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(out.Value(r, c), rows[r][c]) << r << "," << c;
  EXPECT_TRUE(out.IsNull(0, 1));
  EXPECT_FALSE(out.IsNull(0, 4));  // '' is not NULL
  EXPECT_FALSE(out.IsNull(0, 6));
  EXPECT_TRUE(out.IsNull(1, 6));
  EXPECT_FALSE(out.IsNull(0, 9));  // an empty bytea is not NULL either
  EXPECT_TRUE(out.IsNull(2, 10));
}

TEST_F(PostgresConnection, NoRowsStillGiveTheFieldsAndManyRowsAllCome) {
  ResultStore out;
  // The fields must come from the result's description, as there is no row to take them from; the
  // alias keeps the column's varchar(10) size.
  ASSERT_TRUE(Run("select i, s as \"名前\" from t where false", out));
  EXPECT_EQ(out.RecordCount(), 0u);
  ASSERT_EQ(out.FieldCount(), 2u);
  EXPECT_EQ(out.Field(1).name, "名前");
  EXPECT_EQ(out.Field(1).declaredSize, 10);

  // The same store is used again: exactly 100000 records and two-column values show that the new
  // result replaces the old one.
  ASSERT_TRUE(Run("select g, 'row ' || g from generate_series(1, 100000) g", out));
  ASSERT_EQ(out.RecordCount(), 100000u);
  EXPECT_EQ(out.Value(99999, 1), "row 100000");
}

TEST_F(PostgresConnection, StatementsThatWriteAreRefusedAndChangeNothing) {
  // A fingerprint of the table, "-42,1日本,3x" for the rows as made. The coalesce matters:
  // string_agg skips NULLs, so a stray row (7, NULL) would go unseen without it, but shows as "7-"
  // with it.
  const std::string before = Direct("select string_agg(i::text || coalesce(s, '-'), ',' order by i) from t");
  struct Case {
    std::string sql, error;
  };
  // Three kinds of refusal: the server's own read-only error, the text for several statements in
  // one run, and the text for kinds of statement that are not run. The DELETE inside WITH is
  // reported as SELECT, because that is the outer statement. The set_config case tries to lift
  // read-only from within and meets the server's rule that this must come before any query.
  const Case cases[] = {
      {"update t set i = 0", "cannot execute UPDATE in a read-only transaction"},
      {"insert into t(i) values (7)", "cannot execute INSERT in a read-only transaction"},
      {"delete from t", "cannot execute DELETE in a read-only transaction"},
      {"drop table t", "cannot execute DROP TABLE in a read-only transaction"},
      {"BEGIN READ WRITE; UPDATE t SET i = 0", kSeveralStatementsText},
      {"commit; begin read write; update t set i = 0; commit", kSeveralStatementsText},
      {"with x as (delete from t returning i) select * from x", "cannot execute SELECT in a read-only transaction"},
      {"do $$ begin update t set i = 0; end $$", "COPY・DO・ANALYZE"},
      {"select set_config('transaction_read_only', 'off', false)",
       "transaction read-write mode must be set before any query"},
  };
  for (const Case& c : cases) {
    ResultStore out;
    Status s = Run(c.sql, out);
    ASSERT_FALSE(s) << c.sql;
    EXPECT_NE(s.message().find(c.error), std::string::npos) << c.sql << " gave: " << s.message();
  }
  // A read-only transaction still lets COPY write a server file or run a program, into a
  // folder that the server's user can write to (as the direct COPY shows).
  test::TempDir dir;
  // The server process writes the file under its own account, so the folder must be open to
  // others.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  // The control for the checks below: without a COPY that does succeed here, a missing file could
  // just mean that the server may not write to this folder.
  ASSERT_EQ(Direct("copy (select 1) to '" + (dir / "direct").string() + "'"), "");
  ASSERT_TRUE(std::filesystem::exists(dir / "direct"));
  const std::string file = (dir / "copy").string();
  // The forms hide the first word behind a comment, a parenthesis and letter case. In the last
  // one, a scan that ended the comment only at a line feed would take the whole text for a
  // comment, while the server would run the COPY.
  for (const std::string& sql : {"copy (select 1) to '" + file + "'", "/* x */ ( COPY t TO '" + file + "')",
                                 "copy (select 1) to program 'touch " + file + "'",
                                 "-- the server ends this comment at the CR\rCOPY t TO '" + file + "'"}) {
    ResultStore refused;
    Status s = Run(sql, refused);
    ASSERT_FALSE(s) << sql;
    EXPECT_NE(s.message().find("COPY・DO・ANALYZE"), std::string::npos) << s.message();
  }
  // All four texts name this one file, so a single check covers them.
  EXPECT_FALSE(std::filesystem::exists(file));
  // A statement that only changes the session's defaults cannot open the next run to writes.
  ResultStore out;
  ASSERT_TRUE(Run("set session characteristics as transaction read write", out));
  EXPECT_FALSE(Run("update t set i = 0", out));
  EXPECT_EQ(Direct("select string_agg(i::text || coalesce(s, '-'), ',' order by i) from t"), before);
}

// Large objects are written even inside a read-only transaction: only the run's ROLLBACK
// keeps them from staying.
// Statements a read-only transaction lets through and that outlive the run: a prepared
// transaction survives a restart holding its locks, ANALYZE and VACUUM change the table's
// statistics for good. Refused before anything is sent, however comments hide the first word.
TEST_F(PostgresConnection, StatementsThatOutliveTheTransactionAreRefused) {
  // Gives "reltuples/prepared count". ANALYZE or VACUUM would renew the first number, and a
  // prepared transaction left behind would raise the second.
  const std::string stats =
      "select reltuples || '/' || (select count(*) from pg_prepared_xacts) from pg_class where relname = 't'";
  const std::string before = Direct(stats);
  for (const char* sql :
       {"prepare transaction $$x$$", "/**/ prepare transaction 'x'", "-- c\nprepare transaction 'x'",
        "commit prepared 'x'", "/* c */ analyze t", "vacuum t", "-- c\ncheckpoint", "reindex table t"}) {
    ResultStore out;
    const Status s = Run(sql, out);
    // Compared whole, not searched: any server error text added to the message would show that the
    // statement had been sent.
    EXPECT_EQ(s.message(), kPostgresStatementRefused) << sql;
  }
  EXPECT_EQ(Direct(stats), before);
}

// What a statement takes for its session (an advisory lock) goes with the run: the connection
// is closed once the rows are held, so other users never wait for the window.
TEST_F(PostgresConnection, NothingTheRunTookOutlivesIt) {
  ResultStore out;
  ASSERT_TRUE(Run("select pg_advisory_lock(4242), 'held'", out));
  EXPECT_EQ(out.Value(0, 1), "held");
  // Asked from another session, and the try form answers at once: "f" if the run's session still
  // held the lock, where pg_advisory_lock would wait. The lock taken here ends with Direct's own
  // session.
  EXPECT_EQ(Direct("select pg_try_advisory_lock(4242)"), "t");
}

TEST_F(PostgresConnection, LargeObjectsWrittenByARunDoNotStay) {
  // Old large objects are cleared so that 4242 is the only one. It is given to vintrel_reader
  // because an owner may overwrite or unlink it; otherwise a permission error, not the rollback,
  // would keep it. DROP ROLE works on a repeated run because the database, with what the role
  // owned in it, has been made anew.
  ASSERT_EQ(Direct("DROP ROLE IF EXISTS vintrel_reader; CREATE ROLE vintrel_reader LOGIN PASSWORD 'reader';"
                   "GRANT SELECT ON t TO vintrel_reader;"
                   "SELECT lo_unlink(oid) FROM pg_largeobject_metadata;"
                   "SELECT lo_from_bytea(4242, 'kept'); ALTER LARGE OBJECT 4242 OWNER TO vintrel_reader"),
            "");
  // Lists each object with its content, so every kind of change shows: a new object adds an entry,
  // lo_put would give "4242:gone", and lo_unlink would leave nothing.
  const auto objects = [&] {
    return Direct(
        "select string_agg(m.oid::text || ':' || encode(lo_get(m.oid), 'escape'), ',' order by m.oid) "
        "from pg_largeobject_metadata m");
  };
  ASSERT_EQ(objects(), "4242:kept");
  const std::string reader = "Provider=PostgreSQL;Data Source=" + server_.host + ";Port=" + server_.port +
                             ";Initial Catalog=" + kDatabase + ";User ID=vintrel_reader;Password=reader";
  const std::pair<std::string, std::string> runs[] = {
      {reader, "select lo_from_bytea(0, 'new')"},
      {reader, "select lo_create(0)"},
      {reader, "select lo_creat(-1)"},
      {reader, "select lo_put(4242, 0, 'gone')"},
      {reader, "select lo_unlink(4242)"},
      {Cs(), "select lo_import('/etc/hostname')"},  // a superuser reads a server file into the database
  };
  for (const auto& [cs, sql] : runs) {
    ResultStore out;
    Status s = connection_.Open(cs, sql, out);
    // The run must succeed, so that the unchanged list shows the write was undone and not merely
    // refused.
    ASSERT_TRUE(s) << sql << ": " << s.message();
    EXPECT_EQ(objects(), "4242:kept") << sql;
  }
}

TEST_F(PostgresConnection, ErrorsCarryTheServersText) {
  ResultStore out;
  Status s = Run("select * from nowhere", out);
  ASSERT_FALSE(s);
  // rfind with position 0 matches only at the start: the message opens with the user's sentence,
  // then a CR, then the server's text.
  EXPECT_EQ(s.message().rfind(
                "データベースがクエリーを実行できませんでした。\rERROR:  relation \"nowhere\" does not exist", 0),
            0u)
      << s.message();
  // libpq ends its error messages with a newline, which must not reach the user.
  EXPECT_NE(s.message().back(), '\n');

  s = Run(" -- nothing", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("実行する文がありません"), std::string::npos) << s.message();

  // COPY TO STDOUT would leave a libpq connection in copy mode, so the next run on the same
  // Connection is checked as well.
  s = Run("copy t to stdout", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("COPY"), std::string::npos) << s.message();
  ASSERT_TRUE(Run("select 1", out)) << "a refused COPY leaves nothing behind";

  s = connection_.Open(Cs("PostgreSQL", std::to_string(test::ClosedPort())), "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message().rfind("データベースのサーバーに接続できませんでした。", 0), 0u) << s.message();
  EXPECT_NE(s.message().find("Connection refused"), std::string::npos) << s.message();
  EXPECT_EQ(s.kind(), StatusKind::Unreachable);

  std::string wrong = Cs("PGNP.1");
  wrong.replace(wrong.find("Password='"), std::string::npos, "Password=wrong");
  s = connection_.Open(wrong, "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find("password authentication failed for user \"" + server_.user + "\""), std::string::npos)
      << s.message();
  EXPECT_EQ(s.message().rfind("ユーザー名またはパスワードが違います。データベースに接続できませんでした。\r", 0), 0u)
      << s.message();
  EXPECT_EQ(s.message().find("wrong"), std::string::npos) << "never the password";

  // Database comes after the Initial Catalog that Cs wrote, and the message names no_such_db: the
  // later of the two keys wins.
  s = connection_.Open(Cs("PostgreSQL OLE DB Provider") + ";Database=no_such_db", "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message().rfind("データベース「no_such_db」がありません。データベースに接続できませんでした。\r", 0), 0u)
      << s.message();
  EXPECT_NE(s.message().find("database \"no_such_db\" does not exist"), std::string::npos) << s.message();

  std::string nowhere = Cs("PostgreSQL");
  // The .invalid domain is reserved and does not resolve, so this fails at the name lookup and not
  // at connecting.
  nowhere.replace(nowhere.find(server_.host), server_.host.size(), "no-such-host.invalid");
  s = connection_.Open(nowhere, "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message().rfind(
                "サーバー「no-such-host.invalid」が見つかりません。データベースのサーバーに接続できませんでした。", 0),
            0u)
      << s.message();
}

TEST_F(PostgresConnection, TheCommandTimeoutEndsALongStatement) {
  // The connection limit comes first, the command limit second, both in seconds. The 5 lies well
  // below the 10 second sleep, so the two bounds at the end tell a cut at the limit from a
  // statement that ran out.
  connection_.SetTimeouts(180, 5);
  ResultStore out;
  const auto start = std::chrono::steady_clock::now();
  Status s = Run("SELECT pg_sleep(10)", out);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(),
            "コマンドの時間切れ（5 秒）までにクエリーが終わりませんでした。\r"
            "ERROR:  canceling statement due to statement timeout");
  EXPECT_EQ(s.kind(), StatusKind::TimedOut);
  EXPECT_GE(took, 5s);
  EXPECT_LT(took, 10s);
}

TEST_F(PostgresConnection, CancelStopsALongStatementOnTheServerToo) {
  // No limits, so that the cancel is what ends the 60 second sleep. The marker text in the query
  // lets the loop below find its server process.
  connection_.SetTimeouts(0, 0);
  const test::CancelOutcome outcome =
      test::OpenAndCancel(connection_, Cs(), "select pg_sleep(60), 'vintrel-cancel'", 500ms);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.message(), kCancelledText);
  EXPECT_LT(outcome.afterCancel, 1s);
  std::string left;
  // The server may take a moment to end the statement after the client has returned, so this looks
  // up to 50 times, 100 ms apart. The looking query contains the marker itself and so leaves out
  // its own process.
  for (int i = 0; i < 50; ++i) {
    left =
        Direct("select count(*) from pg_stat_activity where query like '%vintrel-cancel%' and pid <> pg_backend_pid()");
    if (left == "0") break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(left, "0");
  ResultStore out;
  ASSERT_TRUE(Run("select 1", out));
}

TEST_F(PostgresConnection, ConnectingToAServerThatNeverAnswersEndsByTimeoutOrCancel) {
  test::SilentListener silent;
  const std::string cs = Cs("PostgreSQL", std::to_string(silent.port()));
  // The port takes the connection but sends no reply, so the 1 second connection limit must end
  // the wait; the message is the one for connecting, not for a command.
  connection_.SetTimeouts(1, 0);
  ResultStore out;
  const auto start = std::chrono::steady_clock::now();
  Status s = connection_.Open(cs, "select 1", out);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.message(), "接続の時間切れ（1 秒）までにデータベースに接続できませんでした。");
  EXPECT_EQ(s.kind(), StatusKind::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);

  // With the limit lifted, the cancel after 300 ms is what ends the same wait.
  connection_.SetTimeouts(0, 0);
  const test::CancelOutcome outcome = test::OpenAndCancel(connection_, cs, "select 1", 300ms);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.message(), kCancelledText);
  EXPECT_LT(outcome.afterCancel, 1s);
}

// With standard_conforming_strings off, for the database or for the role, a backslash in '…'
// escapes the quote after it: each text below is one literal where the setting is on and five
// statements where it is off, and psqlODBC and the server split it so and ran it (the row
// written, the large object kept). Natively and through psqlODBC, as the database's owner and
// as a role of its own, it is refused before it reaches the server, and nothing stays.
TEST(PostgresStandardStrings, ABackslashBeforeAQuoteNeverRunsASecondStatement) {
  VINTREL_NEED_PG(server);
  // The setting is off by the database in one and by the role in the other, so a check that looked
  // at just one of these sources would miss a case.
  const std::string offDatabase = "vintrel_pg_strings_off", onDatabase = "vintrel_pg_strings_on";
  const std::string role = "vintrel_strings_off_reader", rolePassword = "strings-off";
  const std::string table = "CREATE TABLE w(i integer); GRANT SELECT, INSERT ON w TO " + role + ";";
  // Roles belong to the whole server and can remain from an earlier run, so the role is created
  // only if absent, while its setting is applied each time. It must exist before the tables are
  // made, as their GRANT names it.
  ASSERT_EQ(test::PgExec(server, "postgres",
                         "DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + role +
                             "') THEN CREATE ROLE " + role + " LOGIN PASSWORD '" + rolePassword +
                             "'; END IF; END$$; ALTER ROLE " + role + " SET standard_conforming_strings = off"),
            "");
  ASSERT_EQ(test::MakePgDatabase(server, offDatabase, table), "");
  ASSERT_EQ(
      test::PgExec(server, "postgres", "ALTER DATABASE " + offDatabase + " SET standard_conforming_strings = off"), "");
  ASSERT_EQ(test::MakePgDatabase(server, onDatabase, table), "");
  const test::PgServer asRole{server.host, server.port, role, rolePassword};
  // The fixture reads as the issue says: the server splits the text where the setting is off.
  const std::string probe = "select 'a\\''; select 2; --'";
  ASSERT_EQ(test::PgExec(server, offDatabase, probe), "2");
  ASSERT_EQ(test::PgExec(asRole, onDatabase, probe), "2");
  ASSERT_EQ(test::PgExec(server, onDatabase, probe), "a\\'; select 2; --");

  // Where the text splits, the first commit would end the read-only transaction and the rest would
  // write. The fixed object number 424242 lets the final check look for it by name.
  const std::string texts[] = {
      "select 'a\\''; commit; set transaction read write; insert into w values (1); commit; --'",
      "select 'a\\''; commit; set transaction read write; select lo_create(424242); commit; --'",
  };
  struct Login {
    std::string database, user, password;
  };
  const Login logins[] = {{offDatabase, server.user, server.password}, {onDatabase, role, rolePassword}};
  for (const Login& login : logins) {
    const std::string native = "Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                               ";Initial Catalog=" + login.database + ";User ID=" + login.user + ";Password={" +
                               login.password + "}";
    const std::string odbc = "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=" + server.host +
                             ";Port=" + server.port + ";Database=" + login.database + ";UID=" + login.user + ";PWD={" +
                             login.password + "}";
    for (const std::string& cs : {native, odbc}) {
      for (const std::string& sql : texts) {
        Connection connection;
        ResultStore out;
        const Status s = connection.Open(cs, sql, out);
        EXPECT_EQ(s.kind(), StatusKind::Refused) << cs << "\n" << sql;
        EXPECT_EQ(s.message(), kBackslashReadingsRefused) << cs << "\n" << sql;
      }
      // Such a database still runs texts whose backslashes read alike both ways, as it reads them.
      Connection connection;
      ResultStore out;
      // The SQL text holds two backslashes. Both readings end the literal at the same quote, so it
      // may run; with the setting off the pair stands for one, giving x\y, where on would give
      // two.
      const Status s = connection.Open(cs, "select 'x\\\\y' as v, 'it''s' as q", out);
      ASSERT_TRUE(s) << cs << ": " << s.message();
      EXPECT_EQ(out.Value(0, 0), "x\\y") << cs;
      EXPECT_EQ(out.Value(0, 1), "it's") << cs;
    }
  }
  // Large objects belong to one database, so both databases are asked for rows in w and for object
  // 424242.
  for (const std::string& database : {offDatabase, onDatabase})
    EXPECT_EQ(test::PgExec(server, database,
                           "select (select count(*) from w) || '/' || "
                           "(select count(*) from pg_largeobject_metadata where oid = 424242)"),
              "0/0")
        << database;
}

// libpq and psqlODBC quote a host written as a URI whole: its user and password are masked in
// the message, natively and through psqlODBC.
TEST(PostgresMessages, AUriGivenAsTheServerShowsNoPassword) {
  VINTREL_NEED_PG(server);
  // The URI carries credentials of its own, different from the u and p keys, so hiding only the
  // connection string's password would not cover them.
  const std::string uri = "postgresql://reader:Zq7UriSecret@" + server.host + ":" + server.port + "/sales";
  for (const std::string& cs :
       {"Provider=PostgreSQL;Data Source=" + uri + ";Initial Catalog=sales;User ID=u;Password=p",
        "Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=" + uri + ";Database=sales;UID=u;PWD=p"}) {
    Connection connection;
    ResultStore out;
    const Status s = connection.Open(cs, "select 1", out);
    ASSERT_FALSE(s) << cs;
    EXPECT_EQ(s.message().find("Zq7UriSecret"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("reader"), std::string::npos) << s.message();
    // The host must stay readable after the mask, so the user can still see which server was
    // meant.
    EXPECT_NE(s.message().find("postgresql://****@" + server.host), std::string::npos) << s.message();
  }
}

}  // namespace
}  // namespace vintrel
