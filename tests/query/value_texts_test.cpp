// SPDX-License-Identifier: GPL-3.0-or-later
// One text per value whatever the provider: a table of typed values read through every
// backend that reaches the same database, the native client library beside its ODBC driver.
// Each value must come with the same text on both and with its kind. Where a driver loses what
// the database wrote, the row names the text that driver gives instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "query/connection.h"
#include "tests/query/mariadb_test_db.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

struct Value {
  const char* type;  // SQLite: the column's declaration; PostgreSQL: "" (the expression's own)
  const char* sql;   // the value in SQL
  const char* text;  // what every backend gives
  ValueKind kind;
  const char* odbcText = nullptr;  // what the ODBC driver gives where it cannot give `text`
  int scale = -1;                  // the scale a Decimal column declares
  std::optional<int> odbcScale{};  // the scale the ODBC driver gives where it cannot give `scale`
};

// The session's TimeZone is the database's: both paths write timestamptz in it.
const Value kPostgresValues[] = {
    {"", "true", "t", ValueKind::Boolean},
    {"", "false", "f", ValueKind::Boolean},
    {"", "7::int2", "7", ValueKind::Integer},
    {"", "'-2147483648'::int4", "-2147483648", ValueKind::Integer},
    {"", "9007199254740993::int8", "9007199254740993", ValueKind::Integer},
    {"", "42::oid", "42", ValueKind::Integer},
    {.type = "", .sql = "12.50::numeric(10,2)", .text = "12.50", .kind = ValueKind::Decimal, .scale = 2},
    // psqlODBC: a negative scale as a digit count beyond the precision, which is not taken.
    {.type = "",
     .sql = "1234.5::numeric(6,-2)",
     .text = "1200",
     .kind = ValueKind::Decimal,
     .scale = 0,
     .odbcScale = -1},
    // psqlODBC: without a declared scale, the most decimals among the values it holds.
    {.type = "",
     .sql = "-1234567890123456789012.5::numeric",
     .text = "-1234567890123456789012.5",
     .kind = ValueKind::Decimal,
     .odbcScale = 1},
    {.type = "", .sql = "'NaN'::numeric", .text = "NaN", .kind = ValueKind::Decimal, .odbcScale = 0},
    {"", "0.1::float8", "0.1", ValueKind::Float},
    {"", "(1.0/3)::float8", "0.3333333333333333", ValueKind::Float},
    {"", "1.1::float4", "1.1", ValueKind::Float},
    {"", "1e300::float8", "1e+300", ValueKind::Float},
    {"", "1e-7::float8", "1e-07", ValueKind::Float},
    {"", "'NaN'::float8", "NaN", ValueKind::Float},
    {"", "'Infinity'::float8", "Infinity", ValueKind::Float},
    {"", "'-Infinity'::float4", "-Infinity", ValueKind::Float},
    {"", "date '2024-01-02'", "2024-01-02", ValueKind::Date},
    {"", "date '0044-03-15 BC'", "0044-03-15 BC", ValueKind::Date, "0044-03-15"},
    {"", "'infinity'::date", "infinity", ValueKind::Date, "0000-00-00"},
    {"", "time '03:04:05.25'", "03:04:05.25", ValueKind::Time},
    {"", "time '24:00'", "24:00:00", ValueKind::Time},
    {"", "timetz '03:04:05+09'", "03:04:05+09", ValueKind::Text},
    {"", "timestamp '2024-01-02 03:04:05.5'", "2024-01-02 03:04:05.5", ValueKind::Timestamp},
    {"", "timestamp '2024-01-02 03:04:05.000001'", "2024-01-02 03:04:05.000001", ValueKind::Timestamp},
    {"", "timestamp '0044-03-15 01:02:03 BC'", "0044-03-15 01:02:03 BC", ValueKind::Timestamp},
    {"", "'-infinity'::timestamp", "-infinity", ValueKind::Timestamp},
    {"", "'infinity'::timestamp", "infinity", ValueKind::Timestamp, "9999-12-31 23:59:59"},
    {"", "timestamptz '2024-01-01 18:04:05.123456+00'", "2024-01-02 03:04:05.123456+09", ValueKind::TimestampTz},
    {"", "'-infinity'::timestamptz", "-infinity", ValueKind::TimestampTz},
    {"", "'infinity'::timestamptz", "infinity", ValueKind::TimestampTz, "9999-12-31 23:59:59+09"},
    // Japan kept summer time from 1948 to 1951: the offset of those years is not known here.
    {"", "timestamptz '1950-07-01 12:00:00+10'", "1950-07-01 12:00:00+10", ValueKind::TimestampTz,
     "1950-07-01 12:00:00"},
    {"", "'\\x00ff10'::bytea", "00FF10", ValueKind::Binary},
    {"", "''::bytea", "", ValueKind::Binary},
    {"", "'A0EEBC99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", ValueKind::Text},
    {"", "interval '1 day 02:03:04'", "1 day 02:03:04", ValueKind::Text},
    {"", "'{1,2}'::int[]", "{1,2}", ValueKind::Text},
    {"", "'ab'::char(4)", "ab  ", ValueKind::Text},
    {"", "E'日本語\\nの行'", "日本語\nの行", ValueKind::Text},
    {"", "'00123'::varchar(10)", "00123", ValueKind::Text},
};

