// SPDX-License-Identifier: GPL-3.0-or-later
// Any text as a connection string, UTF-8 and CP932: the scanner and the parser never crash or
// hang; every item lies inside the text, in order; a value quoted again reads back the same;
// the parser accepts exactly the texts whose items have no fault, and its refusal never quotes
// a value (which may be a password).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/connection_grammar.h"
#include "query/connection_string.h"

namespace {

using vintrel::ConnectionItem;
using vintrel::ConnectionItemFault;
using vintrel::ConnectionTextCoding;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckItems(std::string_view text, ConnectionTextCoding coding) {
  const auto items = vintrel::ScanConnectionString(text, coding);
  std::size_t after = 0;
  for (const ConnectionItem& item : items) {
    Check(after <= item.begin && item.begin <= item.nameBegin && item.nameBegin <= item.nameEnd &&
          item.end <= text.size());
    after = item.end;
    if (item.fault == ConnectionItemFault::NoEquals) continue;
    Check(item.nameEnd < item.valueBegin && text[item.valueBegin - 1] == '=' && item.valueBegin <= item.writtenBegin &&
          item.writtenBegin <= item.writtenEnd && item.writtenEnd <= item.end);
    if (item.open == 0) continue;
    // Written again as it was, closed or not, the value reads back whole: the mask relies on it
    // when it quotes a value. Whether it was closed is read from `closed`, not from the fault,
    // which names only the item's first fault ("={x" has no name and is unclosed). An unclosed
    // value can end in a CP932 lead byte that would swallow a closing '}', so it is never closed.
    const std::string again = "n=" + vintrel::QuoteConnectionValue(item.value, item.open, item.closed, coding);
    const auto back = vintrel::ScanConnectionString(again, coding);
    const ConnectionItemFault fault = item.closed ? ConnectionItemFault::None : ConnectionItemFault::Unclosed;
    Check(back.size() == 1 && back[0].fault == fault && back[0].closed == item.closed && back[0].value == item.value);
  }
}

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CheckParse(std::string_view text) {
  vintrel::ConnectionString parsed;
  const vintrel::Status status = vintrel::ConnectionString::Parse(text, parsed);
  const auto items = vintrel::ScanConnectionString(text, ConnectionTextCoding::Utf8);
  bool faulty = false;
  for (const ConnectionItem& item : items) faulty = faulty || item.fault != ConnectionItemFault::None;
  Check(static_cast<bool>(status) == !faulty);
  if (status) {
    Check(parsed.attributes().size() == items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      Check(parsed.attributes()[i].name == items[i].Name(text) && parsed.attributes()[i].value == items[i].value);
    return;
  }
  // A value that cannot occur in the message by chance (long, letters and digits only, in no
  // name) must not occur in it at all.
  const std::string& message = status.message();
  for (const ConnectionItem& item : items) {
    const std::string& value = item.value;
    if (value.size() < 12) continue;
    bool plain = true;
    for (char c : value) plain = plain && IsAlnum(c);
    bool inName = false;
    for (const ConnectionItem& other : items) inName = inName || other.Name(text).find(value) != std::string_view::npos;
    if (plain && !inName) Check(message.find(value) == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckItems(text, ConnectionTextCoding::Utf8);
  CheckItems(text, ConnectionTextCoding::Cp932);
  CheckParse(text);
  return 0;
}
