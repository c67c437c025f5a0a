// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// In-place writes (base/file_writer.h) that were cut off by a kill or a power cut. Such a write
// leaves its target part new, part old, and the old content only in its backup copy
// (base/backup_copy.h). While the write runs, a mark beside the copy names the target: the
// copy's name with ".writing" added, holding the target's device and inode numbers in decimal,
// a space and a line end, then its absolute path and a line end. The writer keeps the mark
// locked (flock) until the write is over, so that a mark nobody holds is one whose writer is
// gone.
//
// Only what the user alone could have left is read back: nothing from a backup folder that
// CheckBackupFolder refuses, marks and copies only when they are regular files of the user's
// (not links), and a target only while it is still the file the mark names by device and
// inode. A mark of the earlier form, the path alone, cannot show that and is passed over; its
// copy stays where it is.
#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "base/status.h"
#include "base/unique_fd.h"

namespace vintrel {

struct InterruptedWrite {
  std::filesystem::path target;  // absolute
  std::filesystem::path copy;    // the old content
  std::filesystem::path mark;
  dev_t device = 0;  // the target's, as it was written
  ino_t inode = 0;
};

// The mark of the backup copy `copy`.
std::filesystem::path MarkOf(const std::filesystem::path& copy);

// Writes the mark of `copy` naming `target`, open as `targetFd`, flushes it and the backup
// folder, and leaves it locked in `mark`: from then on the target may be written over.
Status MarkInPlaceWrite(const std::filesystem::path& copy, const std::filesystem::path& target, int targetFd,
                        UniqueFd& mark);

// Ok, or, when CheckBackupFolder refuses the backup folder, what to tell the user at the start
// of a program: why the folder is not used, and that no copy there is read back.
Status CheckInterruptedWritesFolder();

// The interrupted writes whose copy and target are both still there: those of `target` (the
// same path, or another name of the same file), or all when `target` is empty, in the order
// they began. Writes still under way, in this process or another, are not listed.
std::vector<InterruptedWrite> FindInterruptedWrites(const std::filesystem::path& target = {});

// All the interrupted writes, as FindInterruptedWrites lists them, one list for each file
// (several names of one file are one file), the files in the order their first write began.
std::vector<std::vector<InterruptedWrite>> InterruptedWritesByFile();

// Copies the old content back over the target in place (its owner, mode and links stay),
// flushes it, then removes the copy and the mark. The copy is read through the descriptor that
// was checked; a target that is no longer the file that was written is not touched. A failure
// names both files and leaves them.
Status RestoreInterruptedWrite(const InterruptedWrite& write);

// Undoes the interrupted writes of one file, as FindInterruptedWrites lists them, from the last
// to the first: a later write's copy holds what an earlier one left, so the file ends with the
// content from before the first. Stops at the first failure.
Status RestoreInterruptedWrites(const std::vector<InterruptedWrite>& writes);

// After a complete write of `target`, the marks of its earlier interrupted writes would offer
// to put back content older than the file now holds: they go, their copies stay.
void ForgetInterruptedWrites(const std::filesystem::path& target);

}  // namespace vintrel
