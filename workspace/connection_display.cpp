// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/connection_display.h"

#include <cctype>
#include <vector>

#include "base/ascii_case.h"
#include "base/connection_grammar.h"
#include "base/uri_user_info.h"

namespace vintrel {
namespace {

constexpr std::string_view kMask = "****";

// Values nested deeper than this that could hold attributes are hidden whole, so that a
// hostile string cannot make the recursion run out of stack.
constexpr int kMaxDepth = 8;

// Drivers name their secrets in many ways (TLSKEYPWD, KeyStoreSecret, sslpassword, an access
// token): every name that ends in one of these is taken for one.
bool IsSecretName(std::string_view name) {
  return EndsWithAsciiNoCase(name, "pwd") || EndsWithAsciiNoCase(name, "password") ||
         EndsWithAsciiNoCase(name, "secret") || EndsWithAsciiNoCase(name, "token");
}

std::string Mask(std::string_view text, int depth);

// Whether `text` names a secret where this grammar does not begin an attribute (after other
// text rather than at the start or after a ';'): another grammar, such as libpq's
// "host=x password='a;b'" inside psqlODBC's pqopt, whose value the grammar here would cut.
bool HasSecretOfAnotherGrammar(std::string_view text) {
  for (std::size_t eq = text.find('='); eq != std::string_view::npos; eq = text.find('=', eq + 1)) {
    std::size_t end = eq;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::size_t begin = end;
    while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_')) --begin;
    if (begin == end || !IsSecretName(text.substr(begin, end - begin))) continue;
    std::size_t before = begin;
    while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1]))) --before;
    if (before > 0 && text[before - 1] != ';') return true;
  }
  return false;
}

// Text inside a value, masked as a connection string of its own; hidden whole when a secret in
// it is written in a grammar of its own. A URI's user information goes first ("Data
// Source=postgresql://user:password@host/db"), so that what its mask leaves is read again.
std::string MaskNested(std::string_view value, int depth) {
  const std::string text = MaskUriUserInfo(value);
  if (text.find('=') == std::string::npos) return text;
  if (depth >= kMaxDepth || HasSecretOfAnotherGrammar(text)) return std::string(kMask);
  return Mask(text, depth + 1);
}

std::string Mask(std::string_view text, int depth) {
  const std::vector<ConnectionItem> items = ScanConnectionString(text, ConnectionTextCoding::Cp932);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  const auto replace = [&](std::size_t begin, std::size_t end, std::string_view with) {
    out.append(text.substr(copied, begin - copied));
    out.append(with);
    copied = end;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ConnectionItem& item = items[i];
    if (item.fault == ConnectionItemFault::NoEquals) continue;  // not name=value: kept as it is
    if (IsSecretName(item.Name(text))) {
      // Text without '=' right after a password is most likely the rest of a password that
      // holds a ';'; an unclosed quote or text after the closing one is in the item already.
      std::size_t end = item.end;
      while (i + 1 < items.size() && items[i + 1].fault == ConnectionItemFault::NoEquals) end = items[++i].end;
      replace(item.valueBegin, end, kMask);
      continue;
    }
    // The value may itself be a connection string (Extended Properties, for one).
    const std::string inner = MaskNested(item.value, depth);
    if (inner != item.value)
      replace(item.writtenBegin, item.writtenEnd,
              item.open ? QuoteConnectionValue(inner, item.open, item.closed, ConnectionTextCoding::Cp932) : inner);
    if (item.closed && item.end > item.writtenEnd) {
      // What follows the closing quote is read like a string of its own. Judged by the extents,
      // not the fault, which names only the first one: "={a} Password=x" has no name as well.
      const std::string_view rest = text.substr(item.writtenEnd, item.end - item.writtenEnd);
      const std::string shown = MaskNested(rest, depth);
      if (shown != rest) replace(item.writtenEnd, item.end, shown);
    }
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string MaskPasswords(std::string_view connect) { return Mask(connect, 0); }

}  // namespace vintrel
