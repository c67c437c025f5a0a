// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "catalogue/catalogue_file.h"

namespace vintrel {
namespace {

Status CannotRead(const std::filesystem::path& path, std::string_view cause) {
  return Status::Fail(path.string() + " を読み込めません。" + std::string(cause));
}

// The system's texts for a missing path speak of saving.
std::string OpenErrorText(int error) {
  return error == ENOENT || error == ENOTDIR ? "ファイルがありません。" : SystemErrorText(error);
}

}  // namespace

Status ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  // O_NONBLOCK so that opening a FIFO does not wait for a writer; it is refused below.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return CannotRead(path, OpenErrorText(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return CannotRead(path, SystemErrorText(errno));
  if (!S_ISREG(st.st_mode)) return CannotRead(path, kNotARegularFileText);
  if (static_cast<std::uintmax_t>(st.st_size) > CatalogueFile::kLargestFile)
    return CannotRead(path, CatalogueFile::TooLargeText(static_cast<std::uintmax_t>(st.st_size)));
  char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return Status::Ok();
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      bytes.clear();
      return CannotRead(path, SystemErrorText(error));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace vintrel
