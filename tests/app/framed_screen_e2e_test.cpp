// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a small screen of its own (1024x768 at one and a half times the scale)
// where openbox frames the windows: a window manager places the frame only after the window is
// shown, and only then are frames and placements as a user's desktop has them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/app/e2e_fixture.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/x_display.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::FocusWindow;
using test::OnDisplay;
using test::ProcessOptions;
using test::Program;
using test::RunProcess;
using test::StartProcess;
using test::TempDir;
using test::Xdotool;
using namespace std::chrono_literals;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// A process of the test's, ended and waited for when the test leaves it.
class Helper {
 public:
  Helper(const std::vector<std::string>& argv, const std::string& display) {
    ProcessOptions options;
    if (!display.empty()) options.extraEnv = {"DISPLAY=" + display};
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = StartProcess(argv, options, quiet, quiet);
    close(quiet);
  }
  ~Helper() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

bool OnPath(const std::string& program) { return RunProcess({"/bin/sh", "-c", "command -v " + program}).exitCode == 0; }

// Polls `done` every 50 ms for up to 20 seconds; whether it came true.
template <typename Condition>
bool Eventually(Condition done) {
  for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(50ms))
    if (done()) return true;
  return false;
}

// A window's place as the X server has it, in the screen's pixels.
struct Placement {
  int x = 0, y = 0, width = 0, height = 0;       // the window without its frame
  int left = 0, right = 0, top = 0, bottom = 0;  // the frame's margins; all 0 before it is framed
  bool framed() const { return left + right + top + bottom > 0; }
  bool frameOnScreen() const {
    return x - left >= 0 && y - top >= 0 && x + width + right <= kScreenWidth && y + height + bottom <= kScreenHeight;
  }
};

Placement PlacementOf(const std::string& display, const std::string& id) {
  Placement p;
  const std::string info = OnDisplay(display, "xwininfo -id " + id, false);
  const auto field = [&](const std::string& name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + name.size()));
  };
  p.x = field("Absolute upper-left X:");
  p.y = field("Absolute upper-left Y:");
  p.width = field("Width:");
  p.height = field("Height:");
  const std::string extents = OnDisplay(display, "xprop -id " + id + " _NET_FRAME_EXTENTS", false);
  const std::size_t equals = extents.find('=');
  if (equals != std::string::npos)
    std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &p.left, &p.right, &p.top, &p.bottom);
  return p;
}

std::string Describe(const Placement& p) {
  return "window " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
         std::to_string(p.height) + ", frame " + std::to_string(p.left) + " " + std::to_string(p.right) + " " +
         std::to_string(p.top) + " " + std::to_string(p.bottom);
}

// A display number no server is using.
std::string FreeDisplay() {
  for (int n = 200; n < 300; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) && !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
  return {};
}

class FramedSmallScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_OR_SKIP(OnPath("Xvfb"), "Xvfb is not installed");
    REQUIRE_OR_SKIP(OnPath("openbox"), "openbox is not installed");
    display_ = FreeDisplay();
    ASSERT_FALSE(display_.empty());
    const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    server_.emplace(std::vector<std::string>{"Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                    std::string());
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + display_.substr(1)); }));
    manager_.emplace(std::vector<std::string>{"openbox"}, display_);
    ASSERT_TRUE(manager_->started());
    // Openbox announces itself on the root window once it manages the screen.
    ASSERT_TRUE(Eventually([&] {
      return OnDisplay(display_, "xprop -root _NET_SUPPORTING_WM_CHECK", false).find("window id") != std::string::npos;
    }));
  }

  std::string display_;
  TempDir dir_;
  // The window manager ends before its server.
  std::optional<Helper> server_;
  std::optional<Helper> manager_;

  void TearDown() override {
    manager_.reset();
    server_.reset();
  }
};

// Three starts in a row, each closed by the window manager's close key: every time the frame,
// title bar included, lies on the screen, and with it the status line at the window's bottom.
TEST_F(FramedSmallScreen, TheWholeFrameStaysOnTheScreenOverRestartsAtScaleOneAndAHalf) {
  const std::string eol = "\r\n";
  test::WriteAll(dir_ / "VRstartup.txt", "[mainbegin]" + eol + "[connect]Provider=SQLite;Data Source=sample.db" + eol +
                                             "[category]" + test::Sj("社員") + eol + "[title]" + test::Sj("一覧") +
                                             eol + "[querybegin]" + eol + "SELECT 1" + eol + "[queryend]" + eol +
                                             "[mainend]" + eol);
  TempDir config;
  const test::ProgramEnvironment environment{{"QT_SCALE_FACTOR", "1.5"}, {"XDG_CONFIG_HOME", config.path().string()}};
  for (int start = 1; start <= 3; ++start) {
    Program program(dir_.path(), display_, environment);
    const std::string id = FocusWindow(display_, test::WholeName(kWindowTitle));
    ASSERT_FALSE(id.empty()) << "start " << start;
    Placement placed;
    const bool onScreen = Eventually([&] {
      placed = PlacementOf(display_, id);
      return placed.framed() && placed.frameOnScreen();
    });
    EXPECT_TRUE(onScreen) << "start " << start << ": " << Describe(placed);
    // Not a sliver: the window keeps most of the screen.
    EXPECT_GT(placed.height, kScreenHeight / 2) << "start " << start << ": " << Describe(placed);
    Xdotool(display_, "windowactivate --sync " + id);
    Xdotool(display_, "key alt+F4");
    ASSERT_EQ(program.WaitForExit(20), 0) << "start " << start;
    EXPECT_TRUE(std::filesystem::exists(config.path() / "vintrel" / "vintrel.conf"));
  }
}

}  // namespace
}  // namespace vintrel
