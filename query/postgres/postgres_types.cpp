// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/postgres/postgres_types.h"

#include <algorithm>

namespace vintrel {

// Translates what a result column reports about itself, its type OID and its type modifier, into
// the value kind, type name and decimal scale that the PostgreSQL backend puts into its field
// descriptions. Both functions are pure and share no state; the backend's SetFields asks for the
// scale only once the OID has come out as Decimal.
PostgresType PostgresTypeOf(unsigned oid) {
  switch (oid) {
    case 16:
      return {ValueKind::Boolean, "bool"};
    case 17:
      return {ValueKind::Binary, "bytea"};
    case 18:
      return {ValueKind::Text, "char"};
    case 19:
      return {ValueKind::Text, "name"};
    case 20:
      return {ValueKind::Integer, "int8"};
    case 21:
      return {ValueKind::Integer, "int2"};
    case 23:
      return {ValueKind::Integer, "int4"};
    case 25:
      return {ValueKind::Text, "text"};
    case 26:
      return {ValueKind::Integer, "oid"};
    case 114:
      return {ValueKind::Text, "json"};
    case 142:
      return {ValueKind::Text, "xml"};
    case 700:
      return {ValueKind::Float, "float4"};
    case 701:
      return {ValueKind::Float, "float8"};
    case 790:
      return {ValueKind::Text, "money"};
    case 869:
      return {ValueKind::Text, "inet"};
    case 1042:
      return {ValueKind::Text, "bpchar"};
    case 1043:
      return {ValueKind::Text, "varchar"};
    case 1082:
      return {ValueKind::Date, "date"};
    case 1083:
      return {ValueKind::Time, "time"};
    case 1114:
      return {ValueKind::Timestamp, "timestamp"};
    case 1184:
      return {ValueKind::TimestampTz, "timestamptz"};
    case 1186:
      return {ValueKind::Text, "interval"};
    case 1266:
      return {ValueKind::Text, "timetz"};
    case 1700:
      return {ValueKind::Decimal, "numeric"};
    case 2950:
      return {ValueKind::Text, "uuid"};
    case 3802:
      return {ValueKind::Text, "jsonb"};
    default:
      return {};
  }
}

int PostgresNumericScale(int typmod) {
  // The modifier is 4 + (precision << 16 | scale), the scale as an 11-bit signed number.
  constexpr int kHeader = 4;
  if (typmod < kHeader) return -1;
  // The xor and the subtraction sign-extend bit 10. numeric(12,2) arrives as 786438: less 4 and
  // masked it is 2, xor gives 1026, minus 1024 is 2. A scale of -2 is stored as 0x7fe: xor gives
  // 1022, minus 1024 is -2, which the max below raises to 0.
  const int scale = (((typmod - kHeader) & 0x7ff) ^ 0x400) - 0x400;
  return std::max(scale, 0);
}

}  // namespace vintrel
