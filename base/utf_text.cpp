// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf_text.h"

#include <algorithm>

namespace vintrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the valid UTF-8 sequence at text[i] and its code point; 0 when the bytes
// there are not valid UTF-8 (overlong forms and surrogates included).
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& c) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = b(0);
  std::size_t n;
  char32_t min;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

void AppendHex(std::string& out, const unsigned char* bytes, std::size_t size) {
  const std::size_t at = out.size();
  out.resize(at + size * 2);
  PutHex(out.data() + at, bytes, size);
}

char* PutHex(char* out, const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < size; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0x0F];
  }
  return out;
}

void AppendUtf16AsUtf8(std::string& out, const char16_t* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendCodePoint(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
    } else {
      AppendCodePoint(out, u);
    }
  }
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t n = DecodeOne(utf8, i, c);
    if (n == 0) return std::nullopt;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += n;
  }
  return out;
}

namespace {

// The position of the first byte at or after `from` that begins no valid UTF-8 sequence, or npos.
std::size_t FindInvalidUtf8(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t n = DecodeOne(text, i, c);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

}  // namespace

bool IsValidUtf8(std::string_view text) { return FindInvalidUtf8(text, 0) == std::string_view::npos; }

void AppendRepairedUtf8(std::string& out, std::string_view text) {
  std::size_t done = 0;  // text before this has been appended
  for (std::size_t bad; (bad = FindInvalidUtf8(text, done)) != std::string_view::npos; done = bad + 1) {
    out.append(text, done, bad - done);
    out += kReplacement;
  }
  out.append(text, done, std::string_view::npos);
}

std::size_t RepairedUtf8Size(std::string_view text) {
  std::size_t size = text.size();
  for (std::size_t bad = 0; (bad = FindInvalidUtf8(text, bad)) != std::string_view::npos; ++bad)
    size += kReplacement.size() - 1;
  return size;
}

char* PutRepairedUtf8(char* out, std::string_view text) {
  std::size_t done = 0;
  for (std::size_t bad; (bad = FindInvalidUtf8(text, done)) != std::string_view::npos; done = bad + 1) {
    out = std::copy(text.begin() + static_cast<std::ptrdiff_t>(done), text.begin() + static_cast<std::ptrdiff_t>(bad),
                    out);
    out = std::copy(kReplacement.begin(), kReplacement.end(), out);
  }
  return std::copy(text.begin() + static_cast<std::ptrdiff_t>(done), text.end(), out);
}

}  // namespace vintrel
