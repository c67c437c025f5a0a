#include "query/odbc_target.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "query/freetds_config.h"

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

std::string Profile(const std::string& section, const char* key, const char* file) {
  if (section.empty()) return section;  // an empty section name would read the first section
  char buffer[1024] = {};
  const int n = SQLGetPrivateProfileString(section.c_str(), key, "", buffer, sizeof buffer, file);
  return n > 0 ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
}

// The driver library that a driver name (or a library path) stands for.
std::string DriverLibrary(const std::string& driver) {
  if (driver.empty()) return driver;
  if (driver.find('/') != std::string::npos) return driver;
  return Profile(driver, "Driver", "ODBCINST.INI");
}

OdbcDriverKind KindOfLibrary(const std::string& library) {
  const std::string file = Lowered(std::filesystem::path(library).filename().string());
  if (file.find("psqlodbc") != std::string::npos) return OdbcDriverKind::PsqlOdbc;
  if (file.find("sqlite3odbc") != std::string::npos) return OdbcDriverKind::SqliteOdbc;
  if (file.find("tdsodbc") != std::string::npos) return OdbcDriverKind::FreeTds;
  if (file.find("msodbcsql") != std::string::npos) return OdbcDriverKind::MsSqlServer;
  return OdbcDriverKind::Other;
}

Status ReadSeconds(const ConnectionAttribute& a, int& out) {
  const std::string& v = a.value;
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
    return Status::Fail(a.name + " には秒数を 0 から 999999999 までの整数で指定してください。");
  out = std::stoi(v);
  return Status::Ok();
}

void Put(std::vector<ConnectionAttribute>& list, std::string name, std::string value) {
  std::erase_if(list, [&](const ConnectionAttribute& a) { return SameName(a.name, name); });
  list.push_back({std::move(name), std::move(value)});
}

const std::string* Last(const std::vector<ConnectionAttribute>& list, std::string_view name) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (SameName(it->name, name)) return &it->value;
  return nullptr;
}

// A SQLite file name as a URI that opens it read-only, whatever the driver asks for.
std::string ReadOnlyUri(const std::string& database) {
  std::string uri;
  if (database.rfind("file:", 0) == 0) {
    const std::size_t q = database.find('?');
    uri = database.substr(0, q);
    char separator = '?';
    if (q != std::string::npos) {
      std::string_view rest = std::string_view(database).substr(q + 1);
      while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view param = rest.substr(0, amp);
        if (!param.empty() && param.rfind("mode=", 0) != 0) {
          uri += separator;
          uri += param;
          separator = '&';
        }
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
      }
    }
    return uri + separator + "mode=ro";
  }
  std::error_code ec;
  const std::string path = std::filesystem::absolute(database, ec).string();
  uri = "file:";
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    const bool plain = std::isalnum(c) || std::strchr("/-._~", c);
    if (c == '/' && i + 1 < path.size() && path[i + 1] == '/') continue;  // "//" would start an authority
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kDigits[c >> 4];
      uri += kDigits[c & 0x0F];
    }
  }
  return uri + "?mode=ro";
}

