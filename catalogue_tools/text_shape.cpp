// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/text_shape.h"

#include <algorithm>

#include "base/utf_text.h"

namespace vintrel {
namespace {

// Judges raw bytes before they are decoded: which byte-order mark they open with, whether they
// read as UTF-8, and whether an LF stands without its CR. The functions keep no state and only
// scan the view they are given; the UTF-8 test asks for the mark first and validates the whole
// text only if there is none.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

ByteOrderMark FindByteOrderMark(std::string_view bytes) {
  using namespace std::string_view_literals;
  // UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
  if (StartsWith(bytes, "\xFF\xFE\x00\x00"sv)) return ByteOrderMark::Utf32LE;
  if (StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) return ByteOrderMark::Utf32BE;
  if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) return ByteOrderMark::Utf8;
  if (StartsWith(bytes, "\xFF\xFE"sv)) return ByteOrderMark::Utf16LE;
  if (StartsWith(bytes, "\xFE\xFF"sv)) return ByteOrderMark::Utf16BE;
  return ByteOrderMark::None;
}

std::size_t ByteOrderMarkSize(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::None:
      return 0;
    case ByteOrderMark::Utf8:
      return 3;
    case ByteOrderMark::Utf16LE:
    case ByteOrderMark::Utf16BE:
      return 2;
    case ByteOrderMark::Utf32LE:
    case ByteOrderMark::Utf32BE:
      return 4;
  }
  return 0;
}

bool LooksLikeUtf8(std::string_view bytes) {
  if (FindByteOrderMark(bytes) == ByteOrderMark::Utf8) return true;
  // Pure ASCII has no byte from 0x80 up and gives false, since it is valid UTF-8 without being a
  // sign of it.
  const bool multiByte =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return multiByte && IsValidUtf8(bytes);
}

bool HasBareLf(std::string_view bytes) {
  // In "\r\n\n" the second LF follows an LF, not a CR, so it counts as bare.
  for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', lf + 1))
    if (lf == 0 || bytes[lf - 1] != '\r') return true;
  return false;
}

}  // namespace vintrel
