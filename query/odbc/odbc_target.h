// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an ODBC connection is opened with: the ADO connection string turned into the
// driver's, with the driver's own read-only options added.
#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "query/connection_string.h"
#include "query/odbc/driver_library.h"
#include "query/odbc/driver_profile.h"
#include "query/statement_scan.h"

namespace vintrel {

struct OdbcTarget {
  std::string connectString;                                 // for SQLDriverConnect
  const OdbcDriverProfile* profile = &UnknownOdbcProfile();  // the driver's family
  int loginSeconds = -1;                                     // the string's own Connect Timeout; -1 = none given
  SqlDialect dialect = SqlDialect::Plain;
  std::string sqliteUri;       // SQLite drivers: the database, read-only, for checking statements
  std::string beginStatement;  // run before each statement, in the same transaction
};

// The longest driver string, in UTF-16 units, that SQLDriverConnectW can be given.
inline constexpr std::size_t kMaxOdbcConnectUnits = 32767;

// MSDASQL strings (or a DSN=/Driver= string without a provider) go to the driver they name,
// with ADO's names (Data Source, User ID, Password, Initial Catalog, Extended Properties)
// turned into ODBC's. A driver that is not installed under its name but is known from Windows
// (query/odbc/windows_names.h) is replaced by the installed driver of its family. `sqlServer`:
// a SQL Server OLE DB provider's string, mapped to an installed SQL Server ODBC driver. The
// driver's family (query/odbc/) then builds and cleans the string. Refused (BadConnectionString) when the driver's
// string would be longer than kMaxOdbcConnectUnits. `waitSeconds`: the longest a driver may wait for a lock (the
// connection time-out, 0 = no limit); the SQLite3 driver's own Timeout= may shorten it, never lengthen it.
Status MakeOdbcTarget(const ConnectionString& cs, bool sqlServer, OdbcTarget& out, int waitSeconds = 180);

// What runs once the connection is open, before any statement: the session's read-only mode
// and the server's own limit on a statement's time (`commandSeconds`, 0 = none), for the
// drivers that ignore the query time-out.
std::vector<std::string> SessionStatements(const OdbcTarget& target, int commandSeconds);

// The login time-out to give the driver: the string's own Connect Timeout may shorten the
// chosen connection time-out but never lengthen it, 0 ("no limit") included; with no limit
// chosen, the string's stands.
int LoginSeconds(const OdbcTarget& target, int connectionSeconds);

// `value` written so that an ODBC driver reads it back unchanged.
std::string OdbcValue(const std::string& value);

}  // namespace vintrel
