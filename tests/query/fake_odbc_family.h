// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A driver family that only the tests know, added as a new family is: one profile, registered
// in the profile table, its driver registered with the driver manager. Its "driver" is a copy
// of Debian's SQLite3 ODBC library under a name no shipped profile recognises.
#include <string>

#include "query/odbc/driver_profile.h"

namespace vintrel::test {

inline constexpr const char* kFakeOdbcDriver = "Vintrel Fake ODBC";

const OdbcDriverProfile& FakeOdbcProfile();

// The profile is registered, and the driver in an odbcinst.ini of the process's own that also
// holds every driver installed (ODBCSYSINI and ODBCINSTINI point at it), before main runs: ""
// when that was done, else why it could not be.
std::string InstallFakeOdbcFamily();

}  // namespace vintrel::test
