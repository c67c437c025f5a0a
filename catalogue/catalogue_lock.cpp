// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace vintrel {
namespace {

bool LockExclusive(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return false;
  return true;
}

// `file` opened and locked, when it is a plain file; still the file its path names once the
// lock is held, since a save that replaced it meanwhile leaves the lock on the old one.
UniqueFd LockedFile(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    // O_NONBLOCK: a FIFO is not waited on; it is no catalogue and is not locked.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat held {};
    if (!fd || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || !LockExclusive(fd.get())) return UniqueFd();
    struct stat named {};
    if (::stat(file.c_str(), &named) != 0) return UniqueFd();
    if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) return fd;
  }
  return UniqueFd();
}

}  // namespace

std::filesystem::path CatalogueLock::LockFileOf(const std::filesystem::path& file) {
  return file.parent_path() / ("." + file.filename().string() + ".lock");
}

CatalogueLock::CatalogueLock(const std::filesystem::path& file) {
  const std::filesystem::path lockFile = LockFileOf(file);
  lockFile_ = UniqueFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
  // A folder we may not write may still hold the lock file that another made.
  if (!lockFile_) lockFile_ = UniqueFd(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (lockFile_ && (::fstat(lockFile_.get(), &st) != 0 || !S_ISREG(st.st_mode) || !LockExclusive(lockFile_.get())))
    lockFile_.Reset();
  file_ = LockedFile(file);
}

}  // namespace vintrel
