// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <thread>

#include "tests/test_util.h"

// Runs a program without a shell and collects its exit, peak memory and output. RunProcess opens
// files in a temporary folder, StartProcess gives them to the child as its output, WaitProcess
// waits under the guard, and the files are read once the child has ended. With files instead of
// pipes, a program that prints a lot cannot block on a full pipe while the parent only waits.
extern char** environ;

namespace vintrel::test {
namespace {

// Keeps the '=', so that PATH= does not match PATHEXT=. Without a '=' the npos + 1 wraps to 0 and
// the name is empty.
std::string_view NameOf(std::string_view var) { return var.substr(0, var.find('=') + 1); }

// The extra variables go in first, and an inherited one is added only if it is neither replaced
// nor removed.
std::vector<std::string> Environment(const ProcessOptions& options) {
  std::vector<std::string> env = options.extraEnv;
  if (options.bareEnvironment) env.emplace_back("PATH=/usr/bin:/bin");
  for (char** e = environ; *e; ++e) {
    const std::string_view var = *e;
    if (options.bareEnvironment && !var.starts_with("ASAN_") && !var.starts_with("LSAN_") && !var.starts_with("UBSAN_"))
      continue;
    bool dropped = false;
    for (const std::string& extra : options.extraEnv) dropped = dropped || NameOf(var) == NameOf(extra);
    // The '=' is added to match what NameOf returns: removing TZ drops TZ=UTC but keeps TZDIR.
    for (const std::string& removed : options.removedEnv) dropped = dropped || NameOf(var) == removed + "=";
    if (!dropped) env.emplace_back(var);
  }
  return env;
}

}  // namespace

pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options, int outFd, int errFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, options.input.empty() ? "/dev/null" : options.input.c_str(), O_RDONLY,
                                   0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // The actions run in the child in the order added, so a relative input path is opened from the
  // parent's folder, before this change of folder.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  // The spawn call wants writable char pointers. Both lists of strings are complete before
  // pointers into them are taken, since growing them could move the text.
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env = Environment(options);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // Returns the error number itself and does not report through errno.
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

ProcessResult WaitProcess(pid_t pid, std::chrono::seconds guard, const std::string& what) {
  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + guard;
  int status = 0;
  rusage usage{};
  // With WNOHANG, 0 means that the child is still running.
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    // After the kill a blocking wait reaps the child, and the result is still filled in: exitCode
    // stays -1 and signal is SIGKILL.
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << what << " did not end: killed";
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  TempDir logs;
  const std::filesystem::path out = logs / "out", err = logs / "err";
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // One shared descriptor means one file position, so both streams land in the order written.
  // Opening the file twice would let them overwrite each other.
  const int errFd = options.errorsIntoOut ? outFd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const pid_t pid = StartProcess(argv, options, outFd, errFd);
  ::close(outFd);
  if (errFd != outFd) ::close(errFd);
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return {};
  }
  ProcessResult result = WaitProcess(pid, options.guard, argv[0]);
  result.out = ReadAll(out);
  if (!options.errorsIntoOut) result.err = ReadAll(err);
  return result;
}

}  // namespace vintrel::test
