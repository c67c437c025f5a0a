// SPDX-License-Identifier: GPL-3.0-or-later
// Any CP932 text as a stored connection string: the mask never crashes or hangs, and it never
// shows a password the grammar reads. Two checks, both free of chance matches:
//  - read again, every secret attribute of the masked text, nested ones too, has the value "****";
//  - a piece of a secret value between its '*'s that occurs nowhere in the text once every
//    secret value is cut out (what any correct mask keeps) does not occur in the masked text.
// Pieces rather than whole values: the mask writes "****" into nested values too, so its own
// stars can spell a secret that was never shown ("PWd=*};={PWD=}" shows "PWD=****}", which
// holds "*}"); what it shows between its stars is all copied, so holds no piece it cut.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/connection_grammar.h"
#include "workspace/connection_display.h"

namespace {

using vintrel::ConnectionItem;
using vintrel::ConnectionItemFault;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The names that hold a secret, as the display promises to mask them.
bool IsSecret(std::string_view name) {
  return vintrel::EndsWithAsciiNoCase(name, "pwd") || vintrel::EndsWithAsciiNoCase(name, "password") ||
         vintrel::EndsWithAsciiNoCase(name, "secret") || vintrel::EndsWithAsciiNoCase(name, "token");
}

std::vector<ConnectionItem> Secrets(std::string_view text) {
  std::vector<ConnectionItem> secrets;
  for (ConnectionItem& item : vintrel::ScanConnectionString(text, vintrel::ConnectionTextCoding::Cp932))
    if (item.fault != ConnectionItemFault::NoEquals && IsSecret(item.Name(text))) secrets.push_back(std::move(item));
  return secrets;
}

// Every secret attribute shown has the value "****": those of `shown` and those of the strings
// the mask reads within it, a value holding attributes of its own and what follows a closing
// quote. Each level is shorter than the one holding it, so the recursion ends.
void CheckShown(std::string_view shown) {
  for (const ConnectionItem& item : vintrel::ScanConnectionString(shown, vintrel::ConnectionTextCoding::Cp932)) {
    if (item.fault == ConnectionItemFault::NoEquals) continue;
    if (IsSecret(item.Name(shown))) {
      Check(item.value == "****");
      continue;
    }
    CheckShown(item.value);
    if (item.closed) CheckShown(shown.substr(item.writtenEnd, item.end - item.writtenEnd));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = vintrel::MaskPasswords(text);

  CheckShown(masked);

  const std::vector<ConnectionItem> secrets = Secrets(text);
  std::string kept;
  std::size_t copied = 0;
  for (const ConnectionItem& item : secrets) {
    kept.append(text.substr(copied, item.valueBegin - copied)).append("****");
    copied = item.end;
  }
  kept.append(text.substr(copied));
  for (const ConnectionItem& item : secrets) {
    const std::string_view value = item.value;
    for (std::size_t begin = value.find_first_not_of('*'); begin != std::string_view::npos;) {
      const std::size_t end = std::min(value.find('*', begin), value.size());
      const std::string_view piece = value.substr(begin, end - begin);
      if (kept.find(piece) == std::string::npos) Check(masked.find(piece) == std::string::npos);
      begin = value.find_first_not_of('*', end);
    }
  }
  return 0;
}
