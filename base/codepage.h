// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion between CP932 (Windows' Japanese code page) and UTF-8. Catalogue texts are
// CP932 byte strings; databases and the window speak UTF-8. No conversion changes text
// silently: the strict forms refuse, the others mark or count what they could not convert.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// CP932 bytes as UTF-8; nullopt when some bytes are not CP932 text.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// CP932 bytes as UTF-8 for display: bytes that do not decode become U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view cp932);

// UTF-8 text as CP932; nullopt when it holds a character that CP932 cannot hold (or is not
// valid UTF-8).
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Converts many UTF-8 texts to CP932 with one converter, the way the exports need it: a
// character that CP932 cannot hold is written as '?' and counted.
class Cp932Encoder {
 public:
  Cp932Encoder();
  ~Cp932Encoder();
  Cp932Encoder(const Cp932Encoder&) = delete;
  Cp932Encoder& operator=(const Cp932Encoder&) = delete;

  // Appends the CP932 form of `utf8` to `out`.
  void Append(std::string_view utf8, std::string& out);
  std::string Encode(std::string_view utf8) {
    std::string out;
    Append(utf8, out);
    return out;
  }
  // How many characters were written as '?' so far.
  std::size_t replaced() const { return replaced_; }

 private:
  void* cd_;
  std::size_t replaced_ = 0;
};

}  // namespace vintrel
