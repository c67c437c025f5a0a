// The real program in a real X server, driven by xdotool as a user would drive it: start it in
// a folder holding a catalogue, type a new value into a parameter, save and close with the
// menu command's access key, and compare the file's bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ReadAll;
using test::Sj;
using test::TempDir;
using test::WriteAll;

// One block as the program writes it.
std::string Block(const std::string& update1) {
  const std::string eol = "\r\n";
  return "[mainbegin]" + std::string(121, '=') + eol + "[connect]Provider=SQLite;Data Source=sample.db" + eol +
         "[category]" + Sj("社員") + eol + "[title]" + Sj("部署別社員一覧") + eol + "[use]" + Sj("部署を指定します。") + eol +
         "[parameter]" + Sj("【部署コード】10=営業部") + "[initial value]10[update value]" + update1 + eol +
         "[parameter]" + Sj("【名前】部分一致") + "[initial value][update value]" + Sj("山田") + eol +
         "[querybegin]" + Sj("--▼クエリー本文ここから--") + eol + "SELECT * FROM employees" + eol +
         Sj("WHERE dept_code = 【部署コード】 AND name LIKE '%【名前】%'") + eol + "[queryend]" +
         Sj("--▲クエリー本文ここまで--") + eol + "[mainend]" + std::string(123, '=') + eol + eol;
}

// The program, started in `folder` on `display`; killed if the test leaves it running.
class Program {
 public:
  Program(const std::string& folder, const std::string& display) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("QT_QPA_PLATFORM");
      execl(VINTREL_BINARY, VINTREL_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit status, or -1 if it is still running after `seconds`.
  int WaitForExit(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

// Runs an xdotool command on `display`; returns its output.
std::string Xdotool(const std::string& display, const std::string& args) {
  const std::string command = "DISPLAY=" + display + " timeout 20 xdotool " + args;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) out += buffer.data();
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  return out;
}

TEST(WindowEndToEnd, TypedValueIsSavedByTheSaveAndCloseCommand) {
  const char* display = std::getenv("VINTREL_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "VINTREL_TEST_DISPLAY names no X server";
  TempDir dir;
  WriteAll(dir / "VRstartup.txt", Block("10"));

  Program program(dir.path().string(), display);
  const std::string window = Xdotool(display, "search --sync --name '^Vintrel Ver\\.1\\.1\\.0\\.0$'");
  ASSERT_FALSE(window.empty());
  const std::string id = window.substr(0, window.find('\n'));
  // Without a window manager the window gets the keyboard only when it is given it.
  Xdotool(display, "windowfocus --sync " + id);
  // The focus starts on the category list; two Tabs reach the grid, whose current cell is the
  // first parameter's value, with the editor open and its text selected.
  Xdotool(display, "key --delay 50 Tab Tab");
  Xdotool(display, "type --delay 50 4207");
  Xdotool(display, "key BackSpace");
  Xdotool(display, "key alt+c");
  EXPECT_EQ(program.WaitForExit(20), 0);
  EXPECT_EQ(ReadAll(dir / "VRstartup.txt"), Block("420"));
}

}  // namespace
}  // namespace vintrel
