// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The letter case of ASCII letters alone, whatever the locale: attribute, provider, type and
// time-zone names, file extensions and column names compare this way, and every other byte (of a
// UTF-8 character) stays as it is. Not for CP932 text: a character's second byte may be an ASCII
// letter.
#include <cstddef>
#include <string>
#include <string_view>

namespace vintrel {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline void LowerAscii(std::string& text) {
  for (char& c : text) c = AsciiLower(c);
}
inline void UpperAscii(std::string& text) {
  for (char& c : text) c = AsciiUpper(c);
}

constexpr bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

constexpr bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsAsciiNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace vintrel
