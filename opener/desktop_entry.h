// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Desktop entries (freedesktop .desktop files): finding one by its id, reading the keys needed
// to start its application, and turning its Exec line into a program and arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

struct DesktopEntry {
  std::string path;  // the file it was read from
  std::string exec;
  std::string name;
  std::string icon;
  bool hidden = false;    // Hidden=true: the entry counts as deleted
  bool terminal = false;  // Terminal=true: the program runs in a terminal
};

// The file of the desktop entry with the id `desktopId` (such as "org.example.Viewer.desktop"),
// searched in $XDG_DATA_HOME and $XDG_DATA_DIRS in their order of precedence.
std::optional<std::string> FindDesktopFile(std::string_view desktopId);

// The [Desktop Entry] group's Exec, Name, Icon, Hidden and Terminal; nullopt when the file cannot be read or has no
// such group.
std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path);

// The program and its arguments that open `file`: the Exec line unquoted, its field codes
// expanded, and `file` added at the end when the line takes no file. nullopt when the line is
// empty or malformed.
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry, const std::string& file);

}  // namespace vintrel
