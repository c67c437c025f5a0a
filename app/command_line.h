// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window program's command line: `vintrel [FOLDER | FILE]`, --help, --version.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

struct WindowCommandLine {
  enum class Action { Start, Help, Version, Usage };
  Action action = Action::Start;
  // Start: the folder to change into before anything is loaded; empty: stay where started.
  std::filesystem::path folder;
  // Usage: what was wrong (Japanese), printed before the usage.
  std::string error;
};

// Reads the arguments after the program's name. FOLDER must be a folder; FILE must be named
// VRstartup.txt and stand in a folder (the file itself may be missing: the window says so).
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string_view>& args);

std::string WindowUsageText();
std::string WindowHelpText();
std::string WindowVersionText();

}  // namespace vintrel
