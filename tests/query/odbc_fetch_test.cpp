// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ODBC results a block of rows at a time: the plan of bound buffers, and what block
// fetching could break, read through psqlODBC and MariaDB's driver (against the test run's
// servers) and the SQLite3 driver — values longer than their buffers, NULLs, block
// boundaries, an error in a later block, a cancel while rows are still coming.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <string>

#include "query/connection.h"
#include "query/odbc/odbc_fetch_plan.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

TEST(OdbcFetchPlan, BuffersFollowTheColumnsAndABlockStaysWithinItsBudget) {
  const OdbcGetDataReach full{true, true, true, true};
  const std::vector<OdbcColumnShape> columns = {
      {SQL_INTEGER, 10, 11}, {SQL_WVARCHAR, 10, 10},     {SQL_LONGVARCHAR, 8190, 8190}, {SQL_VARBINARY, 7, 7},
      {SQL_VARCHAR, 0, 0},   {SQL_WVARCHAR, 5000, 5000}, {SQL_TYPE_TIMESTAMP, 26, 26},  {SQL_LONGVARBINARY, 100, 100}};
  OdbcFetchPlan plan = PlanOdbcFetch(columns, full, {}, 100000);
  // Text as UTF-16 with its terminator; numbers get room beyond their precision; binary as
  // bytes, kept even; long, unsized and oversized columns are read with SQLGetData.
  EXPECT_EQ(plan.cellBytes, (std::vector<std::size_t>{66, 22, 0, 8, 0, 0, 66, 0}));
  const std::size_t row = 66 + 22 + 8 + 66 + 4 * sizeof(SQLLEN) + sizeof(SQLUSMALLINT);
  EXPECT_EQ(plan.rowsPerBlock, 100000 / row);
  EXPECT_EQ(PlanOdbcFetch(columns, full, {}, 1000).rowsPerBlock, 5u);
  EXPECT_EQ(PlanOdbcFetch(columns, full, {}, 10).rowsPerBlock, 1u);
  EXPECT_EQ(PlanOdbcFetch({{SQL_INTEGER, 10, 11}}, full).rowsPerBlock, kOdbcMaxBlockRows);

  // Without SQLGetData inside a block, one row a fetch; without SQLGetData on bound columns
  // (a value cut short could not be read again), or with nothing to bind, value by value.
  EXPECT_EQ(PlanOdbcFetch(columns, {true, true, false, true}).rowsPerBlock, 1u);
  EXPECT_EQ(PlanOdbcFetch(columns, {true, true, true, false}).rowsPerBlock, 1u);
  EXPECT_EQ(PlanOdbcFetch(columns, {true, false, true, true}).rowsPerBlock, 0u);
  EXPECT_EQ(PlanOdbcFetch(columns, {false, true, true, true}).rowsPerBlock, 0u);
  EXPECT_EQ(PlanOdbcFetch({{SQL_LONGVARCHAR, 0, 0}, {SQL_WVARCHAR, 9000, 9000}}, full).rowsPerBlock, 0u);

  // A driver whose sizes hold every value (MariaDB's): UTF-8 text gets four bytes a character,
  // UTF-16 two units; its rows come in blocks without SQLGetData's reach once every column is
  // bound, and one a fetch while a long column needs SQLGetData.
  const OdbcGetDataReach firstRowOnly{true, true, false, false};
  const OdbcDriverTraits utf8{OdbcTextUnits::Utf8, true};
  const std::vector<OdbcColumnShape> bounded = {
      {SQL_INTEGER, 10, 11}, {SQL_WVARCHAR, 10, 10}, {SQL_VARBINARY, 7, 7}, {SQL_TYPE_TIMESTAMP, 26, 26}};
  plan = PlanOdbcFetch(bounded, firstRowOnly, utf8, 100000);
  EXPECT_EQ(plan.cellBytes, (std::vector<std::size_t>{34, 42, 8, 34}));
  EXPECT_EQ(plan.rowsPerBlock, 100000 / (34 + 42 + 8 + 34 + 4 * sizeof(SQLLEN) + sizeof(SQLUSMALLINT)));
  EXPECT_FALSE(plan.rowsReachable);
  EXPECT_EQ(PlanOdbcFetch(bounded, firstRowOnly, {OdbcTextUnits::Utf16, true}).cellBytes,
            (std::vector<std::size_t>{66, 42, 8, 66}));
  EXPECT_EQ(PlanOdbcFetch(bounded, firstRowOnly, {OdbcTextUnits::Utf8, false}).rowsPerBlock, 1u);
  EXPECT_EQ(PlanOdbcFetch(columns, firstRowOnly, utf8).rowsPerBlock, 1u);
  EXPECT_TRUE(PlanOdbcFetch(bounded, full, utf8).rowsReachable);
}

enum class Server { Sqlite, Postgres, MariaDb };

