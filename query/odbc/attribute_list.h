// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and editing the attributes of a driver's connection string while it is built.
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "query/connection_string.h"

namespace vintrel {

using AttributeList = std::vector<ConnectionAttribute>;

// A driver's option, with the other name the driver also reads it by ("" for none).
struct AllowedOption {
  std::string_view name, alias;
};

std::string Lowered(std::string_view s);

// Whether the attribute is named one of `names` (any letter case).
bool Is(const ConnectionAttribute& a, std::initializer_list<std::string_view> names);

// The value of the last attribute named one of `names`, or nullptr.
const std::string* Last(const AttributeList& list, std::initializer_list<std::string_view> names);
const std::string* Last(const AttributeList& list, std::string_view name);

// Sets `name` to `value`, replacing every attribute of that name.
void Put(AttributeList& list, std::string name, std::string value);

// Keeps, besides the driver or DSN, only the options in `allowed` (under either name).
void KeepAllowed(AttributeList& list, std::span<const AllowedOption> allowed);

// A whole number of at most nine digits, as time-outs are written in a string; none otherwise.
std::optional<int> WholeNumber(std::string_view v);

// The attribute's value as a time-out in seconds, or a Japanese refusal.
Status ReadSeconds(const ConnectionAttribute& a, int& out);

// `key` of the section `section` in the driver manager's file `file` (ODBC.INI, ODBCINST.INI);
// "" when there is none.
std::string IniValue(const std::string& section, std::string_view key, const char* file);

// `key` of the DSN the list names (ODBC.INI), "" without a DSN or the key.
std::string DsnValue(const AttributeList& list, std::string_view key);

}  // namespace vintrel
