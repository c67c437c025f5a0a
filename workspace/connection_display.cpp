#include "workspace/connection_display.h"

#include <cctype>

#include "base/sjis.h"

namespace vintrel {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsPasswordName(std::string_view name) {
  std::string n = Lower(TrimBlanks(name));
  constexpr std::string_view kPassword = "password";
  return n == "pwd" || (n.size() >= kPassword.size() && n.compare(n.size() - kPassword.size(), kPassword.size(), kPassword) == 0);
}

// The end of a value that starts at `pos`: the next ';' outside quotes and braces.
std::size_t ValueEnd(std::string_view s, std::size_t pos) {
  char close = 0;  // the character that ends the quoted part we are in
  for (std::size_t i = pos; i < s.size(); ++i) {
    char c = s[i];
    if (IsLeadByte(static_cast<unsigned char>(c))) {
      ++i;  // a trail byte can look like '{' or '}'
      continue;
    }
    if (close) {
      if (c == close) {
        if (i + 1 < s.size() && s[i + 1] == close) ++i;  // a doubled quote stands for itself
        else close = 0;
      }
    } else if (c == '"' || c == '\'') {
      close = c;
    } else if (c == '{') {
      close = '}';
    } else if (c == ';') {
      return i;
    }
  }
  return s.size();
}

}  // namespace

std::string MaskPasswords(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t eq = s.find('=', pos);
    std::size_t semi = s.find(';', pos);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      // Not in name=value form: kept as it is, up to and with its ';'.
      std::size_t end = semi == std::string_view::npos ? s.size() : semi + 1;
      out.append(s.substr(pos, end - pos));
      pos = end;
      continue;
    }
    std::size_t end = ValueEnd(s, eq + 1);
    out.append(s.substr(pos, eq + 1 - pos));
    if (IsPasswordName(s.substr(pos, eq - pos)))
      out.append("****");
    else
      out.append(s.substr(eq + 1, end - eq - 1));
    if (end < s.size()) out.push_back(';');
    pos = end + 1;
  }
  return out;
}

}  // namespace vintrel
