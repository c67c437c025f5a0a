// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What this program knows about one family of ODBC drivers, as one row that the generic ODBC
// code reads: how its library is recognised, the names catalogues written on Windows give it,
// how its connection string is built and cleaned, what runs when a session opens, how its SQL
// is read, how its rows are fetched and how its texts become the native clients'.
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/odbc/attribute_list.h"
#include "query/odbc/odbc_fetch_plan.h"
#include "query/odbc/odbc_value_text.h"
#include "query/statement_scan.h"

namespace vintrel {

struct OdbcTarget;

struct OdbcDriverProfile {
  std::string_view name{};
  // Recognition: parts of the driver library's file name (lower case); the first installed
  // driver whose library holds `preferredLibrary` is chosen before the family's others.
  std::vector<std::string_view> libraryNames{};
  std::string_view preferredLibrary{};
  // Driver names from Windows that stand for this family ('#' for a version number, case
  // ignored), and the Debian package named when no driver of the family is installed.
  std::vector<std::string_view> windowsNames{};
  std::string_view package{};
  // Drivers that serve a SQL Server OLE DB provider's string: the highest rank installed wins.
  int sqlServerRank = 0;
  bool portApart = false;  // Server=host,port is given as Server=host;Port=port

  // The string: `build` turns the ADO-mapped attributes into what the driver gets, keeping only
  // `allowed` (when not empty) and adding `ownAttributes` of its own; without `build`, the
  // attributes in `allowed` (and the driver or DSN) are kept and nothing is added. `secrets`
  // name the attributes that carry a password or key.
  std::vector<AllowedOption> allowed{};
  std::vector<std::string_view> ownAttributes{};
  std::vector<std::string_view> secrets{};
  Status (*build)(OdbcTarget& target, AttributeList& list, int waitSeconds) = nullptr;
  bool rawValues = false;           // values go without {…}, which the driver would keep
  bool refuseClosingBrace = false;  // the driver ends a {…} value at its first '}'

  // The session: statements run once connected (given the command time-out), and one run
  // before each statement in its transaction.
  std::vector<std::string> (*sessionStatements)(int commandSeconds) = nullptr;
  std::string_view beginStatement{};
  SqlDialect dialect = SqlDialect::Plain;

  // Fetching: how texts come (UTF-16 when null), whether SQL_GD_BLOCK may be believed, and
  // whether a forward-only cursor must be asked for.
  OdbcDriverTraits (*traits)() = nullptr;
  bool blockGetDataBroken = false;
  bool forwardOnlyCursor = false;
  // Every statement the dialect lets run gives a result with columns: one that gives none was
  // lost by the driver, and is not reported as an empty result.
  bool resultAlwaysHasColumns = false;

  // Values: a column's kind and text fix from its description (by the SQL type when null), and
  // the query that gives the session's time zone for the fixes that need it.
  OdbcColumnForm (*describe)(int sqlType, std::string_view typeName) = nullptr;
  std::string_view sessionZoneQuery{};
};

// Every known family, those registered at run time included, in the order their Windows
// names are listed; the profile for drivers of no known family is not among them.
const std::vector<const OdbcDriverProfile*>& OdbcDriverProfiles();

// Adds a family (for a driver this program does not ship a profile for); `profile` must
// outlive every use of the table.
void RegisterOdbcDriverProfile(const OdbcDriverProfile& profile);

// For drivers of no known family: only attributes that write files or traces are refused.
const OdbcDriverProfile& UnknownOdbcProfile();

// The family of the driver library `library` (a path), or UnknownOdbcProfile().
const OdbcDriverProfile& ProfileOfLibrary(const std::string& library);

}  // namespace vintrel
