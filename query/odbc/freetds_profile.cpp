// SPDX-License-Identifier: GPL-3.0-or-later
// FreeTDS, the free SQL Server driver.
#include "query/odbc/freetds_config.h"
#include "query/odbc/odbc_target.h"
#include "query/odbc/profiles.h"

namespace vintrel {
namespace {

// The options that do not write files or change the session. Left out: DumpFile,
// DumpFileAppend and DebugFlags (a protocol log, written even when no server answers),
// AttachDbFilename (attaches a database file on the server), and the login and query time-outs,
// which Vintrel sets.
const std::vector<AllowedOption> kOptions = {
    {"Server", ""},
    {"Servername", ""},
    {"Address", ""},
    {"Port", ""},
    {"Database", ""},
    {"UID", ""},
    {"PWD", ""},
    {"TDS_Version", ""},
    {"Language", ""},
    {"APP", ""},
    {"WSID", ""},
    {"ClientCharset", ""},
    {"Encryption", ""},
    {"UseNTLMv2", ""},
    {"REALM", ""},
    {"ServerSPN", ""},
    {"Trusted_Connection", ""},
    {"MARS_Connection", ""},
    {"ApplicationIntent", ""},
};

Status Build(OdbcTarget&, AttributeList& list, int) {
  KeepAllowed(list, kOptions);
  // With its default "auto", FreeTDS retries one protocol version after another against a
  // server that does not answer and never keeps the login time-out; every SQL Server since
  // 2005 answers 7.4 with its own version.
  const std::string* server = Last(list, "ServerName");
  if (!Last(list, "TDS_Version") && DsnValue(list, "TDS_Version").empty() &&
      !FreeTdsConfigNamesVersion(server ? *server : DsnValue(list, "Servername")))
    Put(list, "TDS_Version", "7.4");
  return Status::Ok();
}

}  // namespace

const OdbcDriverProfile kFreeTdsProfile{
    .name = "FreeTDS",
    .libraryNames = {"tdsodbc"},
    .package = "SQL Server の ODBC ドライバ（ODBC Driver for SQL Server または FreeTDS の tdsodbc）",
    .sqlServerRank = 1,
    .portApart = true,
    .allowed = kOptions,
    .secrets = {"PWD"},
    .build = Build,
    .refuseClosingBrace = true,
    .dialect = SqlDialect::TSql,
};

}  // namespace vintrel
