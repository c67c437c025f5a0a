// SPDX-License-Identifier: GPL-3.0-or-later
// The sort orders per kind, checked against the databases' own ORDER BY ... NULLS FIRST, ties
// in fetch order.
#include "browse/sort_order.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "query/connection.h"
#include "tests/query/pg_test_db.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

// Opens a connection of its own for each query, closed again on return, so the store handed back
// is read after its connection is gone. A failed query is an EXPECT, not an ASSERT: the test fails
// with the database's message and the SQL, then carries on with whatever the store holds.
ResultStore Fetch(const std::string& connect, const std::string& sql) {
  Connection connection;
  ResultStore out;
  const Status s = connection.Open(connect, sql, out);
  EXPECT_TRUE(s) << s.message() << "\n" << sql;
  return out;
}

// The ids, first column of `store`, in the order shown.
std::vector<std::string> Ids(const ResultStore& store) {
  std::vector<std::string> ids;
  for (std::size_t r = 0; r < store.RecordCount(); ++r) ids.emplace_back(store.Value(r, 0));
  return ids;
}

// Sorts the table (fetched by id, fields id then `columns`) by each column both ways and
// compares with the order the database gives for `orderBy` (its column's expression).
void ExpectDatabaseOrder(const std::string& connect, const std::string& table,
                         const std::vector<std::pair<std::string, std::string>>& columns) {
  // The id goes first because Ids reads field 0; columns[c] is therefore field c + 1 of the
  // fetched store.
  std::string fields = "id";
  for (const auto& [name, expression] : columns) fields += ", " + name;
  // Fetching by id makes fetch order and id order the same, which lets the ", id" in the expected
  // query stand for ties in fetch order.
  ResultStore fetched = Fetch(connect, "SELECT " + fields + " FROM " + table + " ORDER BY id");
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const auto& [name, expression] = columns[c];
    for (const SortDirection direction : {SortDirection::Ascending, SortDirection::Descending}) {
      const bool up = direction == SortDirection::Ascending;
      // Numbered afresh from every fetched record for each pass, so no sort starts from the
      // arrangement that the pass before left shown.
      std::vector<std::uint32_t> records(fetched.FetchedCount());
      std::iota(records.begin(), records.end(), 0u);
      SortRecords(fetched, c + 1, direction, records);
      fetched.ShowRecords(records);
      // Descending mirrors the place of the NULLs but not the ties, which stay by rising id.
      // Column n of the SQLite table gives 3,8,7,2,9,10,11,1,6,5,4 ascending and
      // 4,5,1,6,9,10,11,2,7,3,8 descending.
      const std::string order = expression + (up ? " ASC NULLS FIRST" : " DESC NULLS LAST");
      const ResultStore expected = Fetch(connect, "SELECT id FROM " + table + " ORDER BY " + order + ", id");
      EXPECT_EQ(Ids(fetched), Ids(expected)) << name << (up ? " ascending" : " descending");
    }
  }
}

