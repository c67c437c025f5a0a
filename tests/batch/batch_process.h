// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vintrel-batch as a real process: started without a shell, display or locale (as cron starts
// it), in a folder of the test's choosing, its output collected, under a guard against hangs.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace vintrel::test {

inline constexpr const char* kBatchProgram = VINTREL_BATCH;

using BatchResult = ProcessResult;

// No DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or LANG; `extraEnv` ("NAME=value") joins them.
inline ProcessOptions BatchOptions(const std::filesystem::path& cwd, const std::vector<std::string>& extraEnv) {
  return {.cwd = cwd, .bareEnvironment = true, .extraEnv = extraEnv};
}

inline std::vector<std::string> BatchArgv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{kBatchProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Starts the program with `args` in `cwd`; standard output and error go to the given
// descriptors, standard input reads nothing.
inline pid_t StartBatch(const std::vector<std::string>& args, const std::filesystem::path& cwd, int outFd, int errFd,
                        const std::vector<std::string>& extraEnv = {}) {
  return StartProcess(BatchArgv(args), BatchOptions(cwd, extraEnv), outFd, errFd);
}

inline BatchResult WaitBatch(pid_t pid) { return WaitProcess(pid, std::chrono::minutes(2), "vintrel-batch"); }

// Runs the program to its end and collects what it printed.
inline BatchResult RunBatch(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            const std::vector<std::string>& extraEnv = {}) {
  return RunProcess(BatchArgv(args), BatchOptions(cwd, extraEnv));
}

}  // namespace vintrel::test
