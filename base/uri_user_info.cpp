// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/uri_user_info.h"

#include <cctype>

namespace vintrel {

std::string MaskUriUserInfo(std::string_view text) {
  static constexpr std::string_view kMask = "****";
  const auto isSchemeChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  };
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
    // Whatever stands before "://": a URI the message cuts or misspells is masked all the same.
    std::size_t scheme = at;
    while (scheme > copied && isSchemeChar(text[scheme - 1])) --scheme;
    // A URI in quotes runs to the closing quote (libpq quotes a host so, blanks and all);
    // another to a blank or a quote, as a password holding one would be written %-encoded.
    const char opener = scheme > 0 ? text[scheme - 1] : '\0';
    const bool quoted = opener == '"' || opener == '\'';
    const std::size_t begin = at + 3;
    std::size_t end = begin;
    while (end < text.size() &&
           (quoted ? text[end] != opener
                   : !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '"' && text[end] != '\''))
      ++end;
    const std::size_t sign = text.substr(begin, end - begin).rfind('@');
    if (sign == std::string_view::npos) continue;
    out.append(text.substr(copied, begin - copied));
    out.append(kMask);
    copied = begin + sign;
    at = copied;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace vintrel
