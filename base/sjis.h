// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-string helpers for Shift-JIS (CP932) text: lengths and positions count bytes,
// and a match may only begin on a character boundary.
#include <cstddef>
#include <string>
#include <string_view>

namespace vintrel {

// A byte from 0x81 to 0x9F or from 0xE0 to 0xFC begins a double-byte character.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether `pos` begins a character of `text`, judged by the bytes from `start` (a known
// boundary) up to `pos`.
bool IsCharBoundary(std::string_view text, std::size_t pos, std::size_t start = 0);

// The first occurrence of `needle` in `text` at or after `from` (a character boundary) that
// begins on a character boundary; npos when there is none. An empty needle is never found.
std::size_t SjisFind(std::string_view text, std::string_view needle, std::size_t from = 0);

// One left-to-right pass replacing every occurrence of `from` by `to`; inserted text is not
// searched again.
std::string SjisReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Removes leading and trailing bytes with codes 0 to 32.
std::string_view TrimControls(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes made of whole characters: scanned
// from the first byte (trail bytes can look like lead bytes), and a lead byte that has no
// trail byte left is dropped.
std::string_view SjisCut(std::string_view text, std::size_t maxBytes);

}  // namespace vintrel
