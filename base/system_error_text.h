// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a system error number means, told to the user in Japanese.
#include <string>
#include <string_view>

namespace vintrel {

// Said of a path that names a folder, a device or anything else but a plain file.
inline constexpr std::string_view kNotARegularFileText = "通常のファイルではありません。";

// One sentence for `error` (an errno value). Errors without a text of their own are told with
// their number and the system's description.
std::string SystemErrorText(int error);

}  // namespace vintrel
