// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/odbc_value_text.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>

#include "base/ascii_case.h"
#include "query/odbc/driver_profile.h"

namespace vintrel {
namespace {

// SQL Server's own types, which its drivers describe with these codes.
constexpr int kSqlServerTime = -154;
constexpr int kSqlServerTimestampOffset = -155;

}  // namespace

// Both generations of ODBC date and time codes are matched, ODBC 2's SQL_DATE, SQL_TIME and
// SQL_TIMESTAMP beside ODBC 3's SQL_TYPE_ ones, so a driver may report either. An unlisted code is
// not an error: it becomes Text.
ValueKind KindOfOdbcSqlType(int sqlType) {
  switch (sqlType) {
    case SQL_BIT:
      return ValueKind::Boolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return ValueKind::Integer;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return ValueKind::Decimal;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ValueKind::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return ValueKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlServerTime:
      return ValueKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return ValueKind::Timestamp;
    case kSqlServerTimestampOffset:
      return ValueKind::TimestampTz;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ValueKind::Binary;
    default:
      return ValueKind::Text;
  }
}

OdbcColumnForm OdbcForm(ValueKind kind, OdbcTextFix fix) {
  OdbcColumnForm form;
  form.kind = kind;
  form.fix = fix;
  return form;
}

namespace {

// psqlODBC writes -infinity as a year that no PostgreSQL timestamp has.
constexpr std::string_view kPsqlMinusInfinity = "9999-01-01 00:00:00 BC";

}  // namespace

// A profile may leave `describe` null; its columns then get their kind from the SQL type alone and
// no text fix.
OdbcColumnForm DescribeOdbcColumn(const OdbcDriverProfile& driver, int sqlType, std::string_view typeName) {
  return driver.describe ? driver.describe(sqlType, typeName) : OdbcForm(KindOfOdbcSqlType(sqlType), OdbcTextFix::None);
}

bool NeedsSessionZone(const OdbcColumnForm& form) { return form.fix == OdbcTextFix::PgTimestampTz; }

// The offset is cleared first, so each return that recognises no zone leaves it empty, which
// ToStoreText takes as "leave the text alone".
void SetSessionZone(OdbcColumnForm& form, std::string_view zone) {
  form.zoneOffset.clear();
  form.zoneFromYear = 0;
  if (zone.size() > 4 && EqualsAsciiNoCase(zone.substr(0, 4), "Etc/")) zone.remove_prefix(4);
  // GMT+0 and GMT-0 have to be caught here, because the hour check further down turns 0 away.
  for (std::string_view utc : {"UTC", "UCT", "GMT", "GMT0", "GMT+0", "GMT-0", "Universal", "Zulu", "Greenwich"}) {
    if (EqualsAsciiNoCase(zone, utc)) {
      form.zoneOffset = "+00";
      return;
    }
  }
  // POSIX's sign: Etc/GMT-9 is nine hours ahead of UTC.
  if (zone.size() >= 5 && zone.size() <= 6 && EqualsAsciiNoCase(zone.substr(0, 3), "GMT") &&
      (zone[3] == '+' || zone[3] == '-')) {
    // The length check leaves one or two characters here, so once they are known to be digits atoi
    // cannot overflow.
    const std::string_view digits = zone.substr(4);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return;
    const int hours = std::atoi(std::string(digits).c_str());
    if (hours < 1 || hours > 14) return;
    // The sign is flipped and the hour padded to two digits: "GMT-9" gives "+09", "GMT+11" gives
    // "-11".
    form.zoneOffset = (zone[3] == '-' ? "+" : "-") + std::string(hours < 10 ? "0" : "") + std::to_string(hours);
    return;
  }
  // Japan last kept summer time in 1951.
  if (EqualsAsciiNoCase(zone, "Asia/Tokyo") || EqualsAsciiNoCase(zone, "Japan")) {
    form.zoneOffset = "+09";
    form.zoneFromYear = 1952;
  }
}

void ToStoreText(const OdbcColumnForm& form, std::string& text) {
  switch (form.fix) {
    case OdbcTextFix::None:
      return;
    case OdbcTextFix::PgBoolean:
      if (text == "0")
        text = "f";
      else if (text == "1" || text == "-1")
        text = "t";
      return;
    case OdbcTextFix::PgUuid:
      // Only A to F change, whatever the locale; digits and hyphens stay.
      for (char& c : text) c = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
      return;
    case OdbcTextFix::PgTimestamp:
      if (text == kPsqlMinusInfinity) text = "-infinity";
      return;
    case OdbcTextFix::MariaDbBit:
      // The driver passes the bit's byte on as a character; as UTF-16 it ends the text at a 0
      // byte, as UTF-8 it keeps it.
      if (text.empty() || text == std::string_view("\0", 1))
        text = "0";
      else if (text == "\x01")
        text = "1";
      return;
    case OdbcTextFix::PgTimestampTz: {
      // This must come before the era check: the marker itself ends in " BC" and would otherwise
      // be given an offset as if it were a real time.
      if (text == kPsqlMinusInfinity) {
        text = "-infinity";
        return;
      }
      // "YYYY-MM-DD HH:MM:SS[.ffffff][ BC]": the offset goes after the time, before any era.
      if (form.zoneOffset.empty() || text.size() < 19 || text[4] != '-' || text[10] != ' ') return;
      // With UTC, "0044-03-15 12:00:00 BC" becomes "0044-03-15 12:00:00+00 BC". A zone with a
      // starting year leaves BC texts as they are, since they all lie before it.
      if (text.size() > 3 && text.compare(text.size() - 3, 3, " BC") == 0) {
        if (form.zoneFromYear == 0) text.insert(text.size() - 3, form.zoneOffset);
        return;
      }
      // For Asia/Tokyo, a 1951 text stays bare and "1952-01-01 00:00:00" gains "+09"; a starting
      // year of 0 lets every year through.
      if (std::atoi(text.substr(0, 4).c_str()) >= form.zoneFromYear) text += form.zoneOffset;
      return;
    }
  }
}

}  // namespace vintrel
