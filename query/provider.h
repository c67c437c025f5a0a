#pragma once
// Which client library runs a connection string, chosen by its Provider attribute.
#include <string>

#include "base/status.h"
#include "query/connection_string.h"

namespace vintrel {

enum class Provider {
  SQLite,      // libsqlite3
  PostgreSQL,  // libpq
  Odbc,        // unixODBC, the string passed on to the driver
  SqlServer,   // an installed SQL Server ODBC driver, the OLE DB attributes mapped to it
};

// The provider that runs `cs`: by its Provider attribute (case and a version suffix such as
// ".1" ignored), or ODBC when there is none but a DSN or Driver attribute.
Status ChooseProvider(const ConnectionString& cs, Provider& out);

// The providers this system runs, for error texts.
std::string SupportedProviders();

}  // namespace vintrel
