// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/interrupted_writes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "base/backup_copy.h"
#include "base/system_error_text.h"
#include "base/write_all.h"

namespace vintrel {
namespace {

constexpr std::string_view kMarkExtension = ".writing";
constexpr std::string_view kCannotMark = "上書き中であることを示す印を保存できません。";
// A mark holds one path; anything longer is not one of ours.
constexpr std::size_t kLongestMark = 64 * 1024;

int SyncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return errno;
  return ::fsync(fd.get()) == 0 ? 0 : errno;
}

// Opens and locks `mark`; nothing when its writer still holds it, or it is not a file of the
// user's that can be read.
UniqueFd LockMark(const std::filesystem::path& mark) {
  int error = 0;
  UniqueFd fd = OpenOwnFile(mark, error);
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
  return fd;
}

// Reads one unsigned decimal number and the `end` character after it from the start of `text`.
template <typename Number>
bool TakeNumber(std::string_view& text, char end, Number& number) {
  const std::size_t stop = text.find(end);
  if (stop == 0 || stop == std::string_view::npos || stop > 20) return false;
  unsigned long long value = 0;
  for (const char c : text.substr(0, stop)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  number = static_cast<Number>(value);
  if (static_cast<unsigned long long>(number) != value) return false;
  text.remove_prefix(stop + 1);
  return true;
}

// The write `mark` records. A mark cut short before its last line end was left by a writer
// killed before it touched the target: nothing to put back. So is a mark of the earlier form
// (the path alone), which cannot tell whether the file there now is the one that was written.
std::optional<InterruptedWrite> ReadMark(const std::filesystem::path& mark, int fd) {
  std::string content;
  char buffer[4096];
  while (content.size() <= kLongestMark) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  if (content.size() > kLongestMark) return std::nullopt;
  std::string_view text = content;
  InterruptedWrite write;
  if (!TakeNumber(text, ' ', write.device) || !TakeNumber(text, '\n', write.inode)) return std::nullopt;
  if (text.size() < 2 || text.back() != '\n' || text.front() != '/') return std::nullopt;
  text.remove_suffix(1);
  write.target = std::string(text);
  write.copy = mark;
  write.copy.replace_extension();
  write.mark = mark;
  return write;
}

// Whether `path` (its last name not followed) is the file `write` names.
bool IsTheTarget(const std::filesystem::path& path, const InterruptedWrite& write) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == write.device &&
         st.st_ino == write.inode;
}

// Whether `wanted` (any name of it) is the file that `write` wrote.
bool SameTarget(const InterruptedWrite& write, const std::filesystem::path& wanted) {
  struct stat st {};
  return ::stat(wanted.c_str(), &st) == 0 && st.st_dev == write.device && st.st_ino == write.inode;
}

}  // namespace

std::filesystem::path MarkOf(const std::filesystem::path& copy) {
  std::filesystem::path mark = copy;
  mark += kMarkExtension;
  return mark;
}

Status MarkInPlaceWrite(const std::filesystem::path& copy, const std::filesystem::path& target, int targetFd,
                        UniqueFd& mark) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec).lexically_normal();
  if (ec) return Status::Fail(std::string(kCannotMark) + SystemErrorText(ec.value()));
  struct stat st {};
  if (::fstat(targetFd, &st) != 0) return Status::Fail(std::string(kCannotMark) + SystemErrorText(errno));
  const std::filesystem::path path = MarkOf(copy);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return Status::Fail(std::string(kCannotMark) + SystemErrorText(errno));
  int error = ::flock(fd.get(), LOCK_EX) == 0 ? 0 : errno;
  if (error == 0)
    error = WriteAll(fd.get(),
                     std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n" + absolute.native() + "\n");
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  // The copy's name and the mark's must outlast a power cut as much as their bytes.
  if (error == 0) error = SyncFolder(path.parent_path());
  if (error != 0) {
    ::unlink(path.c_str());
    return Status::Fail(std::string(kCannotMark) + SystemErrorText(error));
  }
  mark = std::move(fd);
  return Status::Ok();
}

Status CheckInterruptedWritesFolder() {
  Status trusted = CheckBackupFolder();
  if (trusted) return trusted;
  return Status::Refused(trusted.message() + "途中で止まった保存を元に戻す控えも、そこからは読みません。");
}

