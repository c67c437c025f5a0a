// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The driver families this program ships a profile for, one file each.
#include "query/odbc/driver_profile.h"

namespace vintrel {

extern const OdbcDriverProfile kMariaDbProfile;      // MariaDB Connector/ODBC (odbc-mariadb)
extern const OdbcDriverProfile kMsSqlServerProfile;  // Microsoft's ODBC Driver for SQL Server
extern const OdbcDriverProfile kFreeTdsProfile;      // FreeTDS (tdsodbc)
extern const OdbcDriverProfile kPsqlOdbcProfile;     // psqlODBC (odbc-postgresql)
extern const OdbcDriverProfile kSqliteOdbcProfile;   // SQLite3 ODBC (libsqliteodbc)

}  // namespace vintrel
