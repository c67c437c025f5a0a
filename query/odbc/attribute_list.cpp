// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/attribute_list.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstring>

#include "base/ascii_case.h"

namespace vintrel {

std::string Lowered(std::string_view s) {
  std::string out(s);
  LowerAscii(out);
  return out;
}

bool Is(const ConnectionAttribute& a, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return SameName(a.name, n); });
}

// Searches from the end, so a later attribute overrides an earlier one. The pointer leads into the
// list: adding or erasing attributes may leave it dangling.
const std::string* Last(const AttributeList& list, std::initializer_list<std::string_view> names) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (Is(*it, names)) return &it->value;
  return nullptr;
}

const std::string* Last(const AttributeList& list, std::string_view name) { return Last(list, {name}); }

// Drops every attribute of that name before appending, so the new value is the only one left. Both
// strings are taken by value, so they survive the erasure even when copied from the list itself.
void Put(AttributeList& list, std::string name, std::string value) {
  std::erase_if(list, [&](const ConnectionAttribute& a) { return SameName(a.name, name); });
  list.push_back({std::move(name), std::move(value)});
}

void KeepAllowed(AttributeList& list, std::span<const AllowedOption> allowed) {
  std::erase_if(list, [&](const ConnectionAttribute& a) {
    // What selects the driver stays, whatever `allowed` holds.
    if (Is(a, {"Driver", "DSN"})) return false;
    return std::none_of(allowed.begin(), allowed.end(), [&](const AllowedOption& o) {
      // An empty alias means the option has none, so it is not compared.
      return SameName(a.name, o.name) || (!o.alias.empty() && SameName(a.name, o.alias));
    });
  });
}

std::optional<int> WholeNumber(std::string_view v) {
  // Nine digits at most fit an int, so stoi cannot throw: "030" gives 30, while "-1", " 5" and
  // "1234567890" give nullopt.
  if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return std::stoi(std::string(v));
}

// On failure `out` keeps its earlier value.
Status ReadSeconds(const ConnectionAttribute& a, int& out) {
  const std::optional<int> seconds = WholeNumber(a.value);
  if (!seconds) return Status::Fail(a.name + " には秒数を 0 から 999999999 までの整数で指定してください。");
  out = *seconds;
  return Status::Ok();
}

std::string IniValue(const std::string& section, std::string_view key, const char* file) {
  if (section.empty()) return section;  // an empty section name would read the first section
  char buffer[1024] = {};
  const int n = SQLGetPrivateProfileString(section.c_str(), std::string(key).c_str(), "", buffer, sizeof buffer, file);
  // The length is measured within the buffer, not taken from n. A missing key and an empty value
  // both come back as an empty string.
  return n > 0 ? std::string(buffer, strnlen(buffer, sizeof buffer)) : std::string();
}

std::string DsnValue(const AttributeList& list, std::string_view key) {
  const std::string* dsn = Last(list, "DSN");
  return dsn ? IniValue(*dsn, key, "ODBC.INI") : std::string();
}

}  // namespace vintrel
