// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's lines as an editor shows them: LF, CR LF and a lone CR each end a line. The catalogue
// reader ends lines at CR only, so messages about a file count lines this way, as the user sees
// them.
#include <cstddef>
#include <string_view>
#include <vector>

namespace vintrel {

struct TextLine {
  std::size_t offset;     // where the line begins in the bytes
  std::string_view text;  // without its line end
  bool ended;             // followed by a line end
};

// Every line of `bytes`; a file that ends with a line end has no empty line after it.
std::vector<TextLine> SplitTextLines(std::string_view bytes);

// The number (from 1) of the line that holds byte `offset`; an offset past the last line's
// start counts to the last line.
std::size_t LineNumberAt(const std::vector<TextLine>& lines, std::size_t offset);

}  // namespace vintrel
