// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ADO connection strings: `name=value` attributes separated by ';'.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "base/status.h"

namespace vintrel {

struct ConnectionAttribute {
  std::string name;   // as written, without the blanks around it
  std::string value;  // without its quotes or braces; a doubled quote or '}}' stands for one
};

class ConnectionString {
 public:
  // Reads UTF-8 text. Names are compared without regard to case; a value may be written
  // bare (up to the next ';', blanks around it dropped), in '…' or "…" (the quote doubled
  // inside), or in {…} as ODBC writes it ('}}' inside). Empty attributes (";;") are skipped.
  // A failure names the attribute by its place or its name, never by any of the text's
  // values, which may hold a password.
  static Status Parse(std::string_view text, ConnectionString& out);

  const std::vector<ConnectionAttribute>& attributes() const { return attributes_; }

  // The value of the last attribute with any of these names, or nullptr: a later attribute
  // overrides an earlier one, as ADO reads them.
  const std::string* Find(std::initializer_list<std::string_view> names) const;
  const std::string* Find(std::string_view name) const { return Find({name}); }

 private:
  std::vector<ConnectionAttribute> attributes_;
};

// Whether two attribute or provider names are the same: ASCII letters in either case.
inline bool SameName(std::string_view a, std::string_view b) { return EqualsAsciiNoCase(a, b); }

}  // namespace vintrel
