// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/temporary_name.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <random>

namespace vintrel {
namespace {

constexpr std::string_view kMarker = ".vintrel-";
constexpr std::string_view kSuffix = ".tmp";
// Room for the marker, a host name of 64 bytes, a pid, the random part and the suffix within
// the 255 bytes a file name may hold: longer target names are cut.
constexpr std::size_t kMaxFileNamePart = 150;
constexpr std::size_t kRandomLength = 8;

std::string Prefix(std::string_view fileName) {
  std::string prefix = ".";
  prefix.append(fileName.substr(0, kMaxFileNamePart));
  prefix.append(kMarker);
  return prefix;
}

bool AllOf(std::string_view s, int (*is)(int)) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::string TemporaryNameHost() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  std::string host = name;
  for (char& c : host) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return host;
}

std::string TemporaryName(std::string_view fileName) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string tail;
  for (std::size_t i = 0; i < kRandomLength; ++i) tail.push_back(kDigits[random() % 16]);
  return Prefix(fileName) + TemporaryNameHost() + "-" + std::to_string(::getpid()) + "-" + tail + std::string(kSuffix);
}

std::optional<TemporaryWriter> ParseTemporaryName(std::string_view name, std::string_view fileName) {
  const std::string prefix = Prefix(fileName);
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) || !name.ends_with(kSuffix))
    return std::nullopt;
  std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  // From the right: the random part and the pid hold no '-', the host name may.
  const std::size_t randomDash = middle.rfind('-');
  if (randomDash == std::string_view::npos || !AllOf(middle.substr(randomDash + 1), &::isxdigit)) return std::nullopt;
  middle = middle.substr(0, randomDash);
  const std::size_t pidDash = middle.rfind('-');
  if (pidDash == std::string_view::npos || pidDash == 0) return std::nullopt;
  const std::string_view digits = middle.substr(pidDash + 1);
  TemporaryWriter writer;
  if (!AllOf(digits, &::isdigit)) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), writer.pid);
  if (error != std::errc() || end != digits.data() + digits.size() || writer.pid <= 0) return std::nullopt;
  writer.host = std::string(middle.substr(0, pidDash));
  return writer;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view fileName) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string host = TemporaryNameHost();
  while (const dirent* entry = ::readdir(dir)) {
    const std::optional<TemporaryWriter> writer = ParseTemporaryName(entry->d_name, fileName);
    if (!writer || writer->host != host) continue;
    // Only a writer that is gone for sure: a process of another user answers EPERM.
    if (::kill(writer->pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace vintrel
