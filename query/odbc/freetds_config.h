// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What FreeTDS's own configuration says about the protocol version it speaks.
#include <string>

namespace vintrel {

// Whether FreeTDS will be told a protocol version other than "auto" without the connection
// string: by TDSVER, or by "tds version" in freetds.conf ($FREETDSCONF, else ~/.freetds.conf,
// else the system's), in [global] or in the section `server` (a ServerName; may be empty).
bool FreeTdsConfigNamesVersion(const std::string& server);

}  // namespace vintrel
