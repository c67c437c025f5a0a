// Any CP932 text as a stored connection string: the mask never crashes or hangs, and it never
// shows a password the grammar reads. Two checks, both free of chance matches:
//  - read again, every secret attribute of the masked text has the value "****";
//  - a secret value that occurs nowhere in the text once every secret value is cut out (what
//    any correct mask keeps) does not occur in the masked text either.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/connection_grammar.h"
#include "workspace/connection_display.h"

namespace {

using vintrel::ConnectionItem;
using vintrel::ConnectionItemFault;

void Check(bool ok) {
  if (!ok) std::abort();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWith(std::string_view name, std::string_view lowered) {
  if (name.size() < lowered.size()) return false;
  name.remove_prefix(name.size() - lowered.size());
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Lower(name[i]) != lowered[i]) return false;
  return true;
}

// The names that hold a secret, as the display promises to mask them.
bool IsSecret(std::string_view name) {
  return EndsWith(name, "pwd") || EndsWith(name, "password") || EndsWith(name, "secret") || EndsWith(name, "token");
}

std::vector<ConnectionItem> Secrets(std::string_view text) {
  std::vector<ConnectionItem> secrets;
  for (ConnectionItem& item : vintrel::ScanConnectionString(text, vintrel::ConnectionTextCoding::Cp932))
    if (item.fault != ConnectionItemFault::NoEquals && IsSecret(item.Name(text))) secrets.push_back(std::move(item));
  return secrets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string masked = vintrel::MaskPasswords(text);

  for (const ConnectionItem& item : Secrets(masked)) Check(item.value == "****");

  const std::vector<ConnectionItem> secrets = Secrets(text);
  std::string kept;
  std::size_t copied = 0;
  for (const ConnectionItem& item : secrets) {
    kept.append(text.substr(copied, item.valueBegin - copied)).append("****");
    copied = item.end;
  }
  kept.append(text.substr(copied));
  for (const ConnectionItem& item : secrets)
    if (!item.value.empty() && kept.find(item.value) == std::string::npos)
      Check(masked.find(item.value) == std::string::npos);
  return 0;
}
