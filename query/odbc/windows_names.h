// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ODBC driver names that catalogues written on Windows give, and the family whose installed
// driver stands in for each, so that such a catalogue runs unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "query/odbc/driver_profile.h"

namespace vintrel {

struct WindowsDriverName {
  // Compared without regard to case; '#' stands for a version number ("8.0", "17", "3.1").
  std::string_view pattern;
  const OdbcDriverProfile* profile;
};

// Every name mapped, family after family in the profile table's order.
std::vector<WindowsDriverName> WindowsDriverNames();

// The family whose Windows names `driver` matches, or nullptr.
const OdbcDriverProfile* FindWindowsDriver(std::string_view driver);

}  // namespace vintrel
