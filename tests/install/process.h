#pragma once
// Tools of the install checks run as real processes (cmake, the validators, dpkg-deb, lintian),
// their output collected, under a guard against hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/test_util.h"

extern char** environ;

namespace vintrel::test {

struct ProcessResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;    // standard output and error together, in the order written
};

// Runs `argv` (looked up in PATH) with the test's environment plus `extraEnv` ("NAME=value",
// replacing a variable of that name), killed after ten minutes.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
  TempDir logs;
  const std::filesystem::path log = logs / "out";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);

  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env = extraEnv;
  for (char** e = environ; *e; ++e) {
    const std::string_view var = *e;
    bool replaced = false;
    for (const std::string& extra : extraEnv)
      replaced = replaced || var.substr(0, var.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
    if (!replaced) env.emplace_back(var);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd);
  ProcessResult result;
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << args[0];
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << args[0] << " did not end: killed";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadAll(log);
  return result;
}

}  // namespace vintrel::test
