// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_writer.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "base/backup_copy.h"
#include "base/interrupted_writes.h"
#include "base/system_error_text.h"
#include "base/temporary_name.h"
#include "base/write_all.h"

namespace vintrel {
namespace {

// Whether the kernel would follow the link `link` (examined as `linkStat`) with
// fs.protected_symlinks on: in a sticky folder that anyone may write, only a link of the user
// or of the folder's owner is followed, so that another user's link cannot aim a save at one
// of the user's own files.
bool MayFollow(const std::filesystem::path& link, const struct stat& linkStat) {
  if (linkStat.st_uid == ::geteuid()) return true;
  const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
  struct stat holder {};
  if (::stat(folder.c_str(), &holder) != 0) return false;
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return !shared || holder.st_uid == linkStat.st_uid;
}

// Follows symbolic links in `path` to the file that a write through it would change.
Status ResolveLinks(std::filesystem::path& path) {
  for (int hops = 0;; ++hops) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return Status::Ok();
    if (hops == 40) return Status::Refused(SystemErrorText(ELOOP));
    if (!MayFollow(path, link)) return Status::Refused("他のユーザーのシンボリックリンクは辿れません。");
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) return Status::Fail(SystemErrorText(ec.value()));
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

// The umask, read where the system tells it: setting it, even for a moment, would change the
// mode of files that other threads (a database driver's, say) create meanwhile.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    } catch (const std::exception&) {
      break;
    }
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t CreationMode() { return 0666 & ~CurrentUmask(); }

constexpr std::string_view kReplacedMeanwhileText = "保存先のファイルが確認の後に別のファイルに置き換えられました。";

// Opens `path`, not through a link, for reading and writing, when it is still the file
// examined as `examined`. Otherwise an empty handle, with `error` the errno value, or left 0
// when something else stands there now.
UniqueFd OpenSameFile(const std::filesystem::path& path, const struct stat& examined, int& error) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // A link standing where the file was examined fails with ELOOP under O_NOFOLLOW.
    if (errno != ELOOP) error = errno;
    return fd;
  }
  struct stat now {};
  if (::fstat(fd.get(), &now) != 0) {
    error = errno;
    return UniqueFd();
  }
  if (now.st_dev != examined.st_dev || now.st_ino != examined.st_ino) return UniqueFd();
  return fd;
}

bool InOurGroups(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether a new file renamed over `target` would be the same file to everyone else.
bool ReplacementKeepsIdentity(const std::filesystem::path& target, const struct stat& old,
                              const std::filesystem::path& folder) {
  if (old.st_nlink != 1) return false;  // the other names would keep the old content
  // The owner and group must be ours, or set back by root. The owner may also rename over
  // its file in a sticky folder.
  if (::geteuid() != 0 && (old.st_uid != ::geteuid() || !InOurGroups(old.st_gid))) return false;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  // An access list would not pass to the new file.
  return ::getxattr(target.c_str(), "system.posix_acl_access", nullptr, 0) < 0;
}

}  // namespace

Status FileWriter::NotOpen() { return Status::Fail("ファイルが開かれていません。"); }

FileWriter::~FileWriter() { Abandon(false); }

Status FileWriter::Open(const std::filesystem::path& path) {
  Abandon(false);
  target_ = path;
  if (Status resolved = ResolveLinks(target_); !resolved) return failure_ = resolved;
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  existed_ = ::lstat(target_.c_str(), &old_) == 0;
  if (existed_) {
    if (!S_ISREG(old_.st_mode)) return failure_ = Status::Refused(std::string(kNotARegularFileText));
    // A rename ignores the target's mode, so a file we may not write is refused here.
    if (::access(target_.c_str(), W_OK) != 0) return failure_ = Status::Refused(SystemErrorText(errno));
  } else if (errno != ENOENT) {
    return failure_ = Status::Fail(SystemErrorText(errno));
  }
  RemoveStaleTemporaries(folder, target_.filename().string());
  if (!existed_ || ReplacementKeepsIdentity(target_, old_, folder)) return OpenTemporary(folder);
  return OpenInPlace();
}

