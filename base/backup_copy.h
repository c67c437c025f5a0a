// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies of a file's old content in the user's own cache folder, taken before the file is
// written over in place, so that a write that fails part of the way loses nothing.
#include <filesystem>
#include <string_view>

#include "base/status.h"

namespace vintrel {

// $XDG_CACHE_HOME/vintrel, else ~/.cache/vintrel.
std::filesystem::path BackupFolder();

// Copies everything `from` holds into a new file of the backup folder (created 0700), named
// after `fileName` and the time, readable by the user alone. `copy` receives its path.
Status MakeBackupCopy(int from, std::string_view fileName, std::filesystem::path& copy);

// Copies the bytes of the file `from` over the start of `to`, cuts `to` to their length and
// flushes it. 0 or an errno value.
int CopyBack(const std::filesystem::path& from, int to);

}  // namespace vintrel