const Value kSqliteValues[] = {
    {"INTEGER", "9007199254740993", "9007199254740993", ValueKind::Integer},
    {"BIGINT", "-42", "-42", ValueKind::Integer},
    // SQLite3 ODBC describes NUMERIC as SQL_DOUBLE and DECIMAL as SQL_VARCHAR, neither with a scale.
    {.type = "NUMERIC(10,2)", .sql = "12.5", .text = "12.5", .kind = ValueKind::Decimal, .scale = 2, .odbcScale = -1},
    {.type = "DECIMAL(5,2)", .sql = "3", .text = "3", .kind = ValueKind::Decimal, .scale = 2, .odbcScale = -1},
    {.type = "decimal( 8 , 3 )", .sql = "1.5", .text = "1.5", .kind = ValueKind::Decimal, .scale = 3, .odbcScale = -1},
    {.type = "NUMERIC(7)", .sql = "7", .text = "7", .kind = ValueKind::Decimal, .scale = 0, .odbcScale = -1},
    {"NUMERIC", "2.25", "2.25", ValueKind::Decimal},
    {"REAL", "0.1", "0.1", ValueKind::Float},
    {"REAL", "1.0/3", "0.333333333333333", ValueKind::Float},
    {"DOUBLE", "1e300", "1.0e+300", ValueKind::Float},
    {"FLOAT", "100.0", "100.0", ValueKind::Float},
    {"FLOAT", "9e999", "Inf", ValueKind::Float},
    {"DOUBLE PRECISION", "-9e999", "-Inf", ValueKind::Float},
    {"BOOLEAN", "1", "1", ValueKind::Boolean},
    {"BOOL", "0", "0", ValueKind::Boolean},
    {"DATE", "'2024-01-02'", "2024-01-02", ValueKind::Date},
    {"DATETIME", "'2024-01-02 03:04:05'", "2024-01-02 03:04:05", ValueKind::Timestamp},
    {"TIMESTAMP", "'2024-01-02 03:04:05.5'", "2024-01-02 03:04:05.5", ValueKind::Timestamp},
    {"TIME", "'03:04:05'", "03:04:05", ValueKind::Time},
    {"BLOB", "x'00ff10'", "00FF10", ValueKind::Binary},
    {"TEXT", "'日本語'", "日本語", ValueKind::Text},
    {"VARCHAR(10)", "'00123'", "00123", ValueKind::Text},
    {"CLOB", "'a\nb'", "a\nb", ValueKind::Text},
    {"JSON", "'{\"a\":1}'", "{\"a\":1}", ValueKind::Text},
    {"INTEGER", "NULL", "", ValueKind::Integer},
};

