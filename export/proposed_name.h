// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file name that the export dialogs propose: the query's title and the time of the export.
#include <ctime>
#include <string>
#include <string_view>

namespace vintrel {

inline constexpr std::string_view kCsvExtension = ".CSV";
inline constexpr std::string_view kXlsExtension = ".XLS";
inline constexpr std::string_view kXlsxExtension = ".xlsx";

// `title` (UTF-8, as the window shows it) + `localTime` as "yyyymmddhhnnss" + `extension`.
// A '/' in the title becomes '_', so the name has no folder part.
std::string ProposedFileName(std::string_view title, const std::tm& localTime, std::string_view extension);

}  // namespace vintrel
