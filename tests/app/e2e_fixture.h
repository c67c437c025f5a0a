// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real program in a real X server: the program started as a process of its own, and the
// fixture of every end-to-end test (the display, a temporary folder, the program started in it).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/version.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/x_display.h"
#include "tests/test_util.h"

namespace vintrel::test {

// Variables set for the program, beside those of the test.
using ProgramEnvironment = std::vector<std::pair<std::string, std::string>>;

// The program, started in `folder` on `display` with `environment` set as well, and with a
// configuration folder of its own (config()) unless `environment` names one; killed if the test
// leaves it running.
class Program {
 public:
  Program(const std::filesystem::path& folder, const std::string& display, const ProgramEnvironment& environment = {},
          const std::vector<std::string>& arguments = {}) {
    ProcessOptions options;
    options.cwd = folder;
    options.removedEnv = {"QT_QPA_PLATFORM"};
    const auto unlessGiven = [&](const std::string& name, const std::string& value) {
      for (const auto& given : environment)
        if (given.first == name) return;
      options.extraEnv.push_back(name + "=" + value);
    };
    for (const auto& [name, value] : environment) options.extraEnv.push_back(name + "=" + value);
    unlessGiven("DISPLAY", display);
    unlessGiven("XDG_CONFIG_HOME", config_.path().string());
    std::vector<std::string> argv{VINTREL_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Its messages go where the test's own go.
    pid_ = StartProcess(argv, options, STDOUT_FILENO, STDERR_FILENO);
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << VINTREL_BINARY << " in " << folder;
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit status, or -1 if it is still running after `seconds` (or never started).
  int WaitForExit(int seconds) {
    for (int i = 0; pid_ > 0 && i < seconds * 20; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  const std::filesystem::path& config() const { return config_.path(); }
  pid_t pid() const { return pid_; }

 private:
  TempDir config_;
  pid_t pid_ = -1;
};

// An end-to-end test: the X server VINTREL_TEST_DISPLAY names (without one the test is skipped,
// or fails under VINTREL_REQUIRE_ALL=1), a temporary folder for the catalogue, and the program
// started in it.
class WindowEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("VINTREL_TEST_DISPLAY");
    REQUIRE_OR_SKIP(display && *display, "VINTREL_TEST_DISPLAY names no X server");
    display_ = display;
  }

  // The program started in the test's folder.
  Program Start(const ProgramEnvironment& environment = {}) { return Program(dir_.path(), display_, environment); }
  // The program started in `folder` with `arguments`.
  Program StartIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    return Program(folder, display_, {}, arguments);
  }

  // The pattern the main window's title matches.
  static std::string MainWindowName() { return WholeName(kWindowTitle); }
  // The main window once it shows, given the keyboard; empty if it never shows.
  std::string FocusMainWindow() const { return FocusWindow(display_, MainWindowName()); }

  std::string display_;
  TempDir dir_;
};

}  // namespace vintrel::test