struct FetchTarget {
  const char* name;
  Server server;
  const char* table;       // makes f with the long values
  const char* series;      // rows 1..N as x, N given as {N}
  const char* laterError;  // fails at row 20,000 of 30,000, with these words
  const char* errorWords;
};

const FetchTarget kTargets[] = {
    {"psqlODBC", Server::Postgres,
     R"(CREATE TABLE f(id integer, s varchar(10), v varchar, tx text, b bytea);
        INSERT INTO f VALUES (1, '日本語のテキストです', 'short', repeat('あ', 100000), convert_to(repeat('ab', 50000), 'UTF8')),
                             (2, repeat('𠀋', 10), repeat('x', 100000), '', '\x00'),
                             (3, NULL, NULL, NULL, NULL),
                             (4, 'a', 'b', 'c', '\x01');)",
     "SELECT x FROM generate_series(1, {N}) x", "SELECT x, 1 / (x - 20000) AS d FROM generate_series(1, 30000) x",
     "division by zero"},
    {"SQLite3ODBC", Server::Sqlite,
     R"(CREATE TABLE f(id integer, s varchar(10), v varchar(10), tx text, b blob);
        INSERT INTO f VALUES (1, '日本語のテキストです', 'short', replace(hex(zeroblob(100000)), '00', 'あ'),
                              cast(replace(hex(zeroblob(50000)), '00', 'ab') AS blob)),
                             (2, '𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋𠀋', replace(hex(zeroblob(50000)), '0', 'x'), '', x'00'),
                             (3, NULL, NULL, NULL, NULL),
                             (4, 'a', 'b', 'c', x'01');)",
     "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < {N}) SELECT x FROM g",
     "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < 30000) "
     "SELECT x, CASE WHEN x = 20000 THEN abs(-9223372036854775807 - 1) ELSE x END AS d FROM g",
     "integer overflow"},
    // The server fails at row 20,000, after it has sent the rows before it.
    {"MariaDB", Server::MariaDb,
     R"(DROP TABLE IF EXISTS f;
        CREATE TABLE f(id int, s varchar(10), v mediumtext, tx mediumtext, b mediumblob) CHARACTER SET utf8mb4;
        INSERT INTO f VALUES (1, '日本語のテキストです', 'short', repeat('あ', 100000), repeat('ab', 50000)),
                             (2, repeat('𠀋', 10), repeat('x', 100000), '', x'00'),
                             (3, NULL, NULL, NULL, NULL),
                             (4, 'a', 'b', 'c', x'01');
        SELECT 'made')",
     "SELECT seq AS x FROM seq_1_to_{N}",
     "SELECT seq AS x, IF(seq = 20000, 9223372036854775807 + CAST(seq AS SIGNED), seq) AS d FROM seq_1_to_30000",
     "BIGINT value is out of range"},
};

std::string PrintName(const ::testing::TestParamInfo<FetchTarget>& info) { return info.param.name; }
void PrintTo(const FetchTarget& target, std::ostream* os) { *os << target.name; }

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class OdbcFetch : public ::testing::TestWithParam<FetchTarget> {
 protected:
  void SetUp() override {
    const FetchTarget& target = GetParam();
    if (target.server == Server::MariaDb) {
      REQUIRE_OR_SKIP(test::FindMariaDbServer(maria_), test::kNoMariaDbServer);
      ASSERT_EQ(test::MariaDbExec(maria_, target.table), "made");
      cs_ = maria_.OdbcString();
      return;
    }
    if (target.server == Server::Sqlite) {
      test::MakeSqliteDb(file_, target.table);
      cs_ = "Driver={SQLite3};Database=" + file_.string();
      return;
    }
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    static const std::string made = test::MakePgDatabase(server_, "vintrel_fetch_test", GetParam().table);
    ASSERT_EQ(made, "");
    cs_ = "Driver={PostgreSQL Unicode};Server=" + server_.host + ";Port=" + server_.port +
          ";Database=vintrel_fetch_test;UID=" + server_.user + ";PWD={" + server_.password + "}";
  }

  std::string Series(long rows, const std::string& columns) const {
    std::string sql = GetParam().series;
    sql.replace(sql.find("{N}"), 3, std::to_string(rows));
    return "SELECT " + columns + " FROM (" + sql + ") s ORDER BY x";
  }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "fetch.db";
  test::PgServer server_;
  test::MariaDbServer maria_;
  std::string cs_;
  Connection connection_;
};

