// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full-width forms of ASCII characters, which look like their ASCII twins in a proportional
// font but compare differently: "２０" in a parameter value matches nothing that "20" would.
#include <string_view>

namespace vintrel {

// The hint shown beside a value that holds such characters.
inline constexpr std::string_view kFullWidthHint = "全角文字が含まれています";

// Whether UTF-8 `text` holds a full-width ASCII form (U+FF01–U+FF5E) or an ideographic space
// (U+3000).
bool HasFullWidthForms(std::string_view text);

}  // namespace vintrel
