// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/sjis.h"

#include <algorithm>

namespace vintrel {

bool IsCharBoundary(std::string_view text, std::size_t pos, std::size_t start) {
  if (pos <= start) return pos == start;
  // The byte before pos is either a single-byte character or a trail byte unless it lies in
  // the lead range; a run of lead-range bytes pairs up from the last byte outside it.
  std::size_t run = 0;
  std::size_t i = pos;
  while (i > start && IsLeadByte(static_cast<unsigned char>(text[i - 1]))) {
    --i;
    ++run;
  }
  return run % 2 == 0;
}

std::size_t SjisFind(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  std::size_t boundary = from;  // the last position known to begin a character
  std::size_t candidate = text.find(needle, from);
  while (candidate != std::string_view::npos) {
    if (IsCharBoundary(text, candidate, boundary)) return candidate;
    // candidate is a trail byte, so candidate + 1 begins a character.
    boundary = candidate + 1;
    candidate = text.find(needle, boundary);
  }
  return std::string_view::npos;
}

std::string SjisReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::size_t hit = SjisFind(text, from, 0);
  if (hit == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + (to.size() > from.size() ? 4 * (to.size() - from.size()) : 0));
  std::size_t pos = 0;
  while (hit != std::string_view::npos) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
    hit = SjisFind(text, from, pos);
  }
  out.append(text.substr(pos));
  return out;
}

std::string_view TrimControls(std::string_view text) {
  auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::size_t b = 0;
  while (b < text.size() && isControl(text[b])) ++b;
  std::size_t e = text.size();
  while (e > b && isControl(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string_view SjisCut(std::string_view text, std::size_t maxBytes) {
  const std::size_t limit = std::min(text.size(), maxBytes);
  std::size_t i = 0;
  while (i < limit) {
    std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return text.substr(0, i);
}

}  // namespace vintrel
