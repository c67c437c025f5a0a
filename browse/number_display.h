// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the grid shows a number: read as an amount, with a comma between every three digits of
// its whole part. Only what is shown changes; the copies, the exports, the sort and the value
// itself keep the database's text.
#include <string>
#include <string_view>

#include "records/result_store.h"

namespace vintrel {

// Whether a field's numbers are grouped: a year (MariaDB's YEAR, a column whose type is named
// "year") reads as a year, not an amount.
bool GroupsDigits(const FieldInfo& field);

// The text shown for a value of `kind` (the cell's own kind) whose database text is `text`:
// - Integer, Decimal: "[-+]digits[.digits]" with its whole part grouped ("1,250,000.50"), the
//   digits after the point as given;
// - Float: the shortest text that reads back as the same double, grouped when it has no
//   exponent ("1250000.0" shows "1,250,000"; 1e300 shows "1e+300");
// - any other kind, and a text that does not read as that kind promises (NaN, the infinities,
//   a text SQLite keeps in a number column), as given.
std::string ShownNumber(std::string_view text, ValueKind kind);

}  // namespace vintrel
