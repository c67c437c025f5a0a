// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kind of value an SQLite column holds, read from the type it was declared with. SQLite
// stores any value in any column; the declaration is all a typed format has to go by.
#include <string_view>

#include "records/result_store.h"

namespace vintrel {

// By SQLite's affinity rules, after the date, time and boolean names people declare:
//   BOOL…                                   Boolean
//   DATETIME…, …TIMESTAMP…                  Timestamp (TimestampTz with TIMESTAMPTZ or WITH TIME ZONE)
//   DATE, TIME                              Date, Time (a time with its zone is Text)
//   …INT…                                   Integer
//   …CHAR…, …CLOB…, …TEXT…                  Text
//   …BLOB…                                  Binary
//   …REAL…, …FLOA…, …DOUB…                  Float
//   …NUM…, …DEC…                            Decimal
// Letter case and a size in parentheses do not count. No declaration (an expression) is
// Dynamic: each value then has its storage class's kind. Any other name is Text: SQLite would
// give it numeric affinity, but the name says nothing of numbers (STRING, JSON, UUID).
ValueKind SqliteDeclaredKind(std::string_view declared);

// The scale that a Decimal declaration gives its values: DECIMAL(10,2) 2, NUMERIC(10) 0; -1
// when it gives none (NUMERIC) or the declaration is not Decimal.
int SqliteDeclaredScale(std::string_view declared);

}  // namespace vintrel
