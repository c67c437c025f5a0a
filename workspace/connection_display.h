// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Showing a connection string without its passwords.
#include <string>
#include <string_view>

namespace vintrel {

// The connection string (CP932 bytes) with the value of every secret attribute (one whose
// name ends in PWD, PASSWORD, SECRET or TOKEN; case and the blanks around the name ignored)
// replaced by "****", read by the same grammar as the data layer reads it. Text without '='
// right after a password, an unclosed quote and text after the closing quote of a password
// are masked with it. A value that holds attributes of its own (Extended Properties) is shown
// with its passwords masked, in its own quotes; the user information of a URI in a value
// ("postgresql://user:password@host/db") is masked too. Everything else stays exactly as it is.
std::string MaskPasswords(std::string_view connect);

}  // namespace vintrel
