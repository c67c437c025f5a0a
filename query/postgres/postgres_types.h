// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a PostgreSQL type OID says of its values: their kind and the type's name. The built-in
// types' OIDs are fixed; any other type (an enum, a domain, an extension's) is Text, unnamed.
#include <string_view>

#include "records/result_store.h"

namespace vintrel {

struct PostgresType {
  ValueKind kind = ValueKind::Text;
  std::string_view name;  // pg_type's typname; empty for a type not listed
};

// int2, int4, int8 and oid are Integer; numeric Decimal; float4 and float8 Float; bool
// Boolean; date, time, timestamp and timestamptz their own kinds; bytea Binary. money (its
// text carries the currency's symbol and separators), timetz (a time of day with a zone has
// no spreadsheet form), interval, uuid, json and the rest are Text.
PostgresType PostgresTypeOf(unsigned oid);

// The scale that a numeric column's type modifier declares (numeric(12,2): 2), or -1 for an
// unconstrained numeric. A negative scale (numeric(3,-2) rounds to hundreds) leaves no digits
// after the point: 0.
int PostgresNumericScale(int typmod);

}  // namespace vintrel
