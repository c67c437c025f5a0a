// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/driver_library.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace vintrel {
namespace {

// Where the driver manager finds a library named without a folder (Debian registers its
// drivers so): the loader's search path, the driver manager's module folder beside its own
// library, then the system's library folders.
std::vector<std::filesystem::path> DriverSearchFolders() {
  std::vector<std::filesystem::path> folders;
  for (const char* variable : {"LTDL_LIBRARY_PATH", "LD_LIBRARY_PATH"}) {
    const char* value = std::getenv(variable);
    // An unset variable reads as "" and adds nothing. Empty pieces are skipped: "/a::/b" gives /a
    // and /b, since an empty folder would make the library name relative to the current directory.
    for (std::string_view rest = value ? value : ""; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      if (const std::string_view folder = rest.substr(0, colon); !folder.empty()) folders.emplace_back(folder);
      // The last piece needs its own case: npos + 1 wraps to 0, which would keep `rest` as it is
      // and loop forever.
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  Dl_info info{};
  std::error_code ec;
  // The address of one of the driver manager's functions leads to the file it was loaded from;
  // links are followed so that the folder is the real library's.
  if (dladdr(reinterpret_cast<void*>(&SQLDriverConnectW), &info) != 0 && info.dli_fname) {
    const std::filesystem::path own = std::filesystem::canonical(info.dli_fname, ec).parent_path();
    if (!ec) {
      folders.push_back(own / "odbc");
      folders.push_back(own);
    }
  }
  for (const char* folder : {"/usr/local/lib", "/usr/lib", "/lib"}) folders.emplace_back(folder);
  return folders;
}

}  // namespace

std::string ResolveLibrary(const std::string& library) {
  std::error_code ec;
  // A name with a slash is never searched for; one that cannot be resolved comes back as given.
  if (library.find('/') != std::string::npos) {
    const std::filesystem::path real = std::filesystem::canonical(library, ec);
    return ec ? library : real.string();
  }
  for (const std::filesystem::path& folder : DriverSearchFolders()) {
    const std::filesystem::path candidate = folder / library;
    // The first folder holding the file wins. A missing folder or a failed resolution only moves
    // the search on, so `ec` is not reported.
    if (std::filesystem::is_regular_file(candidate, ec)) {
      const std::filesystem::path real = std::filesystem::canonical(candidate, ec);
      if (!ec) return real.string();
    }
  }
  return library;
}

std::vector<std::string> InstalledOdbcDrivers() {
  std::vector<char> buffer(16384);
  WORD used = 0;
  std::vector<std::string> names;
  if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size()), &used)) return names;
  buffer.back() = '\0';
  // The names lie one after another, each ended by a NUL, and an empty one ends the list:
  // "A\0B\0\0" gives A and B. The NUL forced into the last byte keeps strlen inside a full buffer.
  for (const char* p = buffer.data(); p < buffer.data() + buffer.size() && *p; p += std::strlen(p) + 1)
    names.emplace_back(p);
  return names;
}

bool IsInstalledOdbcDriver(const std::string& driver) {
  const std::vector<std::string> installed = InstalledOdbcDrivers();
  return std::any_of(installed.begin(), installed.end(), [&](const std::string& n) { return SameName(n, driver); });
}

std::string DriverLibrary(const std::string& driver) {
  if (driver.empty()) return driver;
  std::string library = driver;
  if (driver.find('/') == std::string::npos) {
    // The value may be a path or a bare file name; ResolveLibrary takes both. With neither key, ""
    // comes back.
    library = IniValue(driver, "Driver64", "ODBCINST.INI");
    if (library.empty()) library = IniValue(driver, "Driver", "ODBCINST.INI");
  }
  return ResolveLibrary(library);
}

bool IsRegisteredDriverLibrary(const std::string& path) {
  std::error_code ec;
  // Both sides are compared with links followed, so a link to a registered library counts as that
  // library, and a path that does not exist is refused.
  const std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return false;
  const std::vector<std::string> installed = InstalledOdbcDrivers();
  return std::any_of(installed.begin(), installed.end(),
                     [&](const std::string& name) { return DriverLibrary(name) == real.string(); });
}

const OdbcDriverProfile& ProfileOfDriver(const std::string& driver) { return ProfileOfLibrary(DriverLibrary(driver)); }

std::vector<std::string> InstalledDriversOf(const OdbcDriverProfile& profile) {
  std::vector<std::string> found;
  std::size_t preferredCount = 0;
  for (const std::string& name : InstalledOdbcDrivers()) {
    const std::string library = DriverLibrary(name);
    // Families are compared by address: `profile` must be the very object that ProfileOfLibrary
    // returns, as a copy would match no driver.
    if (&ProfileOfLibrary(library) != &profile) continue;
    const bool preferred =
        !profile.preferredLibrary.empty() &&
        Lowered(std::filesystem::path(library).filename().string()).find(profile.preferredLibrary) != std::string::npos;
    // Preferred drivers go in behind the earlier preferred ones, so both groups keep the driver
    // manager's order: A, P1, B, P2 with P1 and P2 preferred ends as P1, P2, A, B.
    found.insert(preferred ? found.begin() + static_cast<std::ptrdiff_t>(preferredCount++) : found.end(), name);
  }
  return found;
}

}  // namespace vintrel
