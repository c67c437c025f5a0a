// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock that the programs writing one catalogue file take in turn: a save or a conversion
// holds it from reading the file again until its write is complete, so that none writes over
// what another wrote meanwhile without having read it.
#include <filesystem>

#include "base/unique_fd.h"

namespace vintrel {

class CatalogueLock {
 public:
  // Waits for the lock of `file`: an flock on ".NAME.lock" beside it (created when missing),
  // then on the file itself when it is a plain file. The second one also excludes a program
  // that may write the file only in place and cannot create the lock file in its folder; the
  // first one holds across a save that replaces the file with another. Where a file system
  // has no locks, the lock is not held: the user must still be able to save.
  explicit CatalogueLock(const std::filesystem::path& file);

  // The lock file beside `file`.
  static std::filesystem::path LockFileOf(const std::filesystem::path& file);

 private:
  UniqueFd lockFile_;
  UniqueFd file_;
};

}  // namespace vintrel
