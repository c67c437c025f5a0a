// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The grammar of ADO connection strings: `name=value` items separated by ';'. One scanner
// serves the data layer's parser (UTF-8 text) and the display that masks passwords (the
// catalogue's CP932 bytes), so both always agree on where a value begins and ends.
//
// Blanks are ' ', TAB, CR and LF. An item's name runs to its '=' (blanks around it dropped);
// its value is written bare (up to the next ';', blanks around it dropped), in '…' or "…" (the
// quote doubled inside) or in {…} ('}}' inside), and only blanks may follow the closing
// character. Items holding only blanks are skipped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

enum class ConnectionTextCoding {
  Utf8,
  Cp932,  // a trail byte can look like '{' or '}': characters are stepped over whole
};

// The first thing wrong with an item, in reading order. The scanner reads on past it, so
// that every item still has its extent.
enum class ConnectionItemFault {
  None,
  NoEquals,        // no '=' before the next ';': the item runs to that ';'
  NoName,          // only blanks before the '='
  Unclosed,        // a quoted or braced value never closed: the item runs to the end
  TextAfterClose,  // more than blanks after the closing character: the item runs to the next ';'
};

// Positions are byte offsets into the scanned text.
struct ConnectionItem {
  std::size_t begin = 0;      // the item's first byte that is not a blank
  std::size_t end = 0;        // the ';' that ends the item, or the text's size
  std::size_t nameBegin = 0;  // the name, without the blanks around it
  std::size_t nameEnd = 0;
  std::size_t valueBegin = 0;    // just after the '='
  std::size_t writtenBegin = 0;  // the value as written, its quotes or braces included and the
  std::size_t writtenEnd = 0;    // blanks around it left out
  char open = 0;                 // '\'', '"' or '{' for a quoted value, 0 for a bare one
  bool closed = false;           // a quoted value has its closing character
  std::string value;             // without quotes or braces; a doubled quote or '}}' stands for one
  ConnectionItemFault fault = ConnectionItemFault::None;

  std::string_view Name(std::string_view text) const { return text.substr(nameBegin, nameEnd - nameBegin); }
};

// Every item of `text` that holds more than blanks, in order.
std::vector<ConnectionItem> ScanConnectionString(std::string_view text, ConnectionTextCoding coding);

bool IsConnectionBlank(char c);

// `value` written between `open` ('\'', '"' or '{') and its closing character, that character
// doubled inside, so that the scanner reads `value` back; `closed` false leaves the closing
// character off, as an unclosed value was written.
std::string QuoteConnectionValue(std::string_view value, char open, bool closed, ConnectionTextCoding coding);

}  // namespace vintrel
