/*
 * Turns the type a column was declared with into a value kind by searching its upper-cased name,
 * without any size in parentheses, for known parts, where the first match wins.
 */
#include "query/sqlite_type_kind.h"

#include <string>

namespace vintrel {

ValueKind SqliteDeclaredKind(std::string_view declared) {
  std::string name(declared.substr(0, declared.find('(')));
  for (char& c : name) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  // An empty declaration, or one of blanks alone, names no type.
  if (name.empty()) return ValueKind::Dynamic;
  const auto has = [&](std::string_view part) { return name.find(part) != std::string::npos; };
  if (has("BOOL")) return ValueKind::Boolean;
  if (name.rfind("DATETIME", 0) == 0 || has("TIMESTAMP"))
    return has("TIMESTAMPTZ") || has("WITH TIME ZONE") ? ValueKind::TimestampTz : ValueKind::Timestamp;
  if (name == "DATE") return ValueKind::Date;
  if (name == "TIME" || name == "TIME WITHOUT TIME ZONE") return ValueKind::Time;
  // Must precede the tests below: "CHARINT" holds both INT and CHAR, and SQLite gives it integer
  // affinity.
  if (has("INT")) return ValueKind::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return ValueKind::Text;
  if (has("BLOB")) return ValueKind::Binary;
  if (has("REAL") || has("FLOA") || has("DOUB")) return ValueKind::Float;
  if (has("NUM") || has("DEC")) return ValueKind::Decimal;
  return ValueKind::Text;
}

}  // namespace vintrel
