// SPDX-License-Identifier: GPL-3.0-or-later
// The process entry: the command line, then the application titled "Vintrel" and its one window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/VRmain.h"
#include "app/application.h"
#include "app/command_line.h"
#include "query/connection.h"
#include "query/odbc/psqlodbc_log_folder.h"

int main(int argc, char** argv) {
  using vintrel::WindowCommandLine;
  // Read before the application starts, so that --help and a wrong argument need no display.
  const WindowCommandLine line =
      vintrel::ParseWindowCommandLine(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case WindowCommandLine::Action::Help:
      std::fputs(vintrel::WindowHelpText().c_str(), stdout);
      return 0;
    case WindowCommandLine::Action::Version:
      std::fputs(vintrel::WindowVersionText().c_str(), stdout);
      return 0;
    case WindowCommandLine::Action::Usage:
      std::fprintf(stderr, "vintrel: %s\n%s", line.error.c_str(), vintrel::WindowUsageText().c_str());
      return 1;
    case WindowCommandLine::Action::Start:
      break;
  }
  // Everything after this (loading, relative Data Source paths, the save) works from there.
  if (!line.folder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(line.folder, ec);
    if (ec) {
      std::fprintf(stderr, "vintrel: フォルダに移動できません: %s\n", line.folder.c_str());
      return 1;
    }
  }
  int code = 0;
  {
    // Before anything asks the driver manager, which reads where its files are only once.
    const vintrel::PsqlOdbcLogFolder odbcLogFolder;
    vintrel::VintrelApplication app(argc, argv);
    vintrel::TMainForm MainForm;
    MainForm.show();
    code = app.exec();
  }
  // A run left to a driver that has not returned still holds the driver's library: ending
  // the process here keeps the libraries' exit-time clean-up from running under its feet.
  if (vintrel::Connection::AbandonedRuns() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
