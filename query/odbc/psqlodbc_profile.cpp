// SPDX-License-Identifier: GPL-3.0-or-later
// psqlODBC, PostgreSQL's ODBC driver.
#include <langinfo.h>

#include <cstring>

#include "query/odbc/odbc_target.h"
#include "query/odbc/profiles.h"
#include "query/odbc/psqlodbc_log_folder.h"

namespace vintrel {
namespace {

// psqlODBC's options that only change how values, names and types come back, how the protocol
// and the cursor run, and how the server is reached. Left out: ReadOnly and pqopt (set here),
// CX (whose bits include logging and ReadOnly), ConnSettings (SQL run on connecting), CommLog,
// Debug and Logdir (write logs holding the password), AB (extra options), Translation* (loads a
// library), Dtclog and XaOpt.
const std::vector<AllowedOption> kOptions = {
    {"Servername", "Server"},
    {"Port", ""},
    {"Database", ""},
    {"Username", "UID"},
    {"Password", "PWD"},
    {"SSLmode", "CA"},
    {"Protocol", "A1"},
    {"FakeOidIndex", "A2"},
    {"ShowOidColumn", "A3"},
    {"RowVersioning", "A4"},
    {"ShowSystemTables", "A5"},
    {"Fetch", "A7"},
    {"UnknownSizes", "A9"},
    {"MaxVarcharSize", "B0"},
    {"MaxLongVarcharSize", "B1"},
    {"UseDeclareFetch", "B6"},
    {"TextAsLongVarchar", "B7"},
    {"UnknownsAsLongVarchar", "B8"},
    {"BoolsAsChar", "B9"},
    {"Parse", "C0"},
    {"CancelAsFreeStmt", "C1"},
    {"ExtraSysTablePrefixes", "C2"},
    {"UpdatableCursors", "C4"},
    {"LFConversion", "C5"},
    {"TrueIsMinus1", "C6"},
    {"ByteaAsLongVarBinary", "C7"},
    {"UseServerSidePrepare", "C8"},
    {"LowerCaseIdentifier", "C9"},
    {"GssAuthUseGSS", "D0"},
    {"KeepaliveTime", "D1"},
    {"KeepaliveInterval", "D2"},
    {"BI", ""},
    {"UniqueIndex", ""},
    {"Lie", ""},
};

// Rows psqlODBC brings from its cursor at a time: few enough to hold little, many enough that
// the round trips cost little.
constexpr const char* kFetchRows = "10000";

Status Build(OdbcTarget&, AttributeList& list, int) {
  // The driver would log into /tmp, under a name anyone can plant a link at.
  if (Status logFolder = PsqlOdbcLogStatus(); !logFolder) return logFolder;
  // ReadOnly=1 only looks at the statement's first word; the server's own setting
  // also refuses a data-modifying WITH or function. psqlODBC lets a later attribute
  // override an earlier one, under its long name or its short one: only the options
  // allowed above are left. Ours go first, where no cut length can reach them.
  const std::string* given = Last(list, {"pqopt", "D5"});
  std::string pqopt = given ? *given : DsnValue(list, "pqopt");
  if (!pqopt.empty()) pqopt += ' ';
  // Without a cursor the driver holds the whole result beside the store; the string or its
  // DSN may choose otherwise.
  const auto unset = [&](std::string_view name, std::string_view abbreviation) {
    return !Last(list, {name, abbreviation}) && DsnValue(list, name).empty() && DsnValue(list, abbreviation).empty();
  };
  const bool addDeclareFetch = unset("UseDeclareFetch", "B6"), addFetch = unset("Fetch", "A7");
  KeepAllowed(list, kOptions);
  // Debian's odbcinst.ini turns the driver's log on for every connection: off, here.
  list.insert(list.begin(), {{"ReadOnly", "1"},
                             {"pqopt", pqopt + "options='-c default_transaction_read_only=on'"},
                             {"CommLog", "0"},
                             {"Debug", "0"}});
  if (addDeclareFetch) list.push_back({"UseDeclareFetch", "1"});
  if (addFetch) list.push_back({"Fetch", kFetchRows});
  return Status::Ok();
}

// The Unicode driver spends most of a fetch turning texts into UTF-16. It chooses the
// connection's client encoding itself when it connects, from the locale's character set: under
// a UTF-8 locale (C.UTF-8, ja_JP.UTF-8) always UTF8, and its SQL_C_CHAR texts are then UTF-8
// whatever the database's encoding. Under the plain C locale it may choose SQL_ASCII, which
// hands over the database's own bytes (EUC_JP ones, say): there, UTF-16.
OdbcDriverTraits Traits() {
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  return utf8 ? OdbcDriverTraits{OdbcTextUnits::Utf8, false} : OdbcDriverTraits{};
}

// The type name says what the SQL type does not: bool (a character type by default),
// timestamptz, uuid and money (sent as FLOAT, written with its currency sign).
OdbcColumnForm Describe(int sqlType, std::string_view name) {
  if (name == "bool") return OdbcForm(ValueKind::Boolean, OdbcTextFix::PgBoolean);
  if (name == "uuid") return OdbcForm(ValueKind::Text, OdbcTextFix::PgUuid);
  if (name == "money") return OdbcForm(ValueKind::Text, OdbcTextFix::None);
  if (name == "timestamptz") return OdbcForm(ValueKind::TimestampTz, OdbcTextFix::PgTimestampTz);
  if (name == "timestamp" || name == "timestamp without time zone")
    return OdbcForm(ValueKind::Timestamp, OdbcTextFix::PgTimestamp);
  return OdbcForm(KindOfOdbcSqlType(sqlType), OdbcTextFix::None);
}

}  // namespace

const OdbcDriverProfile kPsqlOdbcProfile{
    .name = "psqlODBC",
    .libraryNames = {"psqlodbc"},
    .preferredLibrary = "psqlodbcw",  // the Unicode build, as the calls here are wide
    .windowsNames = {"PostgreSQL Unicode(x64)", "PostgreSQL ANSI(x64)", "PostgreSQL Unicode", "PostgreSQL ANSI"},
    .package = "PostgreSQL の ODBC ドライバ（odbc-postgresql）",
    .allowed = kOptions,
    .ownAttributes = {"ReadOnly", "pqopt", "CommLog", "Debug", "UseDeclareFetch", "Fetch"},
    .secrets = {"Password", "PWD"},
    .build = Build,
    .dialect = SqlDialect::PostgreSql,
    .traits = Traits,
    .describe = Describe,
    .sessionZoneQuery = "SELECT current_setting('TimeZone')",
};

}  // namespace vintrel