// Rows 4 and 5 hold 2^53 + 1 and 2^53 in n, equal once turned into doubles, so integers must be
// compared exactly. Rows 9 to 11 share their first 15 or 16 letters, so a comparison of a short
// prefix cannot settle them. Column x has no declared type and mixes classes, which SQLite ranks
// NULL, numbers, text, blobs: ascending 3,6,5,1,8,11,9,10,2,4,7.
TEST(SortOrder, FollowsSqlitesOrderForEveryKindOfColumn) {
  test::TempDir dir;
  test::MakeSqliteDb(dir / "sort.db", R"(
    CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, r REAL, d DECIMAL(12,2), s TEXT, day DATE, x);
    INSERT INTO t VALUES
      (1, 10, 2.5, '12.50', 'b', '2024-01-05', 3),
      (2, -3, -0.5, '-1.25', 'B', '2023-12-31', 'text'),
      (3, NULL, NULL, NULL, NULL, NULL, NULL),
      (4, 9007199254740993, 1e300, '0.10', '山田', '2024-01-05', x'00FF'),
      (5, 9007199254740992, -1e-300, '0.1', 'ｶﾅ', '1999-02-01', 2.5),
      (6, 10, 2.5, '-0', '', '2024-01-04', -7),
      (7, -10, 0, '100', 'a b', NULL, x'0A'),
      (8, NULL, 2.5, '-1.3', 'aa', '2024-11-30', 'Text'),
      (9, 1, 1, '1', 'abcdefghijklmnopqrsz', '2024-01-05', 'abcdefghijklmnop'),
      (10, 1, 1, '1', 'abcdefghijklmnopqrsa', '2024-01-05', 'abcdefghijklmnopq'),
      (11, 1, 1, '1', 'abcdefghijklmnop', '2024-01-05', 'abcdefghijklmno');
  )");
  ExpectDatabaseOrder(test::SqliteConnect(dir / "sort.db"), "t",
                      {{"n", "n"}, {"r", "r"}, {"d", "d"}, {"s", "s"}, {"day", "day"}, {"x", "x"}});
}

// In tz, rows 1, 2 and 6 are one instant written with two offsets, so they tie and the ascending
// order is 3,4,1,2,6,5. In f, PostgreSQL ranks NaN above Infinity.
TEST(SortOrder, FollowsPostgresOrderForExactNumbersDatesAndTimes) {
  test::PgServer server;
  REQUIRE_OR_SKIP(test::FindPgServer(server), test::kNoPgServer);
  const char* const database = "vintrel_sort_test";
  ASSERT_EQ(test::MakePgDatabase(server, database, R"(
    CREATE TABLE t(id int, num numeric(30,2), free numeric, f float8, day date, at timestamp, tz timestamptz, s text);
    INSERT INTO t VALUES
      (1, 12345678901234567.02, 1.5, 'NaN', '2024-01-05', '2024-01-05 10:00:00', '2024-01-05 10:00:00+09', 'b'),
      (2, 12345678901234567.01, 1.50, 'Infinity', 'infinity', '2024-01-05 09:59:59.5', '2024-01-05 01:00:00+00', 'B'),
      (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
      (4, -0.01, -1e-20, '-Infinity', '-infinity', '2024-01-05 10:00:00.25', '2024-01-05 00:59:59.5+00', '山田'),
      (5, -12345678901234567.01, 0, 0, '2023-12-31', '1999-01-01 00:00:00', '2024-01-05 10:00:01+09', 'ｶﾅ'),
      (6, 0, -0.5, -2.5, '2024-01-05', '2024-01-05 10:00:00', '2024-01-05 01:00:00+00', '');
  )"),
            "");
  const std::string connect = "Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                              ";Database=" + database + ";UID=" + server.user + ";PWD={" + server.password + "}";
  // Only s needs an expression unlike its name: the "C" collation compares bytes, whatever locale
  // the database was created with.
  ExpectDatabaseOrder(connect, "t",
                      {{"num", "num"},
                       {"free", "free"},
                       {"f", "f"},
                       {"day", "day"},
                       {"at", "at"},
                       {"tz", "tz"},
                       {"s", "s COLLATE \"C\""}});
}

// The result must be exactly -1, 0 or 1, not just of the right sign. The 17-digit pairs differ
// only in the hundredths, where neighbouring doubles are 2 apart, so converting them would make
// them equal. A text that is no number, as "abc" against "1", gives 0.
TEST(SortOrder, DecimalTextsCompareExactly) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"1.50", "1.5", 0},
      {"-0", "0.00", 0},
      {"0.1", "0.10", 0},
      {"2", "10", -1},
      {"-2", "-10", 1},
      {"-0.5", "0.5", -1},
      {"0.51", "0.5", 1},
      {"007", "7", 0},
      {"12345678901234567.01", "12345678901234567.02", -1},
      {"-12345678901234567.01", "-12345678901234567.02", 1},
      {"+3", "3", 0},
      {"abc", "1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareDecimalTexts(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace vintrel
