// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How an ODBC column's values reach the store: the kind its description gives, and the text
// the database's own client library gives for the same value. The native paths (libpq,
// libsqlite3) are the reference; a driver's text that differs from theirs is turned into
// theirs here, one value at a time.
#include <cstdint>
#include <string>
#include <string_view>

#include "records/result_store.h"

namespace vintrel {

// What a column's driver texts need to equal the native client's.
enum class OdbcTextFix : std::uint8_t {
  None,
  PgBoolean,      // psqlODBC: "1" (or "-1") and "0" for libpq's "t" and "f"
  PgUuid,         // psqlODBC: upper-case hexadecimal for libpq's lower-case
  PgTimestamp,    // psqlODBC: "9999-01-01 00:00:00 BC" for -infinity
  PgTimestampTz,  // psqlODBC: the session's wall time without its offset
  MariaDbBit,     // MariaDB Connector/ODBC: BIT(1) as its one raw byte, 0x00 or 0x01
};

struct OdbcColumnForm {
  ValueKind kind = ValueKind::Text;
  OdbcTextFix fix = OdbcTextFix::None;
  // PgTimestampTz: the offset the session's TimeZone has from `zoneFromYear` on ("+09"),
  // empty when the zone's offset changes with the seasons or is not known here.
  std::string zoneOffset;
  int zoneFromYear = 0;
};

struct OdbcDriverProfile;

// A column's kind by its SQL type alone: SQL_BIT is Boolean; TINYINT to BIGINT Integer;
// NUMERIC and DECIMAL Decimal (also with scale 0, as PostgreSQL's own numeric is); REAL, FLOAT
// and DOUBLE Float; the date, time and timestamp types their kinds (SQL Server's datetimeoffset
// TimestampTz); the binary types Binary; the rest, GUIDs included, Text.
ValueKind KindOfOdbcSqlType(int sqlType);

OdbcColumnForm OdbcForm(ValueKind kind, OdbcTextFix fix);

// A column as SQLDescribeCol (`sqlType`) and SQL_DESC_TYPE_NAME (`typeName`) describe it, as
// the driver's family reads it (by the SQL type when the family says nothing more).
OdbcColumnForm DescribeOdbcColumn(const OdbcDriverProfile& driver, int sqlType, std::string_view typeName);

// Whether the column's texts need the session's TimeZone (see SetSessionZone).
bool NeedsSessionZone(const OdbcColumnForm& form);

// Gives a PgTimestampTz column the offset of the PostgreSQL session's TimeZone `zone`, when
// that zone keeps one offset: UTC and its aliases and Etc/GMT±n always, Asia/Tokyo (Japan)
// from 1952 on. Otherwise the driver's text stays without its offset.
void SetSessionZone(OdbcColumnForm& form, std::string_view zone);

// Turns the driver's text of one value that is not NULL (UTF-8) into the store's, in place.
void ToStoreText(const OdbcColumnForm& form, std::string& text);

}  // namespace vintrel