// MariaDB's own client (`mariadb --batch`) is the reference. It has no zone type: TIMESTAMP is
// written in the session's time zone, which the test's server keeps at UTC.
const Value kMariaDbValues[] = {
    {"BOOLEAN", "true", "1", ValueKind::Integer},
    {"BOOL", "false", "0", ValueKind::Integer},
    {"BIT(1)", "b'1'", "1", ValueKind::Boolean},
    {"BIT(1)", "b'0'", "0", ValueKind::Boolean},
    {"BIT(8)", "b'10101010'", "AA", ValueKind::Binary},
    {"TINYINT", "-128", "-128", ValueKind::Integer},
    {"INT", "-2147483648", "-2147483648", ValueKind::Integer},
    {"BIGINT", "9007199254740993", "9007199254740993", ValueKind::Integer},
    {"BIGINT UNSIGNED", "18446744073709551615", "18446744073709551615", ValueKind::Integer},
    {.type = "DECIMAL(10,2)", .sql = "12.5", .text = "12.50", .kind = ValueKind::Decimal, .scale = 2},
    {.type = "DECIMAL(30,1)",
     .sql = "-12345678901234567890123456.5",
     .text = "-12345678901234567890123456.5",
     .kind = ValueKind::Decimal,
     .scale = 1},
    {.type = "DECIMAL(5,0)", .sql = "3", .text = "3", .kind = ValueKind::Decimal, .scale = 0},
    {"DOUBLE", "0.1", "0.1", ValueKind::Float},
    {"DOUBLE", "1e0/3", "0.3333333333333333", ValueKind::Float},
    {"DOUBLE", "1e300", "1e300", ValueKind::Float},
    {"DOUBLE", "1e-7", "0.0000001", ValueKind::Float},
    {"DOUBLE", "-1.7976931348623157e308", "-1.7976931348623157e308", ValueKind::Float},
    {"FLOAT", "1.1", "1.1", ValueKind::Float},
    {"DATE", "'2024-01-02'", "2024-01-02", ValueKind::Date},
    {"DATE", "'0001-01-01'", "0001-01-01", ValueKind::Date},
    {"TIME(2)", "'03:04:05.25'", "03:04:05.25", ValueKind::Time},
    {"TIME", "'-838:59:59'", "-838:59:59", ValueKind::Time},
    {"DATETIME", "'2024-01-02 03:04:05'", "2024-01-02 03:04:05", ValueKind::Timestamp},
    {"DATETIME(6)", "'2024-01-02 03:04:05.000001'", "2024-01-02 03:04:05.000001", ValueKind::Timestamp},
    {"DATETIME(1)", "'2024-01-02 03:04:05.5'", "2024-01-02 03:04:05.5", ValueKind::Timestamp},
    {"TIMESTAMP(6) NULL", "'2024-01-02 03:04:05.123456'", "2024-01-02 03:04:05.123456", ValueKind::Timestamp},
    {"YEAR", "2024", "2024", ValueKind::Integer},
    {"VARBINARY(10)", "x'00ff10'", "00FF10", ValueKind::Binary},
    {"BLOB", "x''", "", ValueKind::Binary},
    {"VARCHAR(20)", "'日本語\\nの行'", "日本語\nの行", ValueKind::Text},
    {"VARCHAR(10)", "'00123'", "00123", ValueKind::Text},
    {"CHAR(4)", "'ab'", "ab", ValueKind::Text},
    {"TEXT", "'𠀋'", "𠀋", ValueKind::Text},
    {"JSON", "'{\"a\": 1}'", "{\"a\": 1}", ValueKind::Text},
    {"ENUM('a','b')", "'b'", "b", ValueKind::Text},
    {"INT", "NULL", "", ValueKind::Integer},
};

enum class Database { Sqlite, Postgres, MariaDb };

struct Backend {
  const char* name;
  Database database;       // PostgreSQL and MariaDB: on the test run's server
  const char* odbcPrefix;  // the connection string up to the server or file; "" for the native library
};

std::string PrintName(const ::testing::TestParamInfo<Backend>& info) { return info.param.name; }
void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

const char* const kPgDatabase = "vintrel_value_texts_test";

