// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/backup_copy.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/system_error_text.h"
#include "base/unique_fd.h"

namespace vintrel {
namespace {

// Copies an open file's content to a new, time-stamped file in the user's cache folder, and can
// write such content back over a file. MakeBackupCopy makes the folder, refuses it if others own
// it or can write to it, and reports success only after the copy is synced and closed. CopyBack
// uses the same copying loop in the other direction, and OpenOwnFile gives a descriptor only for a
// regular file of the user's own.
constexpr std::string_view kCannotCopy = "元の内容の控えを作成できません。";

// Copies all of `from`, read from its start, to `to` at its start. 0 or an errno value.
int CopyContent(int from, int to) {
  char buffer[1 << 16];
  off_t at = 0;
  while (true) {
    // Reading and writing at explicit offsets leaves the file positions of both descriptors where
    // the caller had them.
    const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    // pwrite may take fewer bytes than asked, so the rest of the buffer is offered again from
    // `done`.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(to, buffer + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
    at += got;
  }
}

// Local time, as "20240131-090507". Two copies within a second get the same stamp, which
// MakeBackupCopy resolves with a number.
std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::filesystem::path BackupFolder() {
  // A relative value is to be ignored, as for every XDG variable.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    return std::filesystem::path(cache) / "vintrel";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = ::getpwuid(::geteuid());
    // Without an entry in the user database the folder becomes /.cache/vintrel.
    home = user ? user->pw_dir : "/";
  }
  return std::filesystem::path(home) / ".cache" / "vintrel";
}

int MakeFolders(const std::filesystem::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  // Parents are made first, from the nearest existing one down. The recursion stops at the root,
  // which is its own parent, and at a relative name without a parent.
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (const int error = MakeFolders(folder.parent_path()); error != 0) return error;
  }
  // EEXIST counts as made, since another process may have created the folder after the stat. Mode
  // 0700 applies to new folders only; an existing one keeps its mode.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// A missing folder, or a path that is no folder, passes: there is nothing to judge yet. A caller
// that wants a real answer has to make the folder first.
Status CheckOwnFolder(const std::filesystem::path& folder, std::string_view name) {
  struct stat st {};
  // Through a link: what counts is the folder the files would land in.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Status::Ok();
  const std::string named = std::string(name) + " " + folder.string();
  if (st.st_uid != ::geteuid()) return Status::Refused(named + " は他のユーザーのものなので使いません。");
  // Mode 0755 passes, 0775 is refused for its group write bit.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return Status::Refused(named + " は他のユーザーも書き込めるので使いません。");
  return Status::Ok();
}

Status CheckBackupFolder() { return CheckOwnFolder(BackupFolder(), "控えのフォルダ"); }

Status MakeBackupCopy(int from, std::string_view fileName, std::filesystem::path& copy) {
  const std::filesystem::path folder = BackupFolder();
  if (const int error = MakeFolders(folder); error != 0)
    return Status::Fail(std::string(kCannotCopy) + SystemErrorText(error));
  // Refused rather than written over without a copy that can be trusted back.
  if (Status trusted = CheckBackupFolder(); !trusted)
    return Status::Refused(std::string(kCannotCopy) + trusted.message());
  const std::string stem = std::string(fileName) + "." + TimeStamp();
  UniqueFd to;
  for (int n = 1; !to; ++n) {
    copy = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".bak");
    // O_EXCL makes open fail on an existing name, even a link, so no earlier copy is overwritten.
    // The names tried are stem.bak, stem-2.bak and so on to stem-100.bak; an error other than
    // EEXIST ends the search at once.
    to = UniqueFd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to && (errno != EEXIST || n == 100)) return Status::Fail(std::string(kCannotCopy) + SystemErrorText(errno));
  }
  int error = CopyContent(from, to.get());
  // The content has to reach the disk before success is reported, because the caller may then
  // overwrite the original.
  if (error == 0 && ::fsync(to.get()) != 0) error = errno;
  if (error == 0) error = to.Close();
  if (error != 0) {
    ::unlink(copy.c_str());
    return Status::Fail(std::string(kCannotCopy) + SystemErrorText(error));
  }
  return Status::Ok();
}

UniqueFd OpenOwnFile(const std::filesystem::path& path, int& error) {
  // O_NOFOLLOW makes a link at the end of the path fail, and O_NONBLOCK keeps a FIFO from holding
  // up the open until a writer comes.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    error = errno;
    return fd;
  }
  struct stat st {};
  // Asked of the descriptor, not the path, so the answer is about the very file opened even if the
  // name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0)
    error = errno;
  else if (!S_ISREG(st.st_mode))
    error = EINVAL;
  else if (st.st_uid != ::geteuid())
    error = EPERM;
  else
    return fd;
  return UniqueFd();
}

int CopyBack(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return errno;
  if (const int error = CopyContent(from, to); error != 0) return error;
  // Cuts off what a longer `to` still holds past the copied content: 500 bytes written over 800
  // would leave 300 old ones at the end.
  if (::ftruncate(to, st.st_size) != 0 || ::fsync(to) != 0) return errno;
  return 0;
}

}  // namespace vintrel
