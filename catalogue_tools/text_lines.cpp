// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/text_lines.h"

#include <algorithm>

namespace vintrel {

// Cuts a byte buffer into lines and finds which line a byte offset falls in by searching the
// recorded starts. The texts are views into the caller's bytes, so that buffer must outlive them.
// "a\r\nb" gives lines at offsets 0 and 3; empty input gives none.
std::vector<TextLine> SplitTextLines(std::string_view bytes) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({start, bytes.substr(start), false});
      break;
    }
    lines.push_back({start, bytes.substr(start, end - start), true});
    start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::size_t LineNumberAt(const std::vector<TextLine>& lines, std::size_t offset) {
  // The first line that begins beyond the offset has as its index the count of lines begun by
  // then: with starts 0 and 3, offset 2 gives 1. The lower bound of 1 covers an empty list.
  const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                      [](std::size_t o, const TextLine& line) { return o < line.offset; });
  return std::max<std::size_t>(static_cast<std::size_t>(after - lines.begin()), 1);
}

}  // namespace vintrel
