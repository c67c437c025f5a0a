// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/connection_grammar.h"

#include "base/sjis.h"

namespace vintrel {
namespace {

// The length of the character at `pos`: ';', '=', quotes and blanks are never CP932 trail
// bytes, but braces are.
std::size_t CharLength(std::string_view text, std::size_t pos, ConnectionTextCoding coding) {
  if (coding == ConnectionTextCoding::Cp932 && IsLeadByte(static_cast<unsigned char>(text[pos])) &&
      pos + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    // A lead byte without a valid trail counts alone, so a ';' right after it still ends the item.
    // The pair 0x83 0x7D is one character, though 0x7D by itself is '}'.
    if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) return 2;
  }
  return 1;
}

// Reads the text in one forward pass, with pos_ shared by the methods. ReadItem and ReadValue
// leave pos_ on the ';' that ends the item or at the end of the text, which Run relies on to step
// to the next item.
class Scanner {
 public:
  Scanner(std::string_view text, ConnectionTextCoding coding) : text_(text), coding_(coding) {}

  std::vector<ConnectionItem> Run() {
    std::vector<ConnectionItem> items;
    while (true) {
      SkipBlanks();
      if (AtEnd()) return items;
      if (text_[pos_] == ';') {
        ++pos_;
        continue;
      }
      items.push_back(ReadItem());
      if (!AtEnd()) ++pos_;  // the ';' that ended it
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsConnectionBlank(text_[pos_])) ++pos_;
  }
  std::size_t CharHere() const { return CharLength(text_, pos_, coding_); }
  void SkipTo(char stop1, char stop2) {
    while (!AtEnd() && text_[pos_] != stop1 && text_[pos_] != stop2) pos_ += CharHere();
  }
  // Stepping back by single bytes is fine even in CP932, because a blank cannot be a trail byte.
  std::size_t TrimmedEnd(std::size_t begin, std::size_t end) const {
    while (end > begin && IsConnectionBlank(text_[end - 1])) --end;
    return end;
  }

  // In "Server = db ;" the name is 0 to 6, valueBegin is 8, the written value is 9 to 11 and end
  // is 12.
  ConnectionItem ReadItem() {
    ConnectionItem item;
    item.begin = item.nameBegin = pos_;
    SkipTo('=', ';');
    item.nameEnd = TrimmedEnd(item.nameBegin, pos_);
    if (AtEnd() || text_[pos_] == ';') {
      item.fault = ConnectionItemFault::NoEquals;
      item.end = pos_;
      return item;
    }
    // Reading goes on, so an item without a name still gets its value and extent.
    if (item.nameEnd == item.nameBegin) item.fault = ConnectionItemFault::NoName;
    ++pos_;  // '='
    item.valueBegin = pos_;
    ReadValue(item);
    item.end = pos_;
    return item;
  }

  void ReadValue(ConnectionItem& item) {
    SkipBlanks();
    item.writtenBegin = item.writtenEnd = pos_;
    if (AtEnd() || text_[pos_] == ';') return;
    const char open = text_[pos_];
    if (open != '\'' && open != '"' && open != '{') {
      // A bare value has one stop character, so it is passed twice; quotes and braces further
      // inside it are plain text.
      SkipTo(';', ';');
      item.writtenEnd = TrimmedEnd(item.writtenBegin, pos_);
      item.value = text_.substr(item.writtenBegin, item.writtenEnd - item.writtenBegin);
      return;
    }
    item.open = open;
    const char close = open == '{' ? '}' : open;
    ++pos_;
    while (!AtEnd()) {
      const std::size_t length = CharHere();
      // The length test keeps a trail byte that looks like '}' from closing the value.
      if (length == 1 && text_[pos_] == close) {
        // 'it''s' gives it's: the first quote of the pair is added and both are passed. A single
        // one closes the value.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == close) {
          item.value += close;  // doubled, it stands for itself
          pos_ += 2;
          continue;
        }
        item.closed = true;
        ++pos_;
        break;
      }
      item.value.append(text_.substr(pos_, length));
      pos_ += length;
    }
    // Taken before the blanks are skipped, so the written extent stops right after the closing
    // character.
    item.writtenEnd = pos_;
    // A NoName set by ReadItem comes earlier in reading order, so the faults found below must not
    // replace it.
    const ConnectionItemFault fault = item.fault;
    if (!item.closed) {
      if (fault == ConnectionItemFault::None) item.fault = ConnectionItemFault::Unclosed;
      return;
    }
    SkipBlanks();
    if (!AtEnd() && text_[pos_] != ';') {
      if (fault == ConnectionItemFault::None) item.fault = ConnectionItemFault::TextAfterClose;
      // The stray text is passed over without going into `value`.
      SkipTo(';', ';');
    }
  }

  std::string_view text_;
  ConnectionTextCoding coding_;
  std::size_t pos_ = 0;
};

}  // namespace

bool IsConnectionBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<ConnectionItem> ScanConnectionString(std::string_view text, ConnectionTextCoding coding) {
  return Scanner(text, coding).Run();
}

// With '{', the value a}b becomes {a}}b}. `coding` has to match the bytes of `value`: a CP932
// trail byte 0x7D must not be doubled, as that would add a byte to the text.
std::string QuoteConnectionValue(std::string_view value, char open, bool closed, ConnectionTextCoding coding) {
  const char close = open == '{' ? '}' : open;
  std::string out(1, open);
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t length = CharLength(value, i, coding);
    out.append(value.substr(i, length));
    if (length == 1 && value[i] == close) out += close;
    i += length;
  }
  if (closed) out += close;
  return out;
}

}  // namespace vintrel
