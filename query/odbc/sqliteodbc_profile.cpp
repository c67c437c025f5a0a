// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's SQLite3 ODBC driver.
#include <algorithm>
#include <climits>

#include "query/odbc/odbc_target.h"
#include "query/odbc/profiles.h"
#include "query/sqlite/sqlite_file.h"
#include "query/sqlite/sqlite_type_kind.h"

namespace vintrel {
namespace {

// The options that only change how values and names come back or how long a lock is waited
// for. Left out: LoadExt (loads code), JournalMode and SyncPragma (run a PRAGMA built from the
// value), NoTXN (pretends transactions), TraceFile (writes a file), and the driver's own
// Database and NoCreat, which Vintrel sets.
const std::vector<AllowedOption> kOptions = {{"Timeout", ""},   {"StepAPI", ""}, {"ShortNames", ""}, {"LongNames", ""},
                                             {"NoWCHAR", ""},   {"OEMCP", ""},   {"BigInt", ""},     {"JDConv", ""},
                                             {"FKSupport", ""}, {"PWD", ""}};

// The driver reads the first Database= it finds and knows nothing of {…}: it gets a string made
// here, the database (read-only, never created) first, then only the options above. A DSN is
// named by its driver instead, so that the driver reads none of the DSN's other options
// (LoadExt among them); the options above are taken over from it.
Status Build(OdbcTarget& target, AttributeList& list, int waitSeconds) {
  const auto option = [&](std::string_view name) {
    const std::string* given = Last(list, name);
    return given ? *given : DsnValue(list, name);
  };
  const std::string database = option("Database");
  if (database.empty())
    return Status::Fail("SQLite の ODBC 接続にデータベースファイル（Database=）の指定がありません。");
  if (Status s = CheckSqliteDatabaseFile(SqliteUriFile(database), database); !s) return s;
  target.sqliteUri = SqliteReadOnlyUri(database);
  AttributeList made = {{"Driver", option("Driver")}, {"Database", target.sqliteUri}, {"NoCreat", "1"}};
  for (const AllowedOption& o : kOptions)
    if (std::string value = option(o.name); !value.empty()) made.push_back({std::string(o.name), std::move(value)});
  // The driver waits for a lock up to Timeout= milliseconds (100 seconds unless told): never
  // longer than the connection time-out.
  if (waitSeconds > 0) {
    const long long limit = std::min<long long>(static_cast<long long>(waitSeconds) * 1000, INT_MAX);
    const std::optional<int> given = WholeNumber(option("Timeout"));
    const long long wait = given ? std::min<long long>(*given, limit) : limit;
    std::erase_if(made, [](const ConnectionAttribute& a) { return SameName(a.name, "Timeout"); });
    made.insert(made.begin() + 3, {"Timeout", std::to_string(wait)});
  }
  for (const ConnectionAttribute& a : made) {
    if (a.value.find_first_of(";{}") != std::string::npos)
      return Status::Fail(StatusKind::BadConnectionString,
                          "SQLite の ODBC ドライバには ; { } を含む値を渡せません（" + a.name + "= の値）。");
  }
  list = std::move(made);
  return Status::Ok();
}

// The driver names an expression's column by its first value's storage class; a column's type
// name is its declaration, read by SQLite's rules as the native path reads it.
OdbcColumnForm Describe(int sqlType, std::string_view typeName) {
  const ValueKind declared = SqliteDeclaredKind(typeName);
  return OdbcForm(declared == ValueKind::Dynamic ? KindOfOdbcSqlType(sqlType) : declared, OdbcTextFix::None);
}

}  // namespace

const OdbcDriverProfile kSqliteOdbcProfile{
    .name = "SQLite3 ODBC",
    .libraryNames = {"sqlite3odbc"},
    .windowsNames = {"SQLite3 ODBC Driver"},
    .package = "SQLite3 の ODBC ドライバ（libsqliteodbc）",
    .allowed = kOptions,
    .ownAttributes = {"Database", "NoCreat"},
    .secrets = {"PWD"},
    .build = Build,
    .rawValues = true,
    // The driver gives no columns and no rows for a statement that begins with VALUES.
    .resultAlwaysHasColumns = true,
    .describe = Describe,
};

}  // namespace vintrel
