// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/closest_names.h"

#include <algorithm>
#include <numeric>

namespace vintrel {
namespace {

// The characters of UTF-8 text, one code unit sequence each (malformed bytes one by one).
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE3 has 0xE in its top four bits, so it starts a
    // 3-byte character. A stray continuation byte such as 0x81 fits no pattern and counts as one.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    // A sequence cut short by the end of the text keeps the bytes that are there.
    length = std::min(length, text.size() - i);
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// Levenshtein distance on a single row: after pass i, row[j] is the cost of turning a's first i
// characters into b's first j.
std::size_t EditDistance(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is the next column's diagonal, so it is saved before the overwrite.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> ClosestNames(std::string_view typed, const std::vector<std::string>& names, std::size_t most) {
  const std::vector<std::string_view> wanted = Characters(typed);
  std::vector<std::pair<std::size_t, std::size_t>> ranked;  // distance, index
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Searching for an empty string succeeds everywhere, so an empty typed name must not count as
    // contained.
    const bool contains =
        !typed.empty() && (names[i].find(typed) != std::string::npos || typed.find(names[i]) != std::string_view::npos);
    const std::size_t distance = contains ? 0 : EditDistance(wanted, Characters(names[i]));
    // A name that shares nothing in place with the typed one is no suggestion.
    if (distance < std::max<std::size_t>(wanted.size(), 1)) ranked.emplace_back(distance, i);
  }
  // Only distances are compared; stability keeps equal ones in the order of `names`.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> closest;
  for (std::size_t k = 0; k < ranked.size() && k < most; ++k) closest.push_back(names[ranked[k].second]);
  return closest;
}

}  // namespace vintrel