class ValueTexts : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    const Backend& backend = GetParam();
    if (backend.database == Database::MariaDb) {
      SetUpMariaDb();
      return;
    }
    if (backend.database == Database::Sqlite) {
      std::string create = "CREATE TABLE v(", insert = "INSERT INTO v VALUES (";
      for (std::size_t i = 0; i < std::size(kSqliteValues); ++i) {
        const std::string sep = i ? ", " : "";
        create += sep + "c" + std::to_string(i) + " " + kSqliteValues[i].type;
        insert += sep + kSqliteValues[i].sql;
      }
      test::MakeSqliteDb(file_, create + ");\n" + insert + ");");
      cs_ = *backend.odbcPrefix ? backend.odbcPrefix + file_.string() : test::SqliteConnect(file_);
      sql_ = "select * from v";
      return;
    }
    REQUIRE_OR_SKIP(test::FindPgServer(server_), test::kNoPgServer);
    static const std::string made = test::MakePgDatabase(
        server_, kPgDatabase, std::string("ALTER DATABASE ") + kPgDatabase + " SET TimeZone = 'Asia/Tokyo'");
    ASSERT_EQ(made, "");
    const std::string rest = ";Port=" + server_.port + ";Database=" + kPgDatabase + ";UID=" + server_.user + ";PWD={" +
                             server_.password + "}";
    cs_ = *backend.odbcPrefix ? backend.odbcPrefix + server_.host + rest
                              : "Provider=PostgreSQL;Data Source=" + server_.host + rest;
    sql_ = "select ";
    for (std::size_t i = 0; i < std::size(kPostgresValues); ++i)
      sql_ += (i ? ", " : "") + std::string(kPostgresValues[i].sql) + " as c" + std::to_string(i);
  }

  // Through the mariadb client as root, read as the test's user through the driver.
  void SetUpMariaDb() {
    REQUIRE_OR_SKIP(test::FindMariaDbServer(maria_), test::kNoMariaDbServer);
    std::string create = "DROP TABLE IF EXISTS value_texts_t; CREATE TABLE value_texts_t(",
                insert = "INSERT INTO value_texts_t VALUES (";
    for (std::size_t i = 0; i < std::size(kMariaDbValues); ++i) {
      const std::string sep = i ? ", " : "";
      create += sep + "c" + std::to_string(i) + " " + kMariaDbValues[i].type;
      insert += sep + kMariaDbValues[i].sql;
    }
    ASSERT_EQ(test::MariaDbExec(maria_, create + ") CHARACTER SET utf8mb4; " + insert + "); SELECT 'made'"), "made");
    cs_ = maria_.OdbcString();
    sql_ = "select * from value_texts_t";
  }

  bool Odbc() const { return *GetParam().odbcPrefix != '\0'; }

  std::vector<Value> Values() const {
    switch (GetParam().database) {
      case Database::Sqlite:
        return {std::begin(kSqliteValues), std::end(kSqliteValues)};
      case Database::Postgres:
        return {std::begin(kPostgresValues), std::end(kPostgresValues)};
      case Database::MariaDb:
        break;
    }
    return {std::begin(kMariaDbValues), std::end(kMariaDbValues)};
  }

  test::TempDir dir_;
  std::filesystem::path file_ = dir_ / "values.db";
  test::PgServer server_;
  test::MariaDbServer maria_;
  std::string cs_, sql_;
  Connection connection_;
};