// Values longer than any buffer, or than their declared width in UTF-16 units (ten
// characters outside the BMP are twenty), come whole, between short ones and NULLs.
TEST_P(OdbcFetch, LongValuesComeWholeAmongShortOnes) {
  ResultStore out;
  const Status s = connection_.Open(cs_, "SELECT id, s, v, tx, b FROM f ORDER BY id", out);
  ASSERT_TRUE(s) << s.message();
  const std::vector<std::vector<std::string>> rows = {
      {"1", "日本語のテキストです", "short", Repeat("あ", 100000), Repeat("6162", 50000)},
      {"2", Repeat("𠀋", 10), std::string(100000, 'x'), "", "00"},
      {"3", "", "", "", ""},
      {"4", "a", "b", "c", "01"},
  };
  ASSERT_EQ(out.RecordCount(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      EXPECT_EQ(out.Value(r, c).size(), rows[r][c].size()) << r << "," << c;
      EXPECT_TRUE(out.Value(r, c) == rows[r][c]) << r << "," << c;
      EXPECT_EQ(out.IsNull(r, c), r == 2 && c > 0) << r << "," << c;
    }
}

// Each row has one NULL, in turn in each column, so that every place in a block holds one;
// the counts fall on either side of a block's end (10,000 rows here, the driver's cursor
// brings as many).
TEST_P(OdbcFetch, EveryRowAndNullAroundTheEndsOfBlocks) {
  const std::vector<OdbcColumnShape> shapes = {
      {SQL_INTEGER, 10, 11}, {SQL_INTEGER, 10, 11}, {SQL_VARCHAR, 20, 20}, {SQL_LONGVARCHAR, 8190, 8190}};
  ASSERT_EQ(PlanOdbcFetch(shapes, {true, true, true, true}).rowsPerBlock, 10000u);
  const Server server = GetParam().server;
  const auto joined = [server](const char* prefix) {
    return server == Server::MariaDb ? "concat('" + std::string(prefix) + "', x)"
                                     : "'" + std::string(prefix) + "' || x";
  };
  const std::string cast = server == Server::Postgres ? "::varchar(20)" : "";
  const std::string columns =
      "x, CASE WHEN x % 3 = 0 THEN NULL ELSE x * 2 END AS a, CASE WHEN x % 3 = 1 THEN NULL ELSE (" + joined("v") + ")" +
      cast + " END AS b, CASE WHEN x % 3 = 2 THEN NULL ELSE " + joined("t") + " END AS c";
  for (long n : {1L, 9999L, 10000L, 10001L, 20001L}) {
    ResultStore out;
    const Status s = connection_.Open(cs_, Series(n, columns), out);
    ASSERT_TRUE(s) << n << ": " << s.message();
    ASSERT_EQ(out.RecordCount(), static_cast<std::size_t>(n));
    for (long x = 1; x <= n; ++x) {
      const auto r = static_cast<std::size_t>(x - 1);
      const std::string expected[] = {std::to_string(x), x % 3 == 0 ? "" : std::to_string(x * 2),
                                      x % 3 == 1 ? "" : "v" + std::to_string(x),
                                      x % 3 == 2 ? "" : "t" + std::to_string(x)};
      const std::size_t nullColumn = x % 3 == 0 ? 1 : static_cast<std::size_t>(x % 3 + 1);
      for (std::size_t c = 0; c < 4; ++c) {
        ASSERT_EQ(out.Value(r, c), expected[c]) << n << " rows, row " << x << ", column " << c;
        ASSERT_EQ(out.IsNull(r, c), c == nullColumn) << n << " rows, row " << x << ", column " << c;
      }
    }
  }
}

// A failure after the first blocks have come fails the run, with the database's words, and
// keeps none of the rows; the connection serves the next run.
TEST_P(OdbcFetch, AnErrorInALaterBlockFailsTheRun) {
  ResultStore out;
  Status s = connection_.Open(cs_, GetParam().laterError, out);
  ASSERT_FALSE(s);
  EXPECT_NE(s.message().find(GetParam().errorWords), std::string::npos) << s.message();
  EXPECT_EQ(out.RecordCount(), 0u);
  s = connection_.Open(cs_, Series(3, "x"), out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.RecordCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcFetch, ::testing::ValuesIn(kTargets), PrintName);

// psqlODBC's cursor brings the rows while Vintrel fetches them: a cancel then ends the run
// after the block under way.
TEST(OdbcFetchCancel, ACancelEndsALongFetch) {
  VINTREL_NEED_PG(server);
  Connection connection;
  connection.SetTimeouts(0, 0);
  const std::string cs = "Driver={PostgreSQL Unicode};Server=" + server.host + ";Port=" + server.port +
                         ";Database=postgres;UID=" + server.user + ";PWD={" + server.password + "}";
  const test::CancelOutcome outcome = test::OpenAndCancel(
      connection, cs,
      "SELECT a * 100000 + b, repeat('x', 40) FROM generate_series(1, 100000) a, generate_series(1, 100000) b", 1500ms);
  ASSERT_FALSE(outcome.status);
  EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled) << outcome.status.message();
  EXPECT_LT(outcome.afterCancel, 30s);  // rather than fetching ten billion rows
  ResultStore out;
  const Status s = connection.Open(cs, "SELECT 1", out);
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(out.Value(0, 0), "1");
}

}  // namespace
}  // namespace vintrel
