// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/odbc_target.h"

#include <algorithm>
#include <optional>

#include "base/utf_text.h"
#include "query/odbc/ado_attributes.h"

namespace vintrel {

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
  return target.profile->sessionStatements ? target.profile->sessionStatements(commandSeconds)
                                           : std::vector<std::string>();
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
  const OdbcDriverProfile& profile = *target.profile;
  target.dialect = profile.dialect;
  target.beginStatement = profile.beginStatement;
  if (profile.build) {
    if (s = profile.build(target, list, waitSeconds); !s) return s;
  } else {
    KeepAllowed(list, profile.allowed);
  }
  // FreeTDS ends a {…} value at its first '}', and drivers of unknown families may too: a '}'
  // doubled inside one would let the rest of the value be read as attributes of its own.
  if (profile.refuseClosingBrace) {
    for (const ConnectionAttribute& a : list)
      if (a.value.find('}') != std::string::npos)
        return Status::Fail(StatusKind::BadConnectionString,
                            "この ODBC ドライバには } を含む値を渡せません（" + a.name + "= の値）。");
  }
  for (const ConnectionAttribute& a : list) {
    if (!target.connectString.empty()) target.connectString += ';';
    target.connectString += a.name + '=' + (profile.rawValues ? a.value : OdbcValue(a.value));
  }
  // A NUL would end the string early for drivers that copy it as a C string.
  if (target.connectString.find('\0') != std::string::npos)
    return Status::Fail(StatusKind::BadConnectionString, "接続文字列に NUL 文字が含まれています。");
  // SQLDriverConnect takes the length as an SQLSMALLINT: a longer string would reach the
  // driver cut short.
  const std::optional<std::u16string> wide = Utf8ToUtf16(target.connectString);
  if (wide && wide->size() > kMaxOdbcConnectUnits) {
    return Status::Fail(StatusKind::BadConnectionString, "接続文字列が長すぎます（" + std::to_string(wide->size()) +
                                                             " 文字）。ODBC ドライバに渡せるのは " +
                                                             std::to_string(kMaxOdbcConnectUnits) + " 文字までです。");
  }
  out = std::move(target);
  return Status::Ok();
}

}  // namespace vintrel
