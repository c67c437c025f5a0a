// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hiding the user name and password that a URI carries.
#include <string>
#include <string_view>

namespace vintrel {

// `text` with the user information of every URI in it ("postgresql://user:password@host/…":
// what follows "://" up to its last '@' before a blank, a quote or the end, or in quotes before
// the closing one) replaced by "****": libpq and the drivers quote a host or data source
// written as a URI whole.
std::string MaskUriUserInfo(std::string_view text);

}  // namespace vintrel
