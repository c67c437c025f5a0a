// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file the program writes goes through FileWriter, so that a save that fails or is
// killed part of the way never loses the previous file.
//
// Open() decides how before anything is written:
// - Replacement, wherever it keeps the file's identity (a new file, or an old one of ours with
//   a single link, no access list, in a folder we may write; root may give the file back to
//   its owner): the bytes go to a temporary file next to the target, created 0600 and named
//   after this host and process; Commit() flushes it, gives it the old file's mode and owner
//   (0666 less the umask for a new file), renames it over the target and flushes the folder.
// - In place, otherwise (a shared file in a folder we may not write, a file of another owner, a
//   file with other links): the old content is first copied to the backup folder
//   (base/backup_copy.h; a backup folder that is not the user's alone refuses the write), then
//   the file itself is written over and cut to the new length, so
//   its owner, mode and links stay. While the file is written over, a mark beside the copy
//   names it (base/interrupted_writes.h), so that a write cut off by a kill can be undone
//   later. The copy and the mark are removed once the write is complete; after a failure the
//   old content is put back where possible, the mark goes and the copy stays, named in the
//   message.
// A complete write also drops the marks of earlier interrupted writes of the same file.
// A symbolic link is written through as the kernel's fs.protected_symlinks would follow it: in
// a sticky folder anyone may write, only the user's own links and those of the folder's owner.
// Another user's link there, a file we may not write, anything but a regular file, and a file
// that another took the place of between the look and the in-place open are refused. The
// messages are Japanese and say the cause. The destructor abandons an unfinished write,
// leaving the old file as it was.
#include <sys/stat.h>

#include <filesystem>
#include <string_view>

#include "base/status.h"
#include "base/unique_fd.h"

namespace vintrel {

class FileWriter {
 public:
  FileWriter() = default;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Prepares to write `path`. Also removes the temporary copies of that file that killed saves
  // of this host left.
  Status Open(const std::filesystem::path& path);
  // Adds bytes. After a failure every later call returns that failure.
  Status Write(std::string_view bytes);
  // Makes what was written the file's content.
  Status Commit();

 private:
  enum class Way { None, Replace, InPlace };

  Status OpenTemporary(const std::filesystem::path& folder);
  Status OpenInPlace();
  // Abandons the write and keeps `error`'s text as the failure.
  Status Fail(int error);
  // Removes the temporary file, or puts the old content back in place. `keepCopy` keeps the
  // backup copy even then, for a failure message that names it.
  void Abandon(bool keepCopy);
  // Removes and lets go of the in-place write's mark.
  void Unmark();

  Way way_ = Way::None;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::filesystem::path backup_;
  UniqueFd fd_;
  UniqueFd mark_;  // held locked while the in-place write runs
  bool existed_ = false;
  struct stat old_ {};
  off_t length_ = 0;
  // What Write() and Commit() return when no write is under way: the last failure, or this.
  static Status NotOpen();
  Status failure_ = NotOpen();
};

// Writes `bytes` as the whole content of `path` through a FileWriter.
Status WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vintrel
