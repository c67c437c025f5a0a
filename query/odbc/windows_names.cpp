// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/windows_names.h"

namespace vintrel {
namespace {

// Ties Windows driver names to driver profiles by walking the profile table, either listing each
// pattern or finding the first one that fits a whole name.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Matches(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    if (pattern.front() == '#') {
      if (name.empty() || !IsDigit(name.front())) return false;
      // Takes the full run of digits and dots without backtracking: '#' consumes all of "8.0", so
      // a digit or dot right after '#' in a pattern can't match.
      std::size_t n = 0;
      while (n < name.size() && (IsDigit(name[n]) || name[n] == '.')) ++n;
      pattern.remove_prefix(1);
      name.remove_prefix(n);
      continue;
    }
    // With no '#' left, find gives npos, which min cuts to the pattern's remaining length.
    const std::size_t literal = std::min(pattern.find('#'), pattern.size());
    if (name.size() < literal || !SameName(name.substr(0, literal), pattern.substr(0, literal))) return false;
    pattern.remove_prefix(literal);
    name.remove_prefix(literal);
  }
  return name.empty();
}

}  // namespace

std::vector<WindowsDriverName> WindowsDriverNames() {
  std::vector<WindowsDriverName> names;
  for (const OdbcDriverProfile* profile : OdbcDriverProfiles())
    for (std::string_view pattern : profile->windowsNames) names.push_back({pattern, profile});
  return names;
}

const OdbcDriverProfile* FindWindowsDriver(std::string_view driver) {
  // Table order decides when patterns of two profiles overlap.
  for (const OdbcDriverProfile* profile : OdbcDriverProfiles())
    for (std::string_view pattern : profile->windowsNames)
      if (Matches(pattern, driver)) return profile;
  return nullptr;
}

}  // namespace vintrel
