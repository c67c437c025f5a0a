// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/ado_attributes.h"

#include <algorithm>

#include "query/odbc/driver_library.h"
#include "query/odbc/odbc_target.h"
#include "query/odbc/windows_names.h"

namespace vintrel {
namespace {

// The driver manager loads any library it is given as a driver: a library's bare file name
// (libmaodbc.so) is taken from its search path, past the string and the checks made here for
// the driver, and a path loads whatever is there, running its code. Only a registered driver,
// by its name or by its library's path, is accepted.
Status CheckDriverNamed(const std::string& driver, std::string_view where) {
  if (driver.empty() || (driver.front() == '/' ? IsRegisteredDriverLibrary(driver) : IsInstalledOdbcDriver(driver)))
    return Status::Ok();
  std::string names;
  for (const std::string& name : InstalledOdbcDrivers()) names += (names.empty() ? "" : "、") + name;
  const std::string what = driver.front() == '/' ? " は登録されている ODBC ドライバのライブラリではありません。"
                                                 : " はインストールされている ODBC ドライバの名前ではありません。";
  return Status::Fail(StatusKind::BadConnectionString,
                      std::string(where) + "Driver=" + driver + what + "ドライバはインストールされている名前（" +
                          (names.empty() ? std::string("なし") : names) +
                          "）か、その名前で登録されたライブラリの絶対パスで指定してください。");
}

// A driver named as on Windows, replaced by the installed driver of its family. The SQL
// Server drivers take the attributes the SQL Server providers do (Server=host,port or
// host\instance).
Status StandIn(const OdbcDriverProfile& known, const std::string& named, OdbcTarget& target, AttributeList& list) {
  if (known.sqlServerRank > 0) {
    const AttributeList given = std::move(list);
    list.clear();
    return SqlServerAttributes(given, target, list);
  }
  const std::vector<std::string> installed = InstalledDriversOf(known);
  if (installed.empty())
    return Status::Fail("ODBC ドライバ \"" + named + "\" の代わりに使う " + std::string(known.package) +
                        " がインストールされていません。");
  for (ConnectionAttribute& a : list)
    if (Is(a, {"Driver"})) a.value = installed.front();
  target.profile = &known;
  return Status::Ok();
}

}  // namespace

Status MsdasqlAttributes(const ConnectionString& cs, OdbcTarget& target, AttributeList& list) {
  // Extended Properties stand for their attributes, where the string has them.
  AttributeList given;
  for (const ConnectionAttribute& a : cs.attributes()) {
    if (!Is(a, {"Extended Properties"})) {
      given.push_back(a);
      continue;
    }
    ConnectionString inner;
    if (Status s = ConnectionString::Parse(a.value, inner); !s)
      return Status::Fail(StatusKind::BadConnectionString,
                          "Extended Properties の書式が正しくありません（" + s.message() + "）。");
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
  const auto named = std::count_if(list.begin(), list.end(), [](const ConnectionAttribute& a) {
    return Is(a, {"DSN", "Driver"});
  });
  if (named > 1)
    return Status::Fail(
        StatusKind::BadConnectionString,
        "ODBC の接続文字列には DSN=（または Data Source=）か Driver= のどちらか一つだけを書いてください。");
  const std::string* driver = Last(list, "Driver");
  const std::string* dsn = Last(list, "DSN");
  if (!driver && !dsn && !Last(list, "FILEDSN"))
    return Status::Fail(StatusKind::BadConnectionString,
                        "ODBC の接続文字列には DSN=（または Data Source=）か Driver= が必要です。");
  if (driver && driver->find('/') == std::string::npos && !IsInstalledOdbcDriver(*driver))
    if (const OdbcDriverProfile* known = FindWindowsDriver(*driver))
      return StandIn(*known, std::string(*driver), target, list);
  const std::string driverNamed = driver ? *driver : DsnValue(list, "Driver");
  if (Status s = CheckDriverNamed(driverNamed, driver || !dsn ? std::string() : "DSN " + *dsn + " の "); !s) return s;
  target.profile = &ProfileOfDriver(driverNamed);
  return Status::Ok();
}

Status SqlServerAttributes(const AttributeList& attributes, OdbcTarget& target, AttributeList& list) {
  // A driver of the highest-ranked family installed (Microsoft's before FreeTDS), of several
  // the one of the newest version by its name.
  std::string driver;
  const OdbcDriverProfile* chosen = nullptr;
  for (const std::string& name : InstalledOdbcDrivers()) {
    const OdbcDriverProfile& profile = ProfileOfDriver(name);
    if (profile.sqlServerRank == 0) continue;
    if (!chosen || profile.sqlServerRank > chosen->sqlServerRank || (&profile == chosen && name > driver)) {
      chosen = &profile;
      driver = name;
    }
  }
  if (!chosen)
    return Status::Fail(
        "SQL Server の ODBC ドライバ（ODBC Driver for SQL Server または FreeTDS）がインストールされていません。");
  target.profile = chosen;
  list.push_back({"Driver", driver});
  std::string server;
  for (const ConnectionAttribute& a : attributes) {
    if (Is(a, {"Provider", "Driver", "Persist Security Info", "Auto Translate", "Packet Size",
               "Use Procedure for Prepare", "Tag with column collation when possible", "DataTypeCompatibility", "Mode",
               "Prompt", "OLE DB Services", "Locale Identifier", "General Timeout"})) {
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
  if (chosen->portApart) {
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

}  // namespace vintrel
