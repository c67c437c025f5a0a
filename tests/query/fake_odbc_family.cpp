// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/query/fake_odbc_family.h"

#include <cstdlib>
#include <filesystem>

#include "query/odbc/driver_library.h"
#include "query/odbc/odbc_target.h"
#include "query/sqlite/sqlite_file.h"
#include "tests/test_util.h"

namespace vintrel::test {
namespace {

// The database, opened read-only and never created; SQLite checks each statement beside it.
Status Build(OdbcTarget& target, AttributeList& list, int) {
  const std::string* database = Last(list, "Database");
  if (!database) return Status::Fail("Database= がありません。");
  if (Status s = CheckSqliteDatabaseFile(SqliteUriFile(*database), *database); !s) return s;
  target.sqliteUri = SqliteReadOnlyUri(*database);
  list = {{"Driver", *Last(list, "Driver")}, {"Database", target.sqliteUri}, {"NoCreat", "1"}};
  return Status::Ok();
}

// unixODBC reads ODBCSYSINI once, on its first call: this runs before main.
std::string Install() {
  static const TempDir dir;
  const char* systemFolder = std::getenv("ODBCSYSINI");
  const std::filesystem::path installed =
      std::filesystem::path(systemFolder && *systemFolder ? systemFolder : "/etc") / "odbcinst.ini";
  const std::filesystem::path library = dir / "libvintrelfakeodbc.so";
  WriteAll(dir / "odbcinst.ini", ReadAll(installed) + "\n[" + kFakeOdbcDriver + "]\nDriver=" + library.string() + "\n");
  ::setenv("ODBCSYSINI", dir.path().c_str(), 1);
  ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
  const std::string sqliteLibrary = DriverLibrary("SQLite3");
  if (!std::filesystem::is_regular_file(sqliteLibrary)) return "no SQLite3 ODBC driver (libsqliteodbc) installed";
  // A copy, not a link: the driver manager's path is followed to the file it names.
  std::error_code ec;
  std::filesystem::copy_file(sqliteLibrary, library, ec);
  if (ec) return "cannot copy " + sqliteLibrary + ": " + ec.message();
  RegisterOdbcDriverProfile(FakeOdbcProfile());
  return "";
}

const std::string kInstalled = Install();

}  // namespace

const OdbcDriverProfile& FakeOdbcProfile() {
  static const OdbcDriverProfile profile{
      .name = "Vintrel fake family",
      .libraryNames = {"libvintrelfakeodbc"},
      .allowed = {},
      .ownAttributes = {"Database", "NoCreat"},
      .build = Build,
      .rawValues = true,
  };
  return profile;
}

std::string InstallFakeOdbcFamily() { return kInstalled; }

}  // namespace vintrel::test