Status AddReadOnlyOptions(OdbcTarget& target, std::vector<ConnectionAttribute>& list) {
  const std::string* dsn = Last(list, "DSN");
  const auto fromDsn = [&](const char* key) { return dsn ? Profile(*dsn, key, "ODBC.INI") : std::string(); };
  switch (target.driver) {
    case OdbcDriverKind::PsqlOdbc: {
      // ReadOnly=1 only looks at the statement's first word; the server's own setting
      // also refuses a data-modifying WITH or function.
      Put(list, "ReadOnly", "1");
      std::erase_if(list, [](const ConnectionAttribute& a) { return SameName(a.name, "A0"); });
      const std::string* given = Last(list, "pqopt");
      std::string pqopt = given ? *given : fromDsn("pqopt");
      if (!pqopt.empty()) pqopt += ' ';
      Put(list, "pqopt", pqopt + "options='-c default_transaction_read_only=on'");
      target.dialect.postgres = true;
      break;
    }
    case OdbcDriverKind::SqliteOdbc: {
      // The driver ignores the read-only access mode and creates a missing file.
      const std::string* given = Last(list, "Database");
      const std::string database = given ? *given : fromDsn("Database");
      if (database.empty()) return Status::Fail("SQLite の ODBC 接続にデータベースファイル（Database=）の指定がありません。");
      std::error_code ec;
      if (database.rfind("file:", 0) != 0 && !std::filesystem::exists(database, ec)) {
        return Status::Fail("SQLite のデータベースファイル " + database + " が見つかりません（探した場所: " +
                            std::filesystem::absolute(database, ec).string() + "）。");
      }
      target.sqliteUri = ReadOnlyUri(database);
      Put(list, "Database", target.sqliteUri);
      Put(list, "NoCreat", "1");
      break;
    }
    case OdbcDriverKind::FreeTds: {
      // With its default "auto", FreeTDS retries one protocol version after another against a
      // server that does not answer and never keeps the login time-out; every SQL Server since
      // 2005 answers 7.4 with its own version.
      const std::string* server = Last(list, "ServerName");
      if (!Last(list, "TDS_Version") && fromDsn("TDS_Version").empty() &&
          !FreeTdsConfigNamesVersion(server ? *server : fromDsn("Servername")))
        Put(list, "TDS_Version", "7.4");
      target.dialect.brackets = true;
      break;
    }
    case OdbcDriverKind::MsSqlServer:
      target.dialect.brackets = true;
      break;
    case OdbcDriverKind::Other:
      break;
  }
  return Status::Ok();
}

Status MsdasqlAttributes(const ConnectionString& cs, OdbcTarget& target, std::vector<ConnectionAttribute>& list) {
  const bool hasDriver = cs.Find("Driver") != nullptr;
  for (const ConnectionAttribute& a : cs.attributes()) {
    if (Is(a, {"Provider", "Persist Security Info", "Mode", "Prompt"})) {
      continue;
    } else if (Is(a, {"Extended Properties"})) {
      ConnectionString inner;
      if (Status s = ConnectionString::Parse(a.value, inner); !s)
        return Status::Fail("Extended Properties の書式が正しくありません（" + s.message() + "）。");
      list.insert(list.end(), inner.attributes().begin(), inner.attributes().end());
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
  const std::string* driver = Last(list, "Driver");
  const std::string* dsn = Last(list, "DSN");
  if (!driver && !dsn && !Last(list, "FILEDSN"))
    return Status::Fail("ODBC の接続文字列には DSN=（または Data Source=）か Driver= が必要です。");
  target.driver = KindOfLibrary(DriverLibrary(driver ? *driver : dsn ? Profile(*dsn, "Driver", "ODBC.INI") : ""));
  return Status::Ok();
}

Status SqlServerAttributes(const ConnectionString& cs, OdbcTarget& target, std::vector<ConnectionAttribute>& list) {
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
  for (const ConnectionAttribute& a : cs.attributes()) {
    if (Is(a, {"Provider", "Persist Security Info", "Auto Translate", "Packet Size", "Use Procedure for Prepare",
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

Status MakeOdbcTarget(const ConnectionString& cs, bool sqlServer, OdbcTarget& out) {
  OdbcTarget target;
  std::vector<ConnectionAttribute> list;
  Status s = sqlServer ? SqlServerAttributes(cs, target, list) : MsdasqlAttributes(cs, target, list);
  if (s) s = AddReadOnlyOptions(target, list);
  if (!s) return s;
  for (const ConnectionAttribute& a : list) {
    if (!target.connectString.empty()) target.connectString += ';';
    target.connectString += a.name + '=' + OdbcValue(a.value);
  }
  out = std::move(target);
  return Status::Ok();
}

}  // namespace vintrel
