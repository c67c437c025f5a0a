// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the temporary files a save writes next to its target. The name says which host and
// process wrote it, so that a copy left by a killed save can be told from one still in use:
//   .<file name>.vintrel-<host>-<pid>-<random>.tmp
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// This host's name as it stands in temporary names.
std::string TemporaryNameHost();

// A fresh name for a temporary copy of `fileName`, written by this process.
std::string TemporaryName(std::string_view fileName);

struct TemporaryWriter {
  std::string host;
  pid_t pid = 0;
};

// Who wrote the temporary file `name`, when it is one of ours for `fileName`.
std::optional<TemporaryWriter> ParseTemporaryName(std::string_view name, std::string_view fileName);

// Removes the temporary copies of `fileName` in `folder` that a process of this host wrote and
// that no longer runs. Copies from other hosts, and any whose writer may still run, stay.
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view fileName);

}  // namespace vintrel
