// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The installed ODBC drivers as the driver manager sees them (odbcinst.ini): their names, the
// library each loads, and the family each belongs to.
#include <string>
#include <vector>

#include "query/odbc/driver_profile.h"

namespace vintrel {

// The names of the installed ODBC drivers.
std::vector<std::string> InstalledOdbcDrivers();

// Whether `driver` is an installed driver's name (any letter case).
bool IsInstalledOdbcDriver(const std::string& driver);

// The driver library that a driver name (or a library path) stands for, as the driver manager
// finds it: Driver64 before Driver, and every link followed.
std::string DriverLibrary(const std::string& driver);

// The library file that a Driver= value of odbcinst.ini (`library`, a path or a bare file
// name) stands for, as the driver manager finds it, with every link followed; as given when it
// is found nowhere. Asks the driver manager nothing.
std::string ResolveLibrary(const std::string& library);

// Whether `path` is, links followed, the library of a registered driver.
bool IsRegisteredDriverLibrary(const std::string& path);

// The family of the driver a name or library path stands for.
const OdbcDriverProfile& ProfileOfDriver(const std::string& driver);

// The installed drivers of `profile`'s family, its preferred library first; empty when none.
std::vector<std::string> InstalledDriversOf(const OdbcDriverProfile& profile);

}  // namespace vintrel
