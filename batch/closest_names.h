// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names that come closest to one the user typed wrong, for a message that suggests them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// Up to `most` of `names` (UTF-8), closest first by edit distance in characters, a name that
// holds the typed one (or is held by it) counting as closest; ties keep the given order. Names
// fewer edits away than the typed one has characters only: the others are no suggestion.
std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names,
                                      std::size_t most = 5);

}  // namespace vintrel
