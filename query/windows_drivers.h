#pragma once
// ODBC driver names that catalogues written on Windows give, and which installed driver
// stands in for each, so that such a catalogue runs unchanged.
#include <span>
#include <string>
#include <string_view>

namespace vintrel {

enum class DriverFamily { MariaDb, SqlServer, PsqlOdbc, SqliteOdbc };

struct WindowsDriverName {
  // Compared without regard to case; '#' stands for a version number ("8.0", "17", "3.1").
  std::string_view pattern;
  DriverFamily family;
};

// Every name mapped, in the order the README lists them.
std::span<const WindowsDriverName> WindowsDriverNames();

// The entry whose pattern `driver` matches, or nullptr.
const WindowsDriverName* FindWindowsDriver(std::string_view driver);

// How the README writes the pattern: `MySQL ODBC <n> Unicode Driver`.
std::string ReadmeDriverPattern(const WindowsDriverName& name);

// What the family's Debian package is called, for the message when none is installed.
std::string_view DriverFamilyPackage(DriverFamily family);

}  // namespace vintrel