Status FileWriter::OpenTemporary(const std::filesystem::path& folder) {
  const std::string fileName = target_.filename().string();
  for (int attempt = 0; !fd_; ++attempt) {
    temporary_ = folder / TemporaryName(fileName);
    fd_ = UniqueFd(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd_ && (errno != EEXIST || attempt == 8)) {
      const int error = errno;
      temporary_.clear();
      return Fail(error);
    }
  }
  way_ = Way::Replace;
  length_ = 0;
  return Status::Ok();
}

Status FileWriter::OpenInPlace() {
  int error = 0;
  fd_ = OpenSameFile(target_, old_, error);
  if (!fd_ && error != 0) return Fail(error);
  // Another file put in the examined one's place since is none of this save's business.
  if (!fd_) return failure_ = Status::Refused(std::string(kReplacedMeanwhileText));
  if (Status copied = MakeBackupCopy(fd_.get(), target_.filename().string(), backup_); !copied) {
    fd_.Reset();
    return failure_ = copied;
  }
  // Before the first byte of the target changes, so that a kill can be found and undone.
  if (Status marked = MarkInPlaceWrite(backup_, target_, fd_.get(), mark_); !marked) {
    fd_.Reset();
    ::unlink(backup_.c_str());
    return failure_ = marked;
  }
  way_ = Way::InPlace;
  length_ = 0;
  return Status::Ok();
}

Status FileWriter::Write(std::string_view bytes) {
  if (way_ == Way::None) return failure_;
  if (const int error = WriteAll(fd_.get(), bytes); error != 0) return Fail(error);
  length_ += static_cast<off_t>(bytes.size());
  return Status::Ok();
}

Status FileWriter::Commit() {
  if (way_ == Way::None) return failure_;
  const int fd = fd_.get();
  if (way_ == Way::InPlace) {
    if (::ftruncate(fd, length_) != 0 || ::fsync(fd) != 0) return Fail(errno);
    if (const int error = fd_.Close(); error != 0) return Fail(error);
    Unmark();
    ::unlink(backup_.c_str());
    way_ = Way::None;
    ForgetInterruptedWrites(target_);
    failure_ = NotOpen();
    return Status::Ok();
  }
  // The data first; the mode and owner just before the rename, so that a copy left by a kill
  // stays 0600 for as long as possible.
  if (::fsync(fd) != 0) return Fail(errno);
  // The new file may have another group too, from a set-group-ID folder.
  struct stat now {};
  if (::fstat(fd, &now) != 0) return Fail(errno);
  if (existed_ && (now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
      ::fchown(fd, old_.st_uid, old_.st_gid) != 0)
    return Fail(errno);
  if (::fchmod(fd, existed_ ? (old_.st_mode & 07777) : CreationMode()) != 0 || ::fsync(fd) != 0) return Fail(errno);
  if (const int error = fd_.Close(); error != 0) return Fail(error);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
  temporary_.clear();
  way_ = Way::None;
  std::filesystem::path folder = target_.parent_path();
  const UniqueFd folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd) ::fsync(folderFd.get());
  ForgetInterruptedWrites(target_);
  failure_ = NotOpen();
  return Status::Ok();
}

Status FileWriter::Fail(int error) {
  std::string text = SystemErrorText(error);
  const bool inPlace = way_ == Way::InPlace;
  Abandon(true);
  if (inPlace) text += "元の内容の控えは " + backup_.string() + " にあります。";
  failure_ = Status::Fail(std::move(text));
  return failure_;
}

void FileWriter::Abandon(bool keepCopy) {
  if (way_ == Way::Replace) {
    fd_.Reset();
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  } else if (way_ == Way::InPlace) {
    int error = 0;
    if (!fd_) fd_ = OpenSameFile(target_, old_, error);
    // The old content goes back; the copy stays unless that surely worked.
    const UniqueFd copy = OpenOwnFile(backup_, error);
    const bool restored = fd_ && copy && CopyBack(copy.get(), fd_.get()) == 0 && fd_.Close() == 0;
    // Unrestored, the target stays marked as the interrupted write it is.
    if (restored) Unmark();
    if (restored && !keepCopy) ::unlink(backup_.c_str());
    mark_.Reset();
  }
  fd_.Reset();
  way_ = Way::None;
}

void FileWriter::Unmark() {
  ::unlink(MarkOf(backup_).c_str());
  mark_.Reset();
}

Status WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  FileWriter writer;
  Status s = writer.Open(path);
  if (s) s = writer.Write(bytes);
  if (s) s = writer.Commit();
  return s;
}

}  // namespace vintrel
