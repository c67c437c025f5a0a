// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The build tree installed with `cmake --install` into a prefix, and what the tree holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/process.h"
#include "tests/test_util.h"

namespace vintrel::test {

// An install tool's output and errors together, in the order written; packing takes minutes.
inline ProcessResult RunTool(const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.errorsIntoOut = true;
  options.guard = std::chrono::minutes(10);
  return RunProcess(argv, options);
}

// Every file and folder under `root`, by its path relative to `root`, with its mode bits.
inline std::map<std::string, unsigned> ListTree(const std::filesystem::path& root) {
  std::map<std::string, unsigned> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    entries[std::filesystem::relative(entry.path(), root).string()] = st.st_mode & 07777;
  }
  return entries;
}

inline void InstallInto(const std::filesystem::path& prefix) {
  const ProcessResult installed = RunTool({VINTREL_CMAKE, "--install", VINTREL_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(installed.exitCode, 0) << installed.out;
}

}  // namespace vintrel::test
