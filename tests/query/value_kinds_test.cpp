// SPDX-License-Identifier: GPL-3.0-or-later
// How declared types become kinds, and how a driver's text becomes the native one, without a
// database: the cases a type table through real servers does not reach.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "query/odbc/odbc_value_text.h"
#include "query/odbc/profiles.h"
#include "query/postgres/postgres_types.h"
#include "query/sqlite/sqlite_type_kind.h"

namespace vintrel {
namespace {

// Feeds tables of declared types, type codes and driver texts to the conversion functions and
// compares the results with fixed expectations, so no server or file is needed. The first three
// tests check how a kind is chosen: from an SQLite declaration, from a PostgreSQL type OID, or
// from an ODBC driver profile with its SQL type and type name. The last two go through StoreText,
// where the column form built for the kind also steers the rewriting of the text. The tests share
// no state, and a failed row does not stop the rows after it.
TEST(SqliteDeclaredKind, NamesAndAffinity) {
  // Case does not matter, and a blank declaration gives Dynamic. The expectations are finer than
  // SQLite's own affinity: DATE, BOOLEAN, STRING and JSON would all have NUMERIC affinity there,
  // yet here they get kinds of their own or Text. A length does not change the kind either, so
  // TINYINT(1) stays Integer.
  const std::pair<const char*, ValueKind> cases[] = {
      {"", ValueKind::Dynamic},
      {"  ", ValueKind::Dynamic},
      {"INTEGER", ValueKind::Integer},
      {"unsigned big int", ValueKind::Integer},
      {"TINYINT(1)", ValueKind::Integer},
      {"BOOLEAN", ValueKind::Boolean},
      {"bool", ValueKind::Boolean},
      {"DATE", ValueKind::Date},
      {"date", ValueKind::Date},
      {"DATETIME", ValueKind::Timestamp},
      {"TIMESTAMP(6)", ValueKind::Timestamp},
      {"timestamp without time zone", ValueKind::Timestamp},
      {"TIMESTAMP WITH TIME ZONE", ValueKind::TimestampTz},
      {"timestamptz", ValueKind::TimestampTz},
      {"TIME", ValueKind::Time},
      {"TIME WITH TIME ZONE", ValueKind::Text},
      {"VARCHAR(20)", ValueKind::Text},
      {"NCHAR(4)", ValueKind::Text},
      {"CLOB", ValueKind::Text},
      {"BLOB", ValueKind::Binary},
      {"REAL", ValueKind::Float},
      {"FLOAT", ValueKind::Float},
      {"DOUBLE PRECISION", ValueKind::Float},
      {"NUMERIC", ValueKind::Decimal},
      {"DECIMAL(10,5)", ValueKind::Decimal},
      {"STRING", ValueKind::Text},
      {"JSON", ValueKind::Text},
      // SQLite's own order: INT before CHAR, so this one holds integers.
      {"CHARINT", ValueKind::Integer},
  };
  for (const auto& [declared, kind] : cases) EXPECT_EQ(SqliteDeclaredKind(declared), kind) << declared;
}

// The OID alone decides both the kind and the name. A time with a zone is Text while a plain time
// is Time, and an OID that is not recognised, 424242 here, falls back to Text with an empty name.
TEST(PostgresTypeOf, KindsAndNames) {
  struct Case {
    unsigned oid;
    ValueKind kind;
    const char* name;
  };
  const Case cases[] = {
      {16, ValueKind::Boolean, "bool"},          {20, ValueKind::Integer, "int8"},
      {26, ValueKind::Integer, "oid"},           {1700, ValueKind::Decimal, "numeric"},
      {700, ValueKind::Float, "float4"},         {1082, ValueKind::Date, "date"},
      {1083, ValueKind::Time, "time"},           {1266, ValueKind::Text, "timetz"},
      {1114, ValueKind::Timestamp, "timestamp"}, {1184, ValueKind::TimestampTz, "timestamptz"},
      {17, ValueKind::Binary, "bytea"},          {790, ValueKind::Text, "money"},
      {2950, ValueKind::Text, "uuid"},           {424242, ValueKind::Text, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PostgresTypeOf(c.oid).kind, c.kind) << c.oid;
    // The expected name is a plain char pointer, so this compares contents only as long as the
    // other side is a string class; two pointers would be compared by address.
    EXPECT_EQ(PostgresTypeOf(c.oid).name, c.name) << c.oid;
  }
}

// The same SQL type can give different kinds: SQL_VARCHAR is Boolean for psqlODBC's "bool",
// Decimal for SQLite's "decimal" and Text for its "json".
TEST(DescribeOdbcColumn, SqlTypesAndTheDriversTypeNames) {
  struct Case {
    // Not owned: the profile must outlive the table.
    const OdbcDriverProfile* driver;
    int sqlType;
    const char* name;
    ValueKind kind;
  };
  // An empty type name leaves only the SQL type to go by, as in the last row, where SQL_INTEGER
  // still gives Integer.
  const Case cases[] = {
      {&UnknownOdbcProfile(), SQL_BIT, "bit", ValueKind::Boolean},
      {&UnknownOdbcProfile(), SQL_TINYINT, "tinyint", ValueKind::Integer},
      {&UnknownOdbcProfile(), SQL_BIGINT, "bigint", ValueKind::Integer},
      {&UnknownOdbcProfile(), SQL_DECIMAL, "decimal", ValueKind::Decimal},
      {&UnknownOdbcProfile(), SQL_NUMERIC, "numeric", ValueKind::Decimal},
      {&UnknownOdbcProfile(), SQL_DOUBLE, "double", ValueKind::Float},
      {&UnknownOdbcProfile(), SQL_REAL, "real", ValueKind::Float},
      {&UnknownOdbcProfile(), SQL_TYPE_DATE, "date", ValueKind::Date},
      {&UnknownOdbcProfile(), SQL_TYPE_TIME, "time", ValueKind::Time},
      {&UnknownOdbcProfile(), SQL_TYPE_TIMESTAMP, "datetime2", ValueKind::Timestamp},
      {&kMsSqlServerProfile, -155, "datetimeoffset", ValueKind::TimestampTz},
      {&kMsSqlServerProfile, -154, "time", ValueKind::Time},
      {&UnknownOdbcProfile(), SQL_VARBINARY, "varbinary", ValueKind::Binary},
      {&UnknownOdbcProfile(), SQL_GUID, "uniqueidentifier", ValueKind::Text},
      {&UnknownOdbcProfile(), SQL_WVARCHAR, "nvarchar", ValueKind::Text},
      // psqlODBC: booleans are characters by default; money comes as FLOAT with its sign.
      {&kPsqlOdbcProfile, SQL_VARCHAR, "bool", ValueKind::Boolean},
      {&kPsqlOdbcProfile, SQL_BIT, "bool", ValueKind::Boolean},
      {&kPsqlOdbcProfile, SQL_FLOAT, "money", ValueKind::Text},
      {&kPsqlOdbcProfile, SQL_TYPE_TIMESTAMP, "timestamptz", ValueKind::TimestampTz},
      {&kPsqlOdbcProfile, SQL_TYPE_TIMESTAMP, "timestamp without time zone", ValueKind::Timestamp},
      {&kPsqlOdbcProfile, SQL_GUID, "uuid", ValueKind::Text},
      // SQLite3 ODBC: the declaration decides, as on the native path.
      {&kSqliteOdbcProfile, SQL_DOUBLE, "numeric", ValueKind::Decimal},
      {&kSqliteOdbcProfile, SQL_VARCHAR, "decimal", ValueKind::Decimal},
      {&kSqliteOdbcProfile, SQL_BIT, "boolean", ValueKind::Boolean},
      {&kSqliteOdbcProfile, SQL_VARCHAR, "json", ValueKind::Text},
      {&kSqliteOdbcProfile, SQL_INTEGER, "", ValueKind::Integer},
  };
  // Both name and SQL type are printed, because "bool" occurs with two SQL types.
  for (const Case& c : cases)
    EXPECT_EQ(DescribeOdbcColumn(*c.driver, c.sqlType, c.name).kind, c.kind) << c.name << " " << c.sqlType;
}

// Takes a text down the path of a fetched column: describe, set the zone if asked for, convert.
// `text` is a copy that is changed in place and returned; `driver` must not be null.
std::string StoreText(const OdbcDriverProfile* driver, int sqlType, const char* name, std::string text,
                      const char* zone = "") {
  OdbcColumnForm form = DescribeOdbcColumn(*driver, sqlType, name);
  // Has to come before the conversion, which gets the zone only through the form. For columns that
  // need none, `zone` is ignored.
  if (NeedsSessionZone(form)) SetSessionZone(form, zone);
  ToStoreText(form, text);
  return text;
}

TEST(ToStoreText, PsqlOdbcTextsBecomeLibpqs) {
  const auto* pg = &kPsqlOdbcProfile;
  EXPECT_EQ(StoreText(pg, SQL_VARCHAR, "bool", "1"), "t");
  EXPECT_EQ(StoreText(pg, SQL_VARCHAR, "bool", "-1"), "t");  // TrueIsMinus1
  EXPECT_EQ(StoreText(pg, SQL_BIT, "bool", "0"), "f");
  // Upper-case digits become lower case for a uuid; the varchar further down keeps its capitals.
  EXPECT_EQ(StoreText(pg, SQL_GUID, "uuid", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11"),
            "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11");
  // This exact text stands for minus infinity, while an ordinary timestamp passes unchanged.
  EXPECT_EQ(StoreText(pg, SQL_TYPE_TIMESTAMP, "timestamp", "9999-01-01 00:00:00 BC"), "-infinity");
  EXPECT_EQ(StoreText(pg, SQL_TYPE_TIMESTAMP, "timestamp", "2024-01-02 03:04:05"), "2024-01-02 03:04:05");
  // Texts of other types are left alone, whatever they look like.
  EXPECT_EQ(StoreText(pg, SQL_VARCHAR, "text", "1"), "1");
  EXPECT_EQ(StoreText(pg, SQL_WVARCHAR, "varchar", "A0EEBC99"), "A0EEBC99");
  // The same "1" that becomes "t" for psqlODBC stays as it is under the SQLite profile.
  EXPECT_EQ(StoreText(&kSqliteOdbcProfile, SQL_BIT, "boolean", "1"), "1");
}

// The offset goes after the time but before a BC suffix. Etc/GMT names carry the opposite sign of
// the offset they mean, so Etc/GMT-9 gives +09 and Etc/GMT+5 gives -05. The date counts too:
// Asia/Tokyo gets +09 in 2024 but nothing in July 1950. Text that is no timestamp comes back
// unchanged.
TEST(ToStoreText, TimestampTzGetsTheSessionZonesOffsetWhereItHasOne) {
  struct Case {
    const char* zone;
    const char* driverText;
    const char* storeText;
  };
  const Case cases[] = {
      {"UTC", "2024-01-01 18:04:05.123456", "2024-01-01 18:04:05.123456+00"},
      {"Etc/UTC", "1900-01-01 00:00:00", "1900-01-01 00:00:00+00"},
      {"gmt", "0044-03-15 01:02:03 BC", "0044-03-15 01:02:03+00 BC"},
      {"Etc/GMT-9", "2024-01-02 03:04:05", "2024-01-02 03:04:05+09"},
      {"Etc/GMT+5", "2024-01-02 03:04:05", "2024-01-02 03:04:05-05"},
      {"Etc/GMT+12", "2024-01-02 03:04:05", "2024-01-02 03:04:05-12"},
      {"Asia/Tokyo", "2024-01-02 03:04:05.5", "2024-01-02 03:04:05.5+09"},
      {"Japan", "1952-01-01 00:00:00", "1952-01-01 00:00:00+09"},
      // Summer time, or a zone whose rules are not known here: no offset rather than a wrong one.
      {"Asia/Tokyo", "1950-07-01 12:00:00", "1950-07-01 12:00:00"},
      {"Asia/Tokyo", "0044-03-15 01:02:03 BC", "0044-03-15 01:02:03 BC"},
      {"Europe/Berlin", "2024-07-01 12:00:00", "2024-07-01 12:00:00"},
      {"Etc/GMT+99", "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
      {"", "2024-01-02 03:04:05", "2024-01-02 03:04:05"},
      {"UTC", "9999-01-01 00:00:00 BC", "-infinity"},
      {"UTC", "garbage", "garbage"},
  };
  // The type name matters here: with "timestamp" under the same SQL type the kind would be
  // Timestamp, not TimestampTz.
  for (const Case& c : cases)
    EXPECT_EQ(StoreText(&kPsqlOdbcProfile, SQL_TYPE_TIMESTAMP, "timestamptz", c.driverText, c.zone), c.storeText)
        << c.zone << " " << c.driverText;
}

}  // namespace
}  // namespace vintrel
