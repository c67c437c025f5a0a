// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/same_file.h"

#include <sys/stat.h>

#include <system_error>

namespace vintrel {
namespace {

// The path a write to `path` would create: its links followed as far as they lead (a link to a
// file not yet there is where the file would be made).
std::filesystem::path WrittenPath(std::filesystem::path path) {
  std::error_code error;
  // As many links as the system follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    path = std::filesystem::absolute(path, error);
    if (error || !std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) break;
    const std::filesystem::path to = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

}  // namespace

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  const bool firstThere = ::stat(a.c_str(), &first) == 0;
  const bool secondThere = ::stat(b.c_str(), &second) == 0;
  if (firstThere && secondThere) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstThere != secondThere) return false;
  return WrittenPath(a) == WrittenPath(b);
}

}  // namespace vintrel
