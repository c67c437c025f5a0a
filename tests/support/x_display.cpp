// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/x_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/process.h"

namespace vintrel::test {

using namespace std::chrono_literals;

// Commands go through /bin/sh with DISPLAY set, and their printed output is the answer. The window
// functions build on this by repeating an xdotool search until the wanted window shows or goes,
// then hand back its id for later calls. Names and arguments are pasted into the shell text, so
// the caller must quote them for the shell.
std::string OnDisplay(const std::string& display, const std::string& shellCommand, bool mustSucceed) {
  ProcessOptions options;
  options.extraEnv = {"DISPLAY=" + display};
  const ProcessResult result = RunProcess({"/bin/sh", "-c", shellCommand}, options);
  if (mustSucceed) {
    EXPECT_EQ(result.exitCode, 0) << shellCommand << "\n" << result.err;
  }
  return result.out;
}

std::string Xdotool(const std::string& display, const std::string& args, bool mustSucceed) {
  // The timeout ends a stuck xdotool well before the two-minute guard would kill the shell and
  // fail the test.
  return OnDisplay(display, "timeout 20 xdotool " + args, mustSucceed);
}

// Escapes what a regular expression treats specially: "Run (1)?" becomes "^Run \(1\)\?$".
std::string WholeName(std::string_view name) {
  std::string pattern = "^";
  for (const char c : name) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

std::string FocusWindow(const std::string& display, const std::string& name) {
  // Polled rather than `search --sync`: a window closing while xdotool walks the tree (the
  // question before the main window, say) makes one search fail with X's BadWindow.
  std::string found;
  // About 20 seconds of sleeping at most, plus the searches. If nothing shows, the id is empty and
  // no failure is recorded, so the caller must check it.
  for (int i = 0; i < 400 && found.empty(); ++i) {
    found = Xdotool(display, "search --onlyvisible --name '" + name + "'", false);
    if (found.empty()) std::this_thread::sleep_for(50ms);
  }
  const std::string id = found.substr(0, found.find('\n'));
  // Without a window manager a window gets the keyboard only when it is given it.
  if (!id.empty()) Xdotool(display, "windowfocus --sync " + id);
  return id;
}

std::string OtherWindow(const std::string& display, const std::string& known, bool present) {
  for (int i = 0; i < 200; ++i) {
    // The pattern '.' matches any window whose name is not empty.
    const std::string all = Xdotool(display, "search --onlyvisible --name '.'", false);
    std::string other;
    for (std::size_t start = 0, end; other.empty() && (end = all.find('\n', start)) != std::string::npos;
         start = end + 1)
      if (all.substr(start, end - start) != known) other = all.substr(start, end - start);
    // Holds when a window was wanted and found, or when none was wanted and none is left; in the
    // second case the text returned is empty.
    if (other.empty() != present) return other;
    std::this_thread::sleep_for(50ms);
  }
  // Running out of time gives the opposite of success: empty when a window was wanted, some text
  // when it should have gone.
  return present ? std::string() : "still there";
}

std::string FocusNewWindow(const std::string& display, const std::string& name, const std::string& known, pid_t pid) {
  // --all: a window of that name and of that process, not of either.
  const std::string search = "search --all --onlyvisible " +
                             (pid ? "--pid " + std::to_string(pid) + " " : std::string()) + "--name '" + name + "'";
  std::string id;
  for (int i = 0; i < 400 && id.empty(); ++i) {
    const std::string all = Xdotool(display, search, false);
    for (std::size_t start = 0, end; id.empty() && (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      if (all.substr(start, end - start) != known) id = all.substr(start, end - start);
    if (id.empty()) std::this_thread::sleep_for(50ms);
  }
  // Focus is given only after the search is over, so a known window never receives it.
  if (!id.empty()) Xdotool(display, "windowfocus --sync " + id);
  return id;
}

std::string Screenshot(const std::string& display, const std::string& id) {
  // Started without a shell; the PNG bytes come back through standard output.
  const ProcessResult result = RunProcess({"import", "-display", display, "-window", id, "png:-"});
  EXPECT_EQ(result.exitCode, 0) << "import -window " << id << "\n" << result.err;
  return result.out;
}

std::string Clipboard(const std::string& display) {
  // The clipboard's text comes from the program that owns it, so xclip could wait on one that does
  // not answer. After 5 seconds the timeout turns that into a test failure.
  return OnDisplay(display, "timeout 5 xclip -o -selection clipboard");
}

}  // namespace vintrel::test