std::vector<InterruptedWrite> FindInterruptedWrites(const std::filesystem::path& target) {
  std::vector<std::pair<timespec, InterruptedWrite>> found;
  if (!CheckBackupFolder()) return {};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(BackupFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& mark = it->path();
    if (mark.extension() != kMarkExtension) continue;
    const UniqueFd lock = LockMark(mark);
    if (!lock) continue;
    std::optional<InterruptedWrite> write = ReadMark(mark, lock.get());
    if (!write) continue;
    // Without its copy there is nothing to put back, without its target nothing to mend.
    int error = 0;
    if (!OpenOwnFile(write->copy, error) || !IsTheTarget(write->target, *write)) continue;
    if (!target.empty() && !SameTarget(*write, target)) continue;
    // A mark is written once, as its write begins.
    struct stat st {};
    if (::fstat(lock.get(), &st) != 0) continue;
    found.emplace_back(st.st_mtim, std::move(*write));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.tv_sec, a.first.tv_nsec, a.second.mark) <
           std::tie(b.first.tv_sec, b.first.tv_nsec, b.second.mark);
  });
  std::vector<InterruptedWrite> writes;
  for (auto& [time, write] : found) writes.push_back(std::move(write));
  return writes;
}

std::vector<std::vector<InterruptedWrite>> InterruptedWritesByFile() {
  std::vector<std::vector<InterruptedWrite>> files;
  for (InterruptedWrite& write : FindInterruptedWrites()) {
    const auto file = std::find_if(files.begin(), files.end(), [&](const std::vector<InterruptedWrite>& writes) {
      return writes.front().device == write.device && writes.front().inode == write.inode;
    });
    if (file == files.end())
      files.push_back({std::move(write)});
    else
      file->push_back(std::move(write));
  }
  return files;
}

Status RestoreInterruptedWrite(const InterruptedWrite& write) {
  const std::string cannot = write.target.string() + " を元に戻せません。";
  const auto failed = [&](const std::string& cause) {
    return Status::Fail(cannot + cause + "保存前の内容の控えは " + write.copy.string() + " にあります。");
  };
  if (Status trusted = CheckBackupFolder(); !trusted) return failed(trusted.message());
  const UniqueFd lock = LockMark(write.mark);
  if (!lock) return failed("別のプログラムが書き込み中か、印 " + write.mark.string() + " が読めません。");
  // The write as its mark says now, not only as it was found.
  const std::optional<InterruptedWrite> marked = ReadMark(write.mark, lock.get());
  if (!marked || marked->target != write.target || marked->device != write.device || marked->inode != write.inode)
    return failed("印 " + write.mark.string() + " の内容が違います。");
  UniqueFd to(::open(write.target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!to) return failed(errno == ENOENT ? "ファイルが見つかりません。" : SystemErrorText(errno));
  struct stat st {};
  if (::fstat(to.get(), &st) != 0) return failed(SystemErrorText(errno));
  if (!S_ISREG(st.st_mode)) return failed(std::string(kNotARegularFileText));
  if (st.st_dev != write.device || st.st_ino != write.inode)
    return failed("保存が止まったときのファイルとは別のファイルに置き換えられています。");
  // The copy is read through the descriptor checked here, whatever takes its name meanwhile.
  int refused = 0;
  const UniqueFd from = OpenOwnFile(write.copy, refused);
  if (!from && refused == ENOENT)
    return Status::Fail(cannot + "保存前の内容の控え " + write.copy.string() + " が見つかりません。");
  if (!from && (refused == ELOOP || refused == EPERM || refused == EINVAL))
    return Status::Fail(cannot + "保存前の内容の控え " + write.copy.string() +
                        " は自分の通常のファイルではないため使いません。");
  if (!from) return failed(SystemErrorText(refused));
  if (const int copied = CopyBack(from.get(), to.get()); copied != 0) return failed(SystemErrorText(copied));
  if (const int error = to.Close(); error != 0) return failed(SystemErrorText(error));
  // The mark first: a copy left alone is only a spare copy.
  ::unlink(write.mark.c_str());
  ::unlink(write.copy.c_str());
  return Status::Ok();
}

Status RestoreInterruptedWrites(const std::vector<InterruptedWrite>& writes) {
  for (auto write = writes.rbegin(); write != writes.rend(); ++write)
    if (Status restored = RestoreInterruptedWrite(*write); !restored) return restored;
  return Status::Ok();
}

void ForgetInterruptedWrites(const std::filesystem::path& target) {
  for (const InterruptedWrite& write : FindInterruptedWrites(target)) ::unlink(write.mark.c_str());
}

}  // namespace vintrel
