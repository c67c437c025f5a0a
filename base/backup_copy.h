// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Copies of a file's old content in the user's own cache folder, taken before the file is
// written over in place, so that a write that fails part of the way loses nothing.
#include <filesystem>
#include <string_view>

#include "base/status.h"
#include "base/unique_fd.h"

namespace vintrel {

// $XDG_CACHE_HOME/vintrel, else ~/.cache/vintrel.
std::filesystem::path BackupFolder();

// Creates the folder and any missing folder above it, readable by the user alone. 0 or an errno
// value (ENOTDIR when something else has its name).
int MakeFolders(const std::filesystem::path& folder);

// Whether `folder` may be trusted with the user's files: it must be the user's own, and nobody
// else may write in it. Ok when it does not exist; Refused otherwise, naming it (`name` says what
// it is for) and why it is not used.
Status CheckOwnFolder(const std::filesystem::path& folder, std::string_view name);

// Whether the backup folder may be trusted with copies: it must be the user's own, and nobody
// else may write in it, or another user could plant content to be "restored". Ok when it does
// not exist yet; Refused otherwise, naming the folder and why it is not used.
Status CheckBackupFolder();

// Copies everything `from` holds into a new file of the backup folder (created 0700), named
// after `fileName` and the time, readable by the user alone. `copy` receives its path. Refused
// when CheckBackupFolder says no.
Status MakeBackupCopy(int from, std::string_view fileName, std::filesystem::path& copy);

// Opens `path` for reading when it is a regular file of the user's, not through a symbolic
// link: the only kind of file in the backup folder that is read back. Empty, with `error` an
// errno value, otherwise (ELOOP for a link, EPERM for another's file, EINVAL for no file).
UniqueFd OpenOwnFile(const std::filesystem::path& path, int& error);

// Copies the bytes of `from` (an open file) over the start of `to`, cuts `to` to their length
// and flushes it. 0 or an errno value.
int CopyBack(int from, int to);

}  // namespace vintrel
