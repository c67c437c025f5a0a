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

// Opens and locks `mark`; nothing when its writer still holds it or it cannot be read.
UniqueFd LockMark(const std::filesystem::path& mark) {
  UniqueFd fd(::open(mark.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.Reset();
  return fd;
}

// The write `mark` records. A mark cut short before its line end was left by a writer killed
// before it touched the target: nothing to put back.
std::optional<InterruptedWrite> ReadMark(const std::filesystem::path& mark, int fd) {
  std::string text;
  char buffer[4096];
  while (text.size() <= kLongestMark) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (text.size() < 2 || text.size() > kLongestMark || text.back() != '\n' || text.front() != '/') return std::nullopt;
  text.pop_back();
  std::filesystem::path copy = mark;
  copy.replace_extension();
  return InterruptedWrite{text, copy, mark};
}

bool IsRegularFile(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameTarget(const std::filesystem::path& recorded, const std::filesystem::path& wanted) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(wanted, ec).lexically_normal();
  if (!ec && absolute == recorded) return true;
  return std::filesystem::equivalent(recorded, wanted, ec) && !ec;
}

}  // namespace

std::filesystem::path MarkOf(const std::filesystem::path& copy) {
  std::filesystem::path mark = copy;
  mark += kMarkExtension;
  return mark;
}

Status MarkInPlaceWrite(const std::filesystem::path& copy, const std::filesystem::path& target, UniqueFd& mark) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(target, ec).lexically_normal();
  if (ec) return Status::Fail(std::string(kCannotMark) + SystemErrorText(ec.value()));
  const std::filesystem::path path = MarkOf(copy);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return Status::Fail(std::string(kCannotMark) + SystemErrorText(errno));
  int error = ::flock(fd.get(), LOCK_EX) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd.get(), absolute.native() + "\n");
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

std::vector<InterruptedWrite> FindInterruptedWrites(const std::filesystem::path& target) {
  std::vector<std::pair<timespec, InterruptedWrite>> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(BackupFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& mark = it->path();
    if (mark.extension() != kMarkExtension) continue;
    const UniqueFd lock = LockMark(mark);
    if (!lock) continue;
    std::optional<InterruptedWrite> write = ReadMark(mark, lock.get());
    // Without its copy there is nothing to put back, without its target nothing to mend.
    if (!write || !IsRegularFile(write->copy) || !IsRegularFile(write->target)) continue;
    if (!target.empty() && !SameTarget(write->target, target)) continue;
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

Status RestoreInterruptedWrite(const InterruptedWrite& write) {
  const std::string cannot = write.target.string() + " を元に戻せません。";
  const auto failed = [&](const std::string& cause) {
    return Status::Fail(cannot + cause + "保存前の内容の控えは " + write.copy.string() + " にあります。");
  };
  const UniqueFd lock = LockMark(write.mark);
  if (!lock) return failed("別のプログラムが書き込み中か、印 " + write.mark.string() + " が読めません。");
  UniqueFd to(::open(write.target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!to) return failed(errno == ENOENT ? "ファイルが見つかりません。" : SystemErrorText(errno));
  struct stat st {};
  if (::fstat(to.get(), &st) != 0) return failed(SystemErrorText(errno));
  if (!S_ISREG(st.st_mode)) return failed(std::string(kNotARegularFileText));
  // CopyBack opens the copy before it touches the target.
  if (const int error = CopyBack(write.copy, to.get()); error == ENOENT)
    return Status::Fail(cannot + "保存前の内容の控え " + write.copy.string() + " が見つかりません。");
  else if (error != 0)
    return failed(SystemErrorText(error));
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
