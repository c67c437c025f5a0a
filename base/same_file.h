// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether two paths name one file: the same file under two names, through a link, or the same
// file yet to be made.
#include <filesystem>

namespace vintrel {

// Files that exist are compared by device and inode; otherwise the paths are compared once
// their links (the file's own, even a dangling one, and its folders') are followed, against the
// current folder.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vintrel
