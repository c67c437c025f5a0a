// SPDX-License-Identifier: GPL-3.0-or-later
// MariaDB Connector/ODBC, which also serves MySQL servers.
#include <algorithm>
#include <cstdlib>

#include <sql.h>
#include <sqlext.h>

#include "query/odbc/odbc_target.h"
#include "query/odbc/profiles.h"

namespace vintrel {
namespace {

// The options of MariaDB Connector/ODBC that are passed on, each with the alias the driver
// also reads. Left out: INITSTMT (SQL run on connecting), USE_MYCNF (reads option files that
// may hold more), AUTO_RECONNECT (a new session would not be read-only), PLUGIN_DIR (loads
// code), TRACE, SAVEFILE, CHARSET and NOLOCALINFILE (set here).
const std::vector<AllowedOption> kOptions = {
    {"SERVER", "SERVERNAME"},
    {"PORT", ""},
    {"DATABASE", "DB"},
    {"UID", "USER"},
    {"PWD", "PASSWORD"},
    {"SOCKET", ""},
    {"TCPIP", ""},
    {"CONN_TIMEOUT", ""},
    {"READ_TIMEOUT", ""},
    {"WRITE_TIMEOUT", ""},
    {"SSLKEY", ""},
    {"SSLCERT", ""},
    {"SSLCA", ""},
    {"SSLCAPATH", ""},
    {"SSLCIPHER", ""},
    {"SSLVERIFY", ""},
    {"SSLCRL", ""},
    {"SSLCRLPATH", ""},
    {"TLSPEERFP", "SSLFP"},
    {"TLSPEERFPLIST", "SSLFPLIST"},
    {"TLSVERSION", ""},
    {"FORCETLS", ""},
    {"SERVERKEY", ""},
    {"TLSKEYPWD", ""},
    {"FORWARDONLY", ""},
    {"NO_PROMPT", ""},
    {"NOBIGINT", ""},
    {"STREAMRS", "NO_CACHE"},
    {"TRUNCDT", ""},
    {"NULLISCURRENT", ""},
    {"SCHEMANOERROR", ""},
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
Status Build(OdbcTarget&, AttributeList& list, int connectSeconds) {
  const auto option = [&](std::string_view name, std::string_view alias) {
    const std::string* given = alias.empty() ? Last(list, name) : Last(list, {name, alias});
    if (given) return *given;
    std::string value = DsnValue(list, name);
    return value.empty() && !alias.empty() ? DsnValue(list, alias) : value;
  };
  AttributeList made = {{"Driver", option("Driver", "")}};
  for (const AllowedOption& o : kOptions)
    if (std::string value = option(o.name, o.alias); !value.empty())
      made.push_back({std::string(o.name), std::move(value)});
  // The driver ignores the login time-out it is given and keeps its own CONN_TIMEOUT, which may
  // shorten the connection time-out but not lengthen it.
  if (connectSeconds > 0) {
    const auto given =
        std::find_if(made.begin(), made.end(), [](const ConnectionAttribute& a) { return a.name == "CONN_TIMEOUT"; });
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
  return Status::Ok();
}
// MariaDB's driver ignores the query time-out, and its server knows max_statement_time;
// MySQL servers do not and skip the /*M! … */ part.
std::vector<std::string> SessionStatements(int commandSeconds) {
  const std::string seconds = std::to_string(commandSeconds);
  return {"SET SESSION TRANSACTION READ ONLY",
          "SET @vintrel_command_seconds = " + seconds + " /*M!, SESSION max_statement_time = " + seconds + " */"};
}

// The driver converts every value it gives as UTF-16 on its own, which costs several times
// what reading the whole result does; the connection's character set is utf8mb4 (set above),
// so its SQL_C_CHAR texts are the UTF-8 the store holds. Its sizes hold: a text's size counts
// characters, a number's display size its longest text.
OdbcDriverTraits Traits() { return {OdbcTextUnits::Utf8, true}; }

// BIT(1) comes as SQL_BIT (Boolean, written "1" and "0" as its BOOLEAN, a TINYINT(1), is),
// its text the bit's raw byte; wider BITs as binary.
OdbcColumnForm Describe(int sqlType, std::string_view) {
  return OdbcForm(KindOfOdbcSqlType(sqlType), sqlType == SQL_BIT ? OdbcTextFix::MariaDbBit : OdbcTextFix::None);
}

}  // namespace

const OdbcDriverProfile kMariaDbProfile{
    .name = "MariaDB Connector/ODBC",
    .libraryNames = {"libmaodbc"},
    .windowsNames = {"MySQL ODBC # Unicode Driver", "MySQL ODBC # ANSI Driver", "MySQL ODBC # Driver",
                     "MariaDB ODBC # Driver"},
    .package = "MariaDB の ODBC ドライバ（odbc-mariadb）",
    .allowed = kOptions,
    .ownAttributes = {"OPTIONS", "CHARSET", "NOLOCALINFILE"},
    .secrets = {"PWD", "PASSWORD", "TLSKEYPWD"},
    .build = Build,
    .sessionStatements = SessionStatements,
    .beginStatement = "START TRANSACTION READ ONLY",
    .dialect = SqlDialect::MySql,
    .traits = Traits,
    // SQLGetData reads the block's first row whatever row SQLSetPos chose, though the driver
    // claims SQL_GD_BLOCK.
    .blockGetDataBroken = true,
    // The driver opens a static cursor unless told otherwise, and streams the rows only through
    // a forward-only one (with the NO_CACHE option, above).
    .forwardOnlyCursor = true,
    // The driver gives no columns and drops the rows of a statement that begins with VALUES.
    .resultAlwaysHasColumns = true,
    .describe = Describe,
};

}  // namespace vintrel
