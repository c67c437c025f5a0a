// SPDX-License-Identifier: GPL-3.0-or-later
// Any connection string, through the installed drivers' families: building the driver's string
// never crashes or hangs, the string holds no attribute outside the family's allow-list and its
// own, and the password mask shows none of the family's secrets.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "query/odbc/odbc_target.h"
#include "workspace/connection_display.h"

namespace {

bool Allowed(const vintrel::OdbcDriverProfile& profile, std::string_view name) {
  if (vintrel::SameName(name, "Driver") || vintrel::SameName(name, "DSN")) return true;
  for (const vintrel::AllowedOption& o : profile.allowed)
    if (vintrel::SameName(name, o.name) || (!o.alias.empty() && vintrel::SameName(name, o.alias))) return true;
  for (std::string_view own : profile.ownAttributes)
    if (vintrel::SameName(name, own)) return true;
  return false;
}

bool IsSecret(const vintrel::OdbcDriverProfile& profile, std::string_view name) {
  for (std::string_view secret : profile.secrets)
    if (vintrel::SameName(name, secret)) return true;
  return false;
}

// The attributes of a driver's string as ODBC reads it: name=value pairs split at ';', a value
// in {…} with '}}' for '}' (no quotes, unlike ADO's strings).
bool SplitOdbc(std::string_view text, std::vector<vintrel::ConnectionAttribute>& out) {
  while (!text.empty()) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    vintrel::ConnectionAttribute a{std::string(text.substr(0, eq)), ""};
    text.remove_prefix(eq + 1);
    if (!text.empty() && text.front() == '{') {
      std::size_t k = 1;
      for (;; ++k) {
        if (k >= text.size()) return false;
        if (text[k] != '}') {
          a.value += text[k];
        } else if (k + 1 < text.size() && text[k + 1] == '}') {
          a.value += '}';
          ++k;
        } else {
          break;
        }
      }
      text.remove_prefix(k + 1);
      if (!text.empty() && text.front() != ';') return false;
    } else {
      const std::size_t end = text.find(';');
      a.value = std::string(text.substr(0, end));
      text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    }
    if (!text.empty()) text.remove_prefix(1);
    out.push_back(std::move(a));
  }
  return true;
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The mask reads CP932 (a catalogue's text), the driver's string is UTF-8: they agree on ASCII.
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool sqlServer = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  vintrel::ConnectionString cs;
  if (!vintrel::ConnectionString::Parse(text, cs)) return 0;
  vintrel::OdbcTarget target;
  if (!vintrel::MakeOdbcTarget(cs, sqlServer, target)) return 0;
  std::vector<vintrel::ConnectionAttribute> made;
  if (!SplitOdbc(target.connectString, made)) std::abort();
  const vintrel::OdbcDriverProfile& profile = *target.profile;
  const bool maskable = IsAscii(target.connectString);
  const std::string masked = maskable ? vintrel::MaskPasswords(target.connectString) : std::string();
  for (const vintrel::ConnectionAttribute& a : made) {
    if (!profile.allowed.empty() && !Allowed(profile, a.name)) std::abort();
    // Every secret's value is hidden: the mask holds it fewer times than the string does by
    // as many secrets as hold it (a value written as it is, of a few characters, and not of
    // the mask's own).
    if (!maskable || !IsSecret(profile, a.name) || a.value.size() < 4 ||
        a.value.find_first_of(";{}* ") != std::string::npos)
      continue;
    std::size_t holders = 0;
    for (const vintrel::ConnectionAttribute& b : made)
      if (IsSecret(profile, b.name) && b.value == a.value) ++holders;
    if (Count(masked, a.value) + holders > Count(target.connectString, a.value)) std::abort();
  }
  return 0;
}
