// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/psqlodbc_log_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/backup_copy.h"
#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "base/write_all.h"
#include "query/odbc/driver_library.h"
#include "query/odbc/profiles.h"

namespace vintrel {
namespace {

constexpr std::string_view kRefusal =
    "PostgreSQL の ODBC ドライバ（psqlODBC）のログを書く利用者専用のフォルダを用意できないため、"
    "psqlODBC では接続しません（ログが誰でも書ける /tmp に書かれないように）。";

std::mutex refusalMutex;
std::string refusal;  // empty: psqlODBC may connect

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One line of an odbcinst.ini, its end of line included.
struct IniLine {
  std::string_view text;
  bool header = false;
  std::string_view key, value;  // of a "key = value" line
};

std::vector<IniLine> IniLines(std::string_view ini) {
  std::vector<IniLine> lines;
  for (std::size_t at = 0; at < ini.size();) {
    const std::size_t end = ini.find('\n', at);
    IniLine line;
    line.text = ini.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at);
    at += line.text.size();
    const std::string_view bare = Trimmed(line.text);
    if (!bare.empty() && bare.front() == '[') {
      line.header = true;
    } else if (!bare.empty() && bare.front() != ';' && bare.front() != '#') {
      const std::size_t equals = bare.find('=');
      line.key = Trimmed(bare.substr(0, equals));
      if (equals != std::string_view::npos) line.value = Trimmed(bare.substr(equals + 1));
    }
    lines.push_back(line);
  }
  return lines;
}

// Whether the section of lines [begin, end) loads psqlODBC: Driver64 before Driver, as the
// driver manager reads them.
bool LoadsPsqlOdbc(const std::vector<IniLine>& lines, std::size_t begin, std::size_t end) {
  std::optional<std::string_view> driver, driver64;
  for (std::size_t i = begin; i < end; ++i) {
    if (!driver && EqualsAsciiNoCase(lines[i].key, "Driver")) driver = lines[i].value;
    if (!driver64 && EqualsAsciiNoCase(lines[i].key, "Driver64")) driver64 = lines[i].value;
  }
  const std::string_view library = driver64 && !driver64->empty() ? *driver64 : driver.value_or("");
  return !library.empty() && &ProfileOfLibrary(ResolveLibrary(std::string(library))) == &kPsqlOdbcProfile;
}

std::optional<std::string> ReadFile(const std::string& path, int& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = errno;
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = EIO;
    return std::nullopt;
  }
  return text;
}

// A new file readable by the user alone. 0 or an errno value.
int WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return errno;
  if (const int error = WriteAll(fd.get(), bytes); error != 0) return error;
  return fd.Close();
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "host";
  std::string host(name);
  for (char& c : host)
    if (c == '/' || c == '-') c = '_';
  return host;
}

// Removes the folders (`prefix` and a process number) of processes of this host that have ended
// without removing theirs.
void RemoveLeftFolders(const std::filesystem::path& base, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace

std::string WithPsqlOdbcLogFolder(std::string_view ini, const std::string& folder, bool& changed) {
  changed = false;
  const std::vector<IniLine> lines = IniLines(ini);
  std::string out;
  out.reserve(ini.size() + 256);
  for (std::size_t begin = 0; begin < lines.size();) {
    std::size_t end = begin + 1;
    while (end < lines.size() && !lines[end].header) ++end;
    // An empty Logdir leaves the driver's own folder, /tmp: it is replaced.
    bool ownFolder = false;
    for (std::size_t i = begin; i < end; ++i)
      ownFolder = ownFolder || (EqualsAsciiNoCase(lines[i].key, "Logdir") && !lines[i].value.empty());
    const bool give = lines[begin].header && !ownFolder && LoadsPsqlOdbc(lines, begin, end);
    for (std::size_t i = begin; i < end; ++i) {
      if (give && EqualsAsciiNoCase(lines[i].key, "Logdir")) continue;
      out += lines[i].text;
      if (give && i == begin) {
        if (out.back() != '\n') out += '\n';
        out += "Logdir=" + folder + "\n";
      }
    }
    changed = changed || give;
    begin = end;
  }
  return out;
}

PsqlOdbcLogFolder::PsqlOdbcLogFolder() {
  // Where unixODBC looks: $ODBCSYSINI (else its compiled-in folder), then the file name
  // $ODBCINSTINI (else odbcinst.ini) joined to it as they are.
  const char* sysIni = std::getenv("ODBCSYSINI");
  const char* instIni = std::getenv("ODBCINSTINI");
  const std::string systemFolder = sysIni && *sysIni ? sysIni : VINTREL_ODBC_SYSTEM_FOLDER;
  const bool namedInst = instIni && *instIni;
  int error = 0;
  const std::optional<std::string> ini = ReadFile(systemFolder + "/" + (namedInst ? instIni : "odbcinst.ini"), error);
  // A file unixODBC cannot read either loads no driver.
  if (!ini) return;
  bool needed = false;
  WithPsqlOdbcLogFolder(*ini, "", needed);
  if (!needed) return;

  const auto refuse = [&](std::string why) {
    status_ = Status::Refused(std::string(kRefusal) + why);
    const std::lock_guard<std::mutex> lock(refusalMutex);
    refusal = status_.message();
  };
  // Trusted before anything is made in it. The process's folder stands in it beside the backup
  // copies, so that nothing of it stays once the process has ended.
  const std::filesystem::path cache = BackupFolder();
  if (const int made = MakeFolders(cache); made != 0) {
    refuse(cache.string() + ": " + SystemErrorText(made));
    return;
  }
  if (Status trusted = CheckOwnFolder(cache, "Vintrel のキャッシュフォルダ"); !trusted) {
    refuse(trusted.message());
    return;
  }
  const std::string prefix = "odbc-" + HostName() + "-";
  RemoveLeftFolders(cache, prefix);
  const std::filesystem::path folder = cache / (prefix + std::to_string(::getpid()));
  // Left by an ended process that had this number: this one's now.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  if (::mkdir(folder.c_str(), 0700) != 0) {
    refuse(folder.string() + ": " + SystemErrorText(errno));
    return;
  }
  folder_ = folder;

  // The system DSNs: one unixODBC cannot read holds none.
  const std::optional<std::string> odbcIni = ReadFile(systemFolder + "/odbc.ini", error);
  bool changed = false;
  error = WriteNewFile(folder / "odbcinst.ini", WithPsqlOdbcLogFolder(*ini, folder.string(), changed));
  if (error == 0) error = WriteNewFile(folder / "odbc.ini", odbcIni.value_or(""));
  if (error != 0) {
    std::filesystem::remove_all(folder_, ec);
    folder_.clear();
    refuse(folder.string() + ": " + SystemErrorText(error));
    return;
  }
  ::setenv("ODBCSYSINI", folder.c_str(), 1);
  if (namedInst) ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
}

PsqlOdbcLogFolder::~PsqlOdbcLogFolder() {
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

Status PsqlOdbcLogStatus() {
  const std::lock_guard<std::mutex> lock(refusalMutex);
  return refusal.empty() ? Status::Ok() : Status::Refused(refusal);
}

}  // namespace vintrel
