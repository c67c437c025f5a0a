// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The query text pane keeps its text with CR LF line ends.
#include <string>
#include <string_view>

namespace vintrel {

// Every CR and every lone LF becomes CR LF; a CR LF stays as it is.
std::string ToPaneText(std::string_view text);

}  // namespace vintrel
