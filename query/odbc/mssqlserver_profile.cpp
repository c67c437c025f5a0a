// SPDX-License-Identifier: GPL-3.0-or-later
// Microsoft's ODBC Driver for SQL Server, and the names SQL Server's drivers have on Windows.
#include "query/odbc/profiles.h"

namespace vintrel {
namespace {

// The options that do not write files or change the session. Left out: QueryLog_On,
// QueryLogFile, QueryLogTime, StatsLog_On, StatsLogFile (write files), AttachDBFileName, SaveFile.
const std::vector<AllowedOption> kOptions = {
    {"Server", "Address"},
    {"Addr", ""},
    {"Database", ""},
    {"UID", ""},
    {"PWD", ""},
    {"Trusted_Connection", ""},
    {"APP", ""},
    {"WSID", ""},
    {"Encrypt", ""},
    {"TrustServerCertificate", ""},
    {"HostNameInCertificate", ""},
    {"MultiSubnetFailover", ""},
    {"ApplicationIntent", ""},
    {"Language", ""},
    {"Authentication", ""},
    {"KeystoreAuthentication", ""},
    {"KeystorePrincipalId", ""},
    {"KeystoreSecret", ""},
    {"ColumnEncryption", ""},
    {"ConnectRetryCount", ""},
    {"ConnectRetryInterval", ""},
    {"Failover_Partner", ""},
    {"MARS_Connection", ""},
    {"ServerSPN", ""},
    {"Regional", ""},
    {"AnsiNPW", ""},
    {"QuotedId", ""},
    {"AutoTranslate", ""},
    {"LongAsMax", ""},
    {"TransparentNetworkIPResolution", ""},
    {"ClientCertificate", ""},
    {"ClientKey", ""},
};

}  // namespace

// A SQL Server driver named as on Windows takes the attributes a SQL Server OLE DB provider
// does (Server=host,port or host\instance) and goes to the best installed SQL Server driver.
const OdbcDriverProfile kMsSqlServerProfile{
    .name = "ODBC Driver for SQL Server",
    .libraryNames = {"msodbcsql"},
    .windowsNames = {"SQL Server", "SQL Server Native Client #", "SQL Native Client", "ODBC Driver # for SQL Server"},
    .package = "SQL Server の ODBC ドライバ（ODBC Driver for SQL Server または FreeTDS の tdsodbc）",
    .sqlServerRank = 2,
    .allowed = kOptions,
    .secrets = {"PWD", "KeystoreSecret"},
    .dialect = SqlDialect::TSql,
};

}  // namespace vintrel
