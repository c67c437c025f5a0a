// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8 checked, repaired and converted to and from UTF-16, and bytes as hexadecimal: how
// values from outside become the UTF-8 text the program holds.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vintrel {

// Appends `bytes` as upper-case hexadecimal, two digits a byte.
void AppendHex(std::string& out, const unsigned char* bytes, std::size_t size);
// Writes the 2 * `size` digits at `out`; returns the end of what it wrote.
char* PutHex(char* out, const unsigned char* bytes, std::size_t size);

// Appends UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(std::string& out, const char16_t* text, std::size_t size);

// UTF-8 text as UTF-16; nullopt when it is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// Whether `text` is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends `text` with every byte that does not belong to valid UTF-8 written as U+FFFD, so
// that a store never holds broken UTF-8 (SQLite keeps whatever bytes a program stored).
void AppendRepairedUtf8(std::string& out, std::string_view text);
// The same written at `out`, which has room for RepairedUtf8Size(text) bytes; returns the end.
std::size_t RepairedUtf8Size(std::string_view text);
char* PutRepairedUtf8(char* out, std::string_view text);

}  // namespace vintrel