TEST_P(ValueTexts, EveryValueComesWithTheNativeTextAndItsKind) {
  const std::vector<Value> values = Values();
  ResultStore out;
  const Status s = connection_.Open(cs_, sql_, out);
  ASSERT_TRUE(s) << s.message();
  ASSERT_EQ(out.RecordCount(), 1u);
  ASSERT_EQ(out.FieldCount(), values.size());
  for (std::size_t c = 0; c < values.size(); ++c) {
    const Value& v = values[c];
    const std::string expected = Odbc() && v.odbcText ? v.odbcText : v.text;
    EXPECT_EQ(out.Value(0, c), expected) << v.type << " " << v.sql;
    EXPECT_EQ(out.Field(c).kind, v.kind) << v.type << " " << v.sql;
    EXPECT_EQ(out.Field(c).scale, Odbc() && v.odbcScale ? *v.odbcScale : v.scale) << v.type << " " << v.sql;
    EXPECT_EQ(out.IsNull(0, c), std::string_view(v.sql) == "NULL") << v.sql;
  }
  switch (GetParam().database) {
    case Database::Sqlite:
      EXPECT_EQ(out.Field(2).declaredType, Odbc() ? "NUMERIC" : "NUMERIC(10,2)");
      break;
    case Database::Postgres:
      EXPECT_EQ(out.Field(0).declaredType, "bool");
      EXPECT_EQ(out.Field(29).declaredType, "timestamptz");
      break;
    case Database::MariaDb:
      EXPECT_EQ(out.Field(9).declaredType, "decimal");
      EXPECT_EQ(out.Field(25).declaredType, "timestamp");
      // What tells a year from an amount: the grid does not group its digits.
      EXPECT_EQ(out.Field(26).declaredType, "year");
      break;
  }
}

// MariaDB's table holds what the mariadb client prints (--batch writes a line end as "\n" and
// NULL as "NULL"), but for bits and binary values, which it prints as raw bytes.
TEST_P(ValueTexts, MariaDbsTableIsWhatItsClientPrints) {
  if (GetParam().database != Database::MariaDb) SKIP_NOT_APPLICABLE("MariaDB only");
  const std::string line = test::MariaDbExec(maria_, sql_);
  std::vector<std::string> printed(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\t') {
      printed.emplace_back();
    } else if (line[i] == '\\' && i + 1 < line.size()) {
      printed.back() += line[++i] == 'n' ? '\n' : line[i];
    } else {
      printed.back() += line[i];
    }
  }
  ASSERT_EQ(printed.size(), std::size(kMariaDbValues)) << line;
  for (std::size_t c = 0; c < printed.size(); ++c) {
    const Value& v = kMariaDbValues[c];
    if (v.kind == ValueKind::Binary || v.kind == ValueKind::Boolean) continue;
    EXPECT_EQ(printed[c], std::string_view(v.sql) == "NULL" ? "NULL" : v.text) << v.type << " " << v.sql;
  }
}

// An SQLite expression has no declared type: each value has its storage class's kind. The
// native path keeps the kind per value; the driver names the column after the first value.
TEST_P(ValueTexts, AnSqliteExpressionTakesItsKindFromTheValue) {
  if (GetParam().database != Database::Sqlite) SKIP_NOT_APPLICABLE("SQLite only");
  ResultStore out;
  const Status s = connection_.Open(cs_, "select 1 + 1, 0.5 * 3, 'a' || 'b', x'ff', c0 + 0 from v", out);
  ASSERT_TRUE(s) << s.message();
  const std::vector<std::pair<std::string, ValueKind>> cells = {{"2", ValueKind::Integer},
                                                                {"1.5", ValueKind::Float},
                                                                {"ab", ValueKind::Text},
                                                                {"FF", ValueKind::Binary},
                                                                {"9007199254740993", ValueKind::Integer}};
  ASSERT_EQ(out.FieldCount(), cells.size());
  for (std::size_t c = 0; c < cells.size(); ++c) {
    EXPECT_EQ(out.Value(0, c), cells[c].first) << c;
    EXPECT_EQ(out.Kind(0, c), cells[c].second) << c;
    EXPECT_EQ(out.Field(c).kind, Odbc() ? cells[c].second : ValueKind::Dynamic) << c;
  }
}

// Adding a backend that reaches one of these databases is one row here.
INSTANTIATE_TEST_SUITE_P(EveryPair, ValueTexts,
                         ::testing::Values(Backend{"SQLite", Database::Sqlite, ""},
                                           Backend{"OdbcSqlite", Database::Sqlite, "Driver={SQLite3};Database="},
                                           Backend{"PostgreSQL", Database::Postgres, ""},
                                           Backend{"OdbcPsql", Database::Postgres,
                                                   "Driver={PostgreSQL Unicode};Server="},
                                           Backend{"OdbcMariaDb", Database::MariaDb, "Driver={MariaDB Unicode}"}),
                         PrintName);

}  // namespace
}  // namespace vintrel
