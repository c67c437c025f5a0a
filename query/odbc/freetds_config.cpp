// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/freetds_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "query/connection_string.h"

namespace vintrel {
namespace {

// Finds out whether the environment or a FreeTDS configuration file already settles the protocol
// version. TDSVER is asked first, then the one file that ConfigFile picks is read line by line,
// remembering whether the current section applies. A file that cannot be opened yields no lines,
// and so false.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool NamesVersion(std::string_view value) { return !value.empty() && !SameName(value, "auto"); }

// The file FreeTDS reads, in its own order of preference.
std::filesystem::path ConfigFile() {
  // A file named here is taken without checking that it exists, unlike the one in the home folder.
  if (const char* named = std::getenv("FREETDSCONF"); named && *named) return named;
  std::error_code ec;
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::filesystem::path own = std::filesystem::path(home) / ".freetds.conf";
    if (std::filesystem::exists(own, ec)) return own;
  }
  return "/etc/freetds/freetds.conf";
}

}  // namespace

bool FreeTdsConfigNamesVersion(const std::string& server) {
  if (const char* tdsver = std::getenv("TDSVER"); tdsver && NamesVersion(Trim(tdsver))) return true;
  std::ifstream in(ConfigFile());
  std::string line;
  bool inScope = false;
  while (std::getline(in, line)) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';' || text.front() == '#') continue;
    if (text.front() == '[') {
      // For "[global]" the bracket is at 7, so 6 characters are taken; without a closing bracket
      // the rest of the line is the name.
      const std::string_view section = Trim(text.substr(1, text.find(']') - 1));
      inScope = SameName(section, "global") || (!server.empty() && SameName(section, server));
      continue;
    }
    const std::size_t eq = text.find('=');
    if (!inScope || eq == std::string_view::npos) continue;
    // One named version in either section is enough; an "auto" elsewhere does not undo it.
    if (SameName(Trim(text.substr(0, eq)), "tds version") && NamesVersion(Trim(text.substr(eq + 1)))) return true;
  }
  return false;
}

}  // namespace vintrel
