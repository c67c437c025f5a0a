// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tags and markers of the catalogue file, shared by its reader and writer.
#include <cstddef>
#include <string_view>

namespace vintrel::tags {

inline constexpr std::string_view kMainBegin = "[mainbegin]";
inline constexpr std::string_view kConnect = "[connect]";
inline constexpr std::string_view kCategory = "[category]";
inline constexpr std::string_view kTitle = "[title]";
inline constexpr std::string_view kUse = "[use]";
inline constexpr std::string_view kParameter = "[parameter]";
inline constexpr std::string_view kParamType = "[paramtype]";
inline constexpr std::string_view kChart = "[chart]";
inline constexpr std::string_view kQueryBegin = "[querybegin]";
inline constexpr std::string_view kQueryEnd = "[queryend]";
inline constexpr std::string_view kMainEnd = "[mainend]";

// The runs of "=" the writer puts after "[mainbegin]" and "[mainend]": both lines are 132 bytes.
inline constexpr std::size_t kMainBeginFill = 121;
inline constexpr std::size_t kMainEndFill = 123;

inline constexpr std::string_view kInitialValue = "[initial value]";
inline constexpr std::string_view kUpdateValue = "[update value]";
// "【" and "】" in CP932.
inline constexpr std::string_view kOpenBracket = "\x81\x79";
inline constexpr std::string_view kCloseBracket = "\x81\x7A";

// "--▼クエリー本文ここから--" and "--▲クエリー本文ここまで--" in CP932.
inline constexpr std::string_view kBodyStartNote =
    "--\x81\xA5\x83\x4E\x83\x47\x83\x8A\x81\x5B\x96\x7B\x95\xB6\x82\xB1\x82\xB1\x82\xA9\x82\xE7--";
inline constexpr std::string_view kBodyEndNote =
    "--\x81\xA3\x83\x4E\x83\x47\x83\x8A\x81\x5B\x96\x7B\x95\xB6\x82\xB1\x82\xB1\x82\xDC\x82\xC5--";

inline constexpr char kEndOfFile = '\x1A';

}  // namespace vintrel::tags
