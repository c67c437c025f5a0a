#include "query/odbc_target.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "query/freetds_config.h"
#include "query/sqlite_file.h"
#include "base/utf_text.h"
#include "query/windows_drivers.h"

namespace vintrel {
namespace {

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

bool Is(const ConnectionAttribute& a, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return SameName(a.name, n); });
}

std::string Profile(const std::string& section, std::string_view key, const char* file) {
  if (section.empty()) return section;  // an empty section name would read the first section
  char buffer[1024] = {};
  const int n = SQLGetPrivateProfileString(section.c_str(), std::string(key).c_str(), "", buffer, sizeof buffer, file);
  return n > 0 ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
}

// Where the driver manager finds a library named without a folder (Debian registers its
// drivers so): the loader's search path, the driver manager's module folder beside its own
// library, then the system's library folders.
std::vector<std::filesystem::path> DriverSearchFolders() {
  std::vector<std::filesystem::path> folders;
  for (const char* variable : {"LTDL_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
    const char* value = std::getenv(variable);
    for (std::string_view rest = value ? value : ""; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      if (const std::string_view folder = rest.substr(0, colon); !folder.empty()) folders.emplace_back(folder);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  Dl_info info{};
  std::error_code ec;
  if (dladdr(reinterpret_cast<void*>(&SQLDriverConnectW), &info) != 0 && info.dli_fname) {
    const std::filesystem::path own = std::filesystem::canonical(info.dli_fname, ec).parent_path();
    if (!ec) {
      folders.push_back(own / "odbc");
      folders.push_back(own);
    }
  }
  for (const char* folder : {"/usr/local/lib", "/usr/lib", "/lib"}) folders.emplace_back(folder);
  return folders;
}

// The library file `library` stands for, with every link followed; as given when it is found
// nowhere.
std::string ResolveLibrary(const std::string& library) {
  std::error_code ec;
  if (library.find('/') != std::string::npos) {
    const std::filesystem::path real = std::filesystem::canonical(library, ec);
    return ec ? library : real.string();
  }
  for (const std::filesystem::path& folder : DriverSearchFolders()) {
    const std::filesystem::path candidate = folder / library;
    if (std::filesystem::is_regular_file(candidate, ec)) {
      const std::filesystem::path real = std::filesystem::canonical(candidate, ec);
      if (!ec) return real.string();
    }
  }
  return library;
}

// The driver library that a driver name (or a library path) stands for, as the driver
// manager finds it: Driver64 before Driver, and every link followed.
std::string DriverLibrary(const std::string& driver) {
  if (driver.empty()) return driver;
  std::string library = driver;
  if (driver.find('/') == std::string::npos) {
    library = Profile(driver, "Driver64", "ODBCINST.INI");
    if (library.empty()) library = Profile(driver, "Driver", "ODBCINST.INI");
  }
  return ResolveLibrary(library);
}

OdbcDriverKind KindOfLibrary(const std::string& library) {
  const std::string file = Lowered(std::filesystem::path(library).filename().string());
  if (file.find("psqlodbc") != std::string::npos) return OdbcDriverKind::PsqlOdbc;
  if (file.find("sqlite3odbc") != std::string::npos) return OdbcDriverKind::SqliteOdbc;
  if (file.find("tdsodbc") != std::string::npos) return OdbcDriverKind::FreeTds;
  if (file.find("msodbcsql") != std::string::npos) return OdbcDriverKind::MsSqlServer;
  if (file.find("libmaodbc") != std::string::npos) return OdbcDriverKind::MariaDb;
  return OdbcDriverKind::Other;
}

// A whole number of at most nine digits, as time-outs are written in a string; none otherwise.
std::optional<int> WholeNumber(std::string_view v) {
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return std::stoi(std::string(v));
}

Status ReadSeconds(const ConnectionAttribute& a, int& out) {
  const std::optional<int> seconds = WholeNumber(a.value);
  if (!seconds) return Status::Fail(a.name + " には秒数を 0 から 999999999 までの整数で指定してください。");
  out = *seconds;
  return Status::Ok();
}

void Put(std::vector<ConnectionAttribute>& list, std::string name, std::string value) {
  std::erase_if(list, [&](const ConnectionAttribute& a) { return SameName(a.name, name); });
  list.push_back({std::move(name), std::move(value)});
}

const std::string* Last(const std::vector<ConnectionAttribute>& list, std::initializer_list<std::string_view> names) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (Is(*it, names)) return &it->value;
  return nullptr;
}

const std::string* Last(const std::vector<ConnectionAttribute>& list, std::string_view name) { return Last(list, {name}); }

// The options of Debian's SQLite3 driver that only change how values and names come back
// or how long a lock is waited for. Left out: LoadExt (loads code), JournalMode and
// SyncPragma (run a PRAGMA built from the value), NoTXN (pretends transactions), TraceFile
// (writes a file), and the driver's own Database and NoCreat, which Vintrel sets.
constexpr std::string_view kSqliteOdbcOptions[] = {"Timeout", "StepAPI", "ShortNames", "LongNames", "NoWCHAR",
                                                   "OEMCP",   "BigInt",  "JDConv",     "FKSupport", "PWD"};

// Debian's SQLite3 driver reads the first Database= it finds and knows nothing of {…}: it
// gets a string made here, the database (read-only, never created) first, then only the
// options above. A DSN is named by its driver instead, so that the driver reads none of the
// DSN's other options (LoadExt among them); the options above are taken over from it.
Status SqliteOdbcString(OdbcTarget& target, std::vector<ConnectionAttribute>& list, int waitSeconds) {
  const std::string* dsn = Last(list, "DSN");
  const auto option = [&](std::string_view name) {
    const std::string* given = Last(list, name);
    return given ? *given : dsn ? Profile(*dsn, name, "ODBC.INI") : std::string();
  };
  const std::string database = option("Database");
  if (database.empty()) return Status::Fail("SQLite の ODBC 接続にデータベースファイル（Database=）の指定がありません。");
  if (Status s = CheckSqliteDatabaseFile(SqliteUriFile(database), database); !s) return s;
  target.sqliteUri = SqliteReadOnlyUri(database);
  std::vector<ConnectionAttribute> made = {{"Driver", option("Driver")}, {"Database", target.sqliteUri}, {"NoCreat", "1"}};
  for (std::string_view name : kSqliteOdbcOptions)
    if (std::string value = option(name); !value.empty()) made.push_back({std::string(name), std::move(value)});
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

// The options of MariaDB Connector/ODBC that are passed on, each with the alias the driver
// also reads. Left out: INITSTMT (SQL run on connecting), USE_MYCNF (reads option files that
// may hold more), AUTO_RECONNECT (a new session would not be read-only), PLUGIN_DIR (loads
// code), TRACE, SAVEFILE, CHARSET and NOLOCALINFILE (set here).
struct MariaDbOption {
  std::string_view name, alias;
};
constexpr MariaDbOption kMariaDbOptions[] = {
    {"SERVER", "SERVERNAME"}, {"PORT", ""},          {"DATABASE", "DB"},       {"UID", "USER"},
    {"PWD", "PASSWORD"},      {"SOCKET", ""},        {"TCPIP", ""},            {"CONN_TIMEOUT", ""},
    {"READ_TIMEOUT", ""},     {"WRITE_TIMEOUT", ""}, {"SSLKEY", ""},           {"SSLCERT", ""},
    {"SSLCA", ""},            {"SSLCAPATH", ""},     {"SSLCIPHER", ""},        {"SSLVERIFY", ""},
    {"SSLCRL", ""},           {"SSLCRLPATH", ""},    {"TLSPEERFP", "SSLFP"},   {"TLSPEERFPLIST", "SSLFPLIST"},
    {"TLSVERSION", ""},       {"FORCETLS", ""},      {"SERVERKEY", ""},        {"TLSKEYPWD", ""},
    {"FORWARDONLY", ""},      {"NO_PROMPT", ""},     {"NOBIGINT", ""},         {"STREAMRS", "NO_CACHE"},
    {"TRUNCDT", ""},          {"NULLISCURRENT", ""}, {"SCHEMANOERROR", ""},
};

// The bits of the driver's OPTIONS that are passed on: those that only change how results,
// names and types come back or how the protocol runs. Left out among others: the driver's
// trace (4, writes every statement to a file), IGNORE_SPACE (changes how the server reads
// names), option files, pretending no transactions, logging statements, reconnecting on its
// own, several statements in one text.
constexpr unsigned long kMariaDbHarmlessOptions =
    1ul | 2ul | 8ul | 16ul | 32ul | 64ul | 128ul | 256ul | 512ul | 1024ul | 2048ul | 16384ul | 32768ul | 131072ul |
    1048576ul | 2097152ul | 16777216ul | 33554432ul | 134217728ul | 268435456ul | 536870912ul | 1073741824ul;
// The bit that STREAMRS (or NO_CACHE) also sets: a forward-only cursor brings the rows from the
// server as they are read, rather than the driver holding the whole result beside the store.
// The string's or its DSN's own STREAMRS decides instead. (Debian 12's driver, 3.1.15, knows
// no streaming and holds the result whatever is asked.)
constexpr unsigned long kMariaDbNoCache = 1ul << 20;

// MariaDB's driver gets a string made here from the options above only, so that nothing in
// the catalogue's string or a DSN turns on several statements per text or runs SQL of its own
// on connecting. A DSN is named by its driver instead; the options above are taken over from it.
void MariaDbString(OdbcTarget& target, std::vector<ConnectionAttribute>& list, int connectSeconds) {
  const std::string* dsn = Last(list, "DSN");
  const auto option = [&](std::string_view name, std::string_view alias) {
    const std::string* given = alias.empty() ? Last(list, name) : Last(list, {name, alias});
    if (given) return *given;
    if (!dsn) return std::string();
    std::string value = Profile(*dsn, name, "ODBC.INI");
    return value.empty() && !alias.empty() ? Profile(*dsn, alias, "ODBC.INI") : value;
  };
  std::vector<ConnectionAttribute> made = {{"Driver", option("Driver", "")}};
  for (const MariaDbOption& o : kMariaDbOptions)
    if (std::string value = option(o.name, o.alias); !value.empty()) made.push_back({std::string(o.name), std::move(value)});
  // The driver ignores the login time-out it is given and keeps its own CONN_TIMEOUT, which may
  // shorten the connection time-out but not lengthen it.
  if (connectSeconds > 0) {
    const auto given = std::find_if(made.begin(), made.end(), [](const ConnectionAttribute& a) { return a.name == "CONN_TIMEOUT"; });
    const std::optional<int> seconds = given != made.end() ? WholeNumber(given->value) : std::nullopt;
    // 0 waits without end.
    if (!seconds || *seconds == 0 || *seconds >= connectSeconds) {
      if (given != made.end()) made.erase(given);
      made.push_back({"CONN_TIMEOUT", std::to_string(connectSeconds)});
    }
  }
  // The driver reads OPTIONS as strtoul does.
  const std::string options = option("OPTIONS", "OPTION");
  unsigned long bits = std::strtoul(options.c_str(), nullptr, 10) & kMariaDbHarmlessOptions;
  if (option("STREAMRS", "NO_CACHE").empty()) bits |= kMariaDbNoCache;
  if (bits != 0) made.push_back({"OPTIONS", std::to_string(bits)});
  made.push_back({"CHARSET", "utf8mb4"});
  made.push_back({"NOLOCALINFILE", "1"});
  list = std::move(made);
  target.dialect.mysql = true;
  target.beginStatement = "START TRANSACTION READ ONLY";
}
// A driver's option, with the other name the driver also reads it by.
struct AllowedOption {
  std::string_view name, alias;
};

// psqlODBC's options that only change how values, names and types come back, how the protocol
// and the cursor run, and how the server is reached. Left out: ReadOnly and pqopt (set here),
// CX (whose bits include logging and ReadOnly), ConnSettings (SQL run on connecting), CommLog,
// Debug and Logdir (write logs holding the password), AB (extra options), Translation* (loads a
// library), Dtclog and XaOpt.
constexpr AllowedOption kPsqlOdbcOptions[] = {
    {"Servername", "Server"},         {"Port", ""},
    {"Database", ""},                 {"Username", "UID"},
    {"Password", "PWD"},              {"SSLmode", "CA"},
    {"Protocol", "A1"},               {"FakeOidIndex", "A2"},
    {"ShowOidColumn", "A3"},          {"RowVersioning", "A4"},
    {"ShowSystemTables", "A5"},       {"Fetch", "A7"},
    {"UnknownSizes", "A9"},           {"MaxVarcharSize", "B0"},
    {"MaxLongVarcharSize", "B1"},     {"UseDeclareFetch", "B6"},
    {"TextAsLongVarchar", "B7"},      {"UnknownsAsLongVarchar", "B8"},
    {"BoolsAsChar", "B9"},            {"Parse", "C0"},
    {"CancelAsFreeStmt", "C1"},       {"ExtraSysTablePrefixes", "C2"},
    {"UpdatableCursors", "C4"},       {"LFConversion", "C5"},
    {"TrueIsMinus1", "C6"},           {"ByteaAsLongVarBinary", "C7"},
    {"UseServerSidePrepare", "C8"},   {"LowerCaseIdentifier", "C9"},
    {"GssAuthUseGSS", "D0"},          {"KeepaliveTime", "D1"},
    {"KeepaliveInterval", "D2"},      {"BI", ""},
    {"UniqueIndex", ""},              {"Lie", ""},
};

// FreeTDS's options that do not write files or change the session. Left out: DumpFile,
// DumpFileAppend and DebugFlags (a protocol log, written even when no server answers),
// AttachDbFilename (attaches a database file on the server), and the login and query time-outs,
// which Vintrel sets.
constexpr AllowedOption kFreeTdsOptions[] = {
    {"Server", ""},   {"Servername", ""}, {"Address", ""},    {"Port", ""},          {"Database", ""},
    {"UID", ""},      {"PWD", ""},        {"TDS_Version", ""}, {"Language", ""},     {"APP", ""},
    {"WSID", ""},     {"ClientCharset", ""}, {"Encryption", ""}, {"UseNTLMv2", ""},  {"REALM", ""},
    {"ServerSPN", ""}, {"Trusted_Connection", ""}, {"MARS_Connection", ""}, {"ApplicationIntent", ""},
};

// Microsoft's SQL Server driver, likewise. Left out: QueryLog_On, QueryLogFile, QueryLogTime,
// StatsLog_On, StatsLogFile (write files), AttachDBFileName, SaveFile.
constexpr AllowedOption kMsSqlServerOptions[] = {
    {"Server", "Address"},       {"Addr", ""},           {"Database", ""},         {"UID", ""},
    {"PWD", ""},                 {"Trusted_Connection", ""}, {"APP", ""},          {"WSID", ""},
    {"Encrypt", ""},             {"TrustServerCertificate", ""}, {"HostNameInCertificate", ""},
    {"MultiSubnetFailover", ""}, {"ApplicationIntent", ""}, {"Language", ""},      {"Authentication", ""},
    {"KeystoreAuthentication", ""}, {"KeystorePrincipalId", ""}, {"KeystoreSecret", ""},
    {"ColumnEncryption", ""},    {"ConnectRetryCount", ""}, {"ConnectRetryInterval", ""},
    {"Failover_Partner", ""},    {"MARS_Connection", ""}, {"ServerSPN", ""},       {"Regional", ""},
    {"AnsiNPW", ""},             {"QuotedId", ""},        {"AutoTranslate", ""},   {"LongAsMax", ""},
    {"TransparentNetworkIPResolution", ""}, {"ClientCertificate", ""}, {"ClientKey", ""},
};

// Keeps, besides the driver or DSN, only the options in `allowed`.
void KeepAllowed(std::vector<ConnectionAttribute>& list, std::span<const AllowedOption> allowed) {
  std::erase_if(list, [&](const ConnectionAttribute& a) {
    if (Is(a, {"Driver", "DSN"})) return false;
    return std::none_of(allowed.begin(), allowed.end(), [&](const AllowedOption& o) {
      return SameName(a.name, o.name) || (!o.alias.empty() && SameName(a.name, o.alias));
    });
  });
}

// For drivers of families this program does not know: the attributes that some driver reads as
// a file to write or a trace to take.
Status RefuseWritingAttributes(const std::vector<ConnectionAttribute>& list) {
  for (const ConnectionAttribute& a : list) {
    const bool writes = Is(a, {"DumpFile", "DumpFileAppend", "DebugFlags", "CommLog", "Debug", "Logdir", "Trace",
                               "TraceFile", "TraceDll"}) ||
                        Lowered(a.name).rfind("log", 0) == 0;
    if (writes)
      return Status::Fail(StatusKind::BadConnectionString,
                          a.name + "= はファイルへの記録やトレースを行うため、この接続文字列では使えません。");
  }
  return Status::Ok();
}

// Rows psqlODBC brings from its cursor at a time: few enough to hold little, many enough that
// the round trips cost little.
constexpr const char* kPsqlOdbcFetchRows = "10000";

Status AddReadOnlyOptions(OdbcTarget& target, std::vector<ConnectionAttribute>& list, int waitSeconds) {
  switch (target.driver) {
    case OdbcDriverKind::PsqlOdbc: {
      // ReadOnly=1 only looks at the statement's first word; the server's own setting
      // also refuses a data-modifying WITH or function. psqlODBC lets a later attribute
      // override an earlier one, under its long name or its short one: only the options
      // allowed above are left. Ours go first, where no cut length can reach them.
      const std::string* given = Last(list, {"pqopt", "D5"});
      const std::string* dsn = Last(list, "DSN");
      std::string pqopt = given ? *given : dsn ? Profile(*dsn, "pqopt", "ODBC.INI") : std::string();
      if (!pqopt.empty()) pqopt += ' ';
      // Without a cursor the driver holds the whole result beside the store; the string or its
      // DSN may choose otherwise.
      const auto unset = [&](std::string_view name, std::string_view abbreviation) {
        return !Last(list, {name, abbreviation}) &&
               (!dsn || (Profile(*dsn, name, "ODBC.INI").empty() && Profile(*dsn, abbreviation, "ODBC.INI").empty()));
      };
      const bool addDeclareFetch = unset("UseDeclareFetch", "B6"), addFetch = unset("Fetch", "A7");
      KeepAllowed(list, kPsqlOdbcOptions);
      // Debian's odbcinst.ini turns the driver's log on for every connection: off, here.
      list.insert(list.begin(), {{"ReadOnly", "1"},
                                 {"pqopt", pqopt + "options='-c default_transaction_read_only=on'"},
                                 {"CommLog", "0"},
                                 {"Debug", "0"}});
      if (addDeclareFetch) list.push_back({"UseDeclareFetch", "1"});
      if (addFetch) list.push_back({"Fetch", kPsqlOdbcFetchRows});
      target.dialect.postgres = true;
      break;
    }
    case OdbcDriverKind::SqliteOdbc:
      return SqliteOdbcString(target, list, waitSeconds);
    case OdbcDriverKind::FreeTds: {
      KeepAllowed(list, kFreeTdsOptions);
      // With its default "auto", FreeTDS retries one protocol version after another against a
      // server that does not answer and never keeps the login time-out; every SQL Server since
      // 2005 answers 7.4 with its own version.
      const std::string* dsn = Last(list, "DSN");
      const auto fromDsn = [&](const char* key) { return dsn ? Profile(*dsn, key, "ODBC.INI") : std::string(); };
      const std::string* server = Last(list, "ServerName");
      if (!Last(list, "TDS_Version") && fromDsn("TDS_Version").empty() &&
          !FreeTdsConfigNamesVersion(server ? *server : fromDsn("Servername")))
        Put(list, "TDS_Version", "7.4");
      target.dialect.brackets = true;
      break;
    }
    case OdbcDriverKind::MsSqlServer:
      KeepAllowed(list, kMsSqlServerOptions);
      target.dialect.brackets = true;
      break;
    case OdbcDriverKind::MariaDb:
      MariaDbString(target, list, waitSeconds);
      break;
    case OdbcDriverKind::Other:
      return RefuseWritingAttributes(list);
  }
  return Status::Ok();
}

Status SqlServerAttributes(const std::vector<ConnectionAttribute>& attributes, OdbcTarget& target,
                           std::vector<ConnectionAttribute>& list);

bool IsInstalled(const std::string& driver) {
  const std::vector<std::string> installed = InstalledOdbcDrivers();
  return std::any_of(installed.begin(), installed.end(), [&](const std::string& n) { return SameName(n, driver); });
}

// Whether `path` is, links followed, the library of a registered driver.
bool IsRegisteredLibrary(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  const std::vector<std::string> installed = InstalledOdbcDrivers();
  return std::any_of(installed.begin(), installed.end(),
                     [&](const std::string& name) { return DriverLibrary(name) == real.string(); });
}

// The driver manager loads any library it is given as a driver: a library's bare file name
// (libmaodbc.so) is taken from its search path, past the string and the checks made here for
// the driver, and a path loads whatever is there, running its code. Only a registered driver,
// by its name or by its library's path, is accepted.
Status CheckDriverNamed(const std::string& driver, std::string_view where) {
  if (driver.empty() || (driver.front() == '/' ? IsRegisteredLibrary(driver) : IsInstalled(driver))) return Status::Ok();
  std::string names;
  for (const std::string& name : InstalledOdbcDrivers()) names += (names.empty() ? "" : "、") + name;
  const std::string what = driver.front() == '/' ? " は登録されている ODBC ドライバのライブラリではありません。"
                                                 : " はインストールされている ODBC ドライバの名前ではありません。";
  return Status::Fail(StatusKind::BadConnectionString,
                      std::string(where) + "Driver=" + driver + what + "ドライバはインストールされている名前（" +
                          (names.empty() ? std::string("なし") : names) +
                          "）か、その名前で登録されたライブラリの絶対パスで指定してください。");
}

// The installed driver of `kind`; for psqlODBC its Unicode build, as the calls here are wide.
std::string InstalledDriverOf(OdbcDriverKind kind) {
  std::string found;
  for (const std::string& name : InstalledOdbcDrivers()) {
    const std::string library = DriverLibrary(name);
    if (KindOfLibrary(library) != kind) continue;
    if (found.empty()) found = name;
    if (Lowered(std::filesystem::path(library).filename().string()).find("psqlodbcw") != std::string::npos) return name;
  }
  return found;
}

// A driver named as on Windows, replaced by the installed driver of its family. The SQL
// Server drivers take the attributes the SQL Server providers do (Server=host,port or
// host\instance).
Status StandIn(const WindowsDriverName& known, const std::string& named, OdbcTarget& target,
               std::vector<ConnectionAttribute>& list) {
  if (known.family == DriverFamily::SqlServer) {
    const std::vector<ConnectionAttribute> given = std::move(list);
    list.clear();
    return SqlServerAttributes(given, target, list);
  }
  const OdbcDriverKind kind = known.family == DriverFamily::MariaDb    ? OdbcDriverKind::MariaDb
                              : known.family == DriverFamily::PsqlOdbc ? OdbcDriverKind::PsqlOdbc
                                                                       : OdbcDriverKind::SqliteOdbc;
  const std::string installed = InstalledDriverOf(kind);
  if (installed.empty())
    return Status::Fail("ODBC ドライバ \"" + named + "\" の代わりに使う " + std::string(DriverFamilyPackage(known.family)) +
                        " がインストールされていません。");
  for (ConnectionAttribute& a : list)
    if (Is(a, {"Driver"})) a.value = installed;
  target.driver = kind;
  return Status::Ok();
}

Status MsdasqlAttributes(const ConnectionString& cs, OdbcTarget& target, std::vector<ConnectionAttribute>& list) {
  // Extended Properties stand for their attributes, where the string has them.
  std::vector<ConnectionAttribute> given;
  for (const ConnectionAttribute& a : cs.attributes()) {
    if (!Is(a, {"Extended Properties"})) {
      given.push_back(a);
      continue;
    }
    ConnectionString inner;
    if (Status s = ConnectionString::Parse(a.value, inner); !s)
      return Status::Fail(StatusKind::BadConnectionString, "Extended Properties の書式が正しくありません（" + s.message() + "）。");
    given.insert(given.end(), inner.attributes().begin(), inner.attributes().end());
  }
  const bool hasDriver = Last(given, "Driver") != nullptr;
  for (const ConnectionAttribute& a : given) {
    if (Is(a, {"Provider", "Persist Security Info", "Mode", "Prompt"})) {
      continue;
    } else if (Is(a, {"Data Source"})) {
      list.push_back({hasDriver ? "Server" : "DSN", a.value});
    } else if (Is(a, {"User ID"})) {
      list.push_back({"UID", a.value});
    } else if (Is(a, {"Password"})) {
      list.push_back({"PWD", a.value});
    } else if (Is(a, {"Initial Catalog"})) {
      list.push_back({"Database", a.value});
    } else if (Is(a, {"Connect Timeout", "Connection Timeout"})) {
      if (Status s = ReadSeconds(a, target.loginSeconds); !s) return s;
    } else {
      list.push_back(a);
    }
  }
  // The driver manager loads the driver of the first DSN or Driver and passes the string on,
  // while the checks here look at the driver they name: there must be just one.
  const auto named = std::count_if(list.begin(), list.end(), [](const ConnectionAttribute& a) { return Is(a, {"DSN", "Driver"}); });
  if (named > 1)
    return Status::Fail(StatusKind::BadConnectionString,
                        "ODBC の接続文字列には DSN=（または Data Source=）か Driver= のどちらか一つだけを書いてください。");
  const std::string* driver = Last(list, "Driver");
  const std::string* dsn = Last(list, "DSN");
  if (!driver && !dsn && !Last(list, "FILEDSN"))
    return Status::Fail(StatusKind::BadConnectionString, "ODBC の接続文字列には DSN=（または Data Source=）か Driver= が必要です。");
  if (driver && driver->find('/') == std::string::npos && !IsInstalled(*driver))
    if (const WindowsDriverName* known = FindWindowsDriver(*driver)) return StandIn(*known, std::string(*driver), target, list);
  const std::string driverNamed = driver ? *driver : dsn ? Profile(*dsn, "Driver", "ODBC.INI") : "";
  if (Status s = CheckDriverNamed(driverNamed, driver || !dsn ? std::string() : "DSN " + *dsn + " の "); !s) return s;
  target.driver = KindOfLibrary(DriverLibrary(driverNamed));
  return Status::Ok();
}

Status SqlServerAttributes(const std::vector<ConnectionAttribute>& attributes, OdbcTarget& target,
                           std::vector<ConnectionAttribute>& list) {
  // The newest Microsoft driver if there is one, else FreeTDS.
  std::vector<std::string> microsoft, freetds;
  for (const std::string& name : InstalledOdbcDrivers()) {
    const OdbcDriverKind kind = KindOfLibrary(DriverLibrary(name));
    if (kind == OdbcDriverKind::MsSqlServer) microsoft.push_back(name);
    if (kind == OdbcDriverKind::FreeTds) freetds.push_back(name);
  }
  std::sort(microsoft.rbegin(), microsoft.rend());
  if (microsoft.empty() && freetds.empty())
    return Status::Fail("SQL Server の ODBC ドライバ（ODBC Driver for SQL Server または FreeTDS）がインストールされていません。");
  const std::string driver = microsoft.empty() ? freetds.front() : microsoft.front();
  target.driver = microsoft.empty() ? OdbcDriverKind::FreeTds : OdbcDriverKind::MsSqlServer;
  list.push_back({"Driver", driver});
  std::string server;
  for (const ConnectionAttribute& a : attributes) {
    if (Is(a, {"Provider", "Driver", "Persist Security Info", "Auto Translate", "Packet Size", "Use Procedure for Prepare",
               "Tag with column collation when possible", "DataTypeCompatibility", "Mode", "Prompt",
               "OLE DB Services", "Locale Identifier", "General Timeout"})) {
      continue;
    } else if (Is(a, {"Data Source", "Server", "Address", "Addr", "Network Address"})) {
      server = a.value;
    } else if (Is(a, {"Initial Catalog", "Database"})) {
      Put(list, "Database", a.value);
    } else if (Is(a, {"User ID", "UID"})) {
      Put(list, "UID", a.value);
    } else if (Is(a, {"Password", "PWD"})) {
      Put(list, "PWD", a.value);
    } else if (Is(a, {"Integrated Security", "Trusted_Connection"})) {
      const std::string v = Lowered(a.value);
      if (v == "sspi" || v == "true" || v == "yes") Put(list, "Trusted_Connection", "yes");
    } else if (Is(a, {"Connect Timeout", "Connection Timeout"})) {
      if (Status s = ReadSeconds(a, target.loginSeconds); !s) return s;
    } else if (Is(a, {"Application Name"})) {
      Put(list, "APP", a.value);
    } else if (Is(a, {"Workstation ID"})) {
      Put(list, "WSID", a.value);
    } else {
      list.push_back(a);
    }
  }
  if (server.empty()) return Status::Fail("接続文字列にサーバー（Data Source=…）の指定がありません。");
  if (target.driver == OdbcDriverKind::FreeTds) {
    // FreeTDS takes the port apart from the host.
    if (Lowered(server).rfind("tcp:", 0) == 0) server.erase(0, 4);
    const std::size_t comma = server.find(',');
    if (comma != std::string::npos) {
      Put(list, "Port", server.substr(comma + 1));
      server.erase(comma);
    }
  }
  Put(list, "Server", server);
  return Status::Ok();
}

}  // namespace

std::string OdbcValue(const std::string& value) {
  const bool plain = value.find_first_of(";{}") == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::vector<std::string> SessionStatements(const OdbcTarget& target, int commandSeconds) {
  if (target.driver != OdbcDriverKind::MariaDb) return {};
  // MariaDB's driver ignores the query time-out, and its server knows max_statement_time;
  // MySQL servers do not and skip the /*M! … */ part.
  const std::string seconds = std::to_string(commandSeconds);
  return {"SET SESSION TRANSACTION READ ONLY",
          "SET @vintrel_command_seconds = " + seconds + " /*M!, SESSION max_statement_time = " + seconds + " */"};
}

std::vector<std::string> InstalledOdbcDrivers() {
  std::vector<char> buffer(16384);
  WORD used = 0;
  std::vector<std::string> names;
  if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size()), &used)) return names;
  buffer.back() = '\0';
  for (const char* p = buffer.data(); p < buffer.data() + buffer.size() && *p; p += std::strlen(p) + 1)
    names.emplace_back(p);
  return names;
}

