/*
 * Looks up a driver name in a fixed table of patterns to find the family it belongs to.
 * FindWindowsDriver tries the entries of kNames from the top through Matches, which has to use up
 * both the pattern and the name. The other functions hand out the table, spell a pattern for the
 * README and name a family's package. Nothing here changes at run time, and the table lives as
 * long as the program, so pointers and spans into it stay valid.
 */
#include "query/windows_drivers.h"

#include "query/connection_string.h"

namespace vintrel {
namespace {

constexpr WindowsDriverName kNames[] = {
    {"MySQL ODBC # Unicode Driver", DriverFamily::MariaDb},
    {"MySQL ODBC # ANSI Driver", DriverFamily::MariaDb},
    {"MySQL ODBC # Driver", DriverFamily::MariaDb},
    {"MariaDB ODBC # Driver", DriverFamily::MariaDb},
    {"SQL Server", DriverFamily::SqlServer},
    {"SQL Server Native Client #", DriverFamily::SqlServer},
    {"SQL Native Client", DriverFamily::SqlServer},
    {"ODBC Driver # for SQL Server", DriverFamily::SqlServer},
    {"PostgreSQL Unicode(x64)", DriverFamily::PsqlOdbc},
    {"PostgreSQL ANSI(x64)", DriverFamily::PsqlOdbc},
    {"PostgreSQL Unicode", DriverFamily::PsqlOdbc},
    {"PostgreSQL ANSI", DriverFamily::PsqlOdbc},
    {"SQLite3 ODBC Driver", DriverFamily::SqliteOdbc},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Matches(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    if (pattern.front() == '#') {
      // A version has to start with a digit and then takes all digits and dots that follow, "8.0"
      // whole, so the text after '#' in a pattern can't itself begin with a digit or a dot.
      if (name.empty() || !IsDigit(name.front())) return false;
      std::size_t n = 0;
      while (n < name.size() && (IsDigit(name[n]) || name[n] == '.')) ++n;
      pattern.remove_prefix(1);
      name.remove_prefix(n);
      continue;
    }
    // Without a further '#', find gives npos and the minimum makes the literal the whole rest of
    // the pattern.
    const std::size_t literal = std::min(pattern.find('#'), pattern.size());
    if (name.size() < literal || !SameName(name.substr(0, literal), pattern.substr(0, literal))) return false;
    pattern.remove_prefix(literal);
    name.remove_prefix(literal);
  }
  // Text left over is no match, which keeps "SQL Server" from claiming "SQL Server Native Client
  // 11.0".
  return name.empty();
}

}  // namespace

std::span<const WindowsDriverName> WindowsDriverNames() { return kNames; }

const WindowsDriverName* FindWindowsDriver(std::string_view driver) {
  for (const WindowsDriverName& name : kNames)
    if (Matches(name.pattern, driver)) return &name;
  return nullptr;
}

std::string ReadmeDriverPattern(const WindowsDriverName& name) {
  std::string out = "`";
  for (char c : name.pattern) {
    if (c == '#')
      out += "<n>";
    else
      out += c;
  }
  return out + "`";
}

std::string_view DriverFamilyPackage(DriverFamily family) {
  switch (family) {
    case DriverFamily::MariaDb:
      return "MariaDB の ODBC ドライバ（odbc-mariadb）";
    case DriverFamily::SqlServer:
      return "SQL Server の ODBC ドライバ（ODBC Driver for SQL Server または FreeTDS の tdsodbc）";
    case DriverFamily::PsqlOdbc:
      return "PostgreSQL の ODBC ドライバ（odbc-postgresql）";
    case DriverFamily::SqliteOdbc:
      return "SQLite3 の ODBC ドライバ（libsqliteodbc）";
  }
  return {};
}

}  // namespace vintrel
