// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program run as a real process (no shell), what it prints collected, under a guard
// against hangs: a program that does not end is killed and fails the test, not the run.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vintrel::test {

struct ProcessOptions {
  std::filesystem::path cwd;              // empty: the test's own folder
  bool bareEnvironment = false;           // only PATH and the sanitizers' options, as cron starts a program
  std::vector<std::string> extraEnv;      // "NAME=value", replacing a variable of that name
  std::vector<std::string> removedEnv{};  // names of variables the program does not get
  bool errorsIntoOut = false;             // standard error into `out`, in the order written; else into `err`
  std::filesystem::path input{};          // what standard input reads; empty: nothing (/dev/null)
  std::chrono::seconds guard = std::chrono::minutes(2);
};

struct ProcessResult {
  int exitCode = -1;       // -1 when it did not exit normally
  int signal = 0;          // the signal that ended it, if one did
  long peakKilobytes = 0;  // its peak resident memory
  std::string out, err;
};

// Starts argv[0] (looked up in PATH) with standard input reading `options.input` and standard output
// and error going to the given descriptors; -1 when it cannot be started.
pid_t StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options, int outFd, int errFd);

// Waits for `pid` to end, killing it once `guard` has passed (a test failure naming `what`).
ProcessResult WaitProcess(pid_t pid, std::chrono::seconds guard, const std::string& what);

// Runs the program to its end and collects what it printed.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace vintrel::test