int LoginSeconds(const OdbcTarget& target, int connectionSeconds) {
  if (target.loginSeconds < 0) return connectionSeconds;
  if (connectionSeconds == 0) return target.loginSeconds;
  return target.loginSeconds == 0 ? connectionSeconds : std::min(target.loginSeconds, connectionSeconds);
}

Status MakeOdbcTarget(const ConnectionString& cs, bool sqlServer, OdbcTarget& out, int waitSeconds) {
  OdbcTarget target;
  std::vector<ConnectionAttribute> list;
  Status s = sqlServer ? SqlServerAttributes(cs.attributes(), target, list) : MsdasqlAttributes(cs, target, list);
  if (!s) return s;
  // The driver manager would take FILEDSN's attributes from a file that none of the checks
  // here see, and write the string to the file SAVEFILE names.
  for (const ConnectionAttribute& a : list) {
    if (Is(a, {"FILEDSN", "SAVEFILE"}))
      return Status::Fail(StatusKind::BadConnectionString,
                          a.name + "= は使えません。DSN= か Driver= で ODBC のデータソースを指定してください。");
  }
  s = AddReadOnlyOptions(target, list, waitSeconds);
  if (!s) return s;
  // FreeTDS ends a {…} value at its first '}', and drivers of unknown families may too: a '}'
  // doubled inside one would let the rest of the value be read as attributes of its own.
  if (target.driver == OdbcDriverKind::FreeTds || target.driver == OdbcDriverKind::Other) {
    for (const ConnectionAttribute& a : list)
      if (a.value.find('}') != std::string::npos)
        return Status::Fail(StatusKind::BadConnectionString,
                            "この ODBC ドライバには } を含む値を渡せません（" + a.name + "= の値）。");
  }
  for (const ConnectionAttribute& a : list) {
    if (!target.connectString.empty()) target.connectString += ';';
    // The SQLite driver would read {…} as part of the value; its values hold none of ;{}.
    target.connectString += a.name + '=' + (target.driver == OdbcDriverKind::SqliteOdbc ? a.value : OdbcValue(a.value));
  }
  // A NUL would end the string early for drivers that copy it as a C string.
  if (target.connectString.find('\0') != std::string::npos)
    return Status::Fail(StatusKind::BadConnectionString, "接続文字列に NUL 文字が含まれています。");
  // SQLDriverConnect takes the length as an SQLSMALLINT: a longer string would reach the
  // driver cut short.
  const std::optional<std::u16string> wide = Utf8ToUtf16(target.connectString);
  if (wide && wide->size() > kMaxOdbcConnectUnits) {
    return Status::Fail(StatusKind::BadConnectionString,
                        "接続文字列が長すぎます（" + std::to_string(wide->size()) + " 文字）。ODBC ドライバに渡せるのは " +
                            std::to_string(kMaxOdbcConnectUnits) + " 文字までです。");
  }
  out = std::move(target);
  return Status::Ok();
}

}  // namespace vintrel
