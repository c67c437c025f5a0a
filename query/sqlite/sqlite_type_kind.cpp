// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/sqlite/sqlite_type_kind.h"

#include <string>

#include "base/ascii_case.h"

namespace vintrel {

// The first test that matches decides, so their order is part of the result: "varchar(20)" is cut
// to "VARCHAR", passes the earlier tests and ends as Text.
ValueKind SqliteDeclaredKind(std::string_view declared) {
  std::string name(declared.substr(0, declared.find('(')));
  UpperAscii(name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  if (name.empty()) return ValueKind::Dynamic;
  const auto has = [&](std::string_view part) { return name.find(part) != std::string::npos; };
  if (has("BOOL")) return ValueKind::Boolean;
  if (name.rfind("DATETIME", 0) == 0 || has("TIMESTAMP"))
    return has("TIMESTAMPTZ") || has("WITH TIME ZONE") ? ValueKind::TimestampTz : ValueKind::Timestamp;
  // Whole names only, so that "TIME WITH TIME ZONE" matches neither line and falls through to
  // Text.
  if (name == "DATE") return ValueKind::Date;
  if (name == "TIME" || name == "TIME WITHOUT TIME ZONE") return ValueKind::Time;
  // Comes before the text names, as in SQLite's affinity rules: "CHARINT" is Integer.
  if (has("INT")) return ValueKind::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return ValueKind::Text;
  if (has("BLOB")) return ValueKind::Binary;
  if (has("REAL") || has("FLOA") || has("DOUB")) return ValueKind::Float;
  if (has("NUM") || has("DEC")) return ValueKind::Decimal;
  return ValueKind::Text;
}

// For "DECIMAL(10,2)" the inside is "10,2": the part before the comma must be a number, and the
// part after it is the scale, 2.
int SqliteDeclaredScale(std::string_view declared) {
  if (SqliteDeclaredKind(declared) != ValueKind::Decimal) return -1;
  const std::size_t open = declared.find('(');
  const std::size_t close = declared.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return -1;
  const std::string_view inside = declared.substr(open + 1, close - open - 1);
  const std::size_t comma = inside.find(',');
  const auto number = [](std::string_view digits) {
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
    // Four digits at most keep stoi within range, and a sign is no digit, so "DECIMAL(10,-2)"
    // gives -1.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return -1;
    return std::stoi(std::string(digits));
  };
  // The precision is checked though not returned: "NUMERIC(x,2)" has no scale.
  if (number(inside.substr(0, comma)) < 0) return -1;
  return comma == std::string_view::npos ? 0 : number(inside.substr(comma + 1));
}

}  // namespace vintrel
