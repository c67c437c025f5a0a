// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a catalogue file's bytes look like before they are read as CP932 with CR line ends: the
// signs of a file saved by an editor that writes UTF-8 or LF line ends.
#include <cstddef>
#include <string_view>

namespace vintrel {

enum class ByteOrderMark { None, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The byte-order mark the bytes begin with.
ByteOrderMark FindByteOrderMark(std::string_view bytes);

// How many bytes the mark takes.
std::size_t ByteOrderMarkSize(ByteOrderMark mark);

// A UTF-8 byte-order mark, or valid UTF-8 as a whole holding at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view bytes);

// Whether some LF does not come right after a CR: the reader does not end a line there.
bool HasBareLf(std::string_view bytes);

}  // namespace vintrel
