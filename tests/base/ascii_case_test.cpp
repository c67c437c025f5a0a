// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII letter case: only A-Z and a-z change, every other byte stays.
#include "base/ascii_case.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(AsciiCase, ChangesLettersAlone) {
  // The bytes beside the letters ('@', '[', '`', '{'), digits and UTF-8 bytes are kept.
  std::string text = "@AZ[`az{09 Ä日本";
  LowerAscii(text);
  EXPECT_EQ(text, "@az[`az{09 Ä日本");
  UpperAscii(text);
  EXPECT_EQ(text, "@AZ[`AZ{09 Ä日本");
  static_assert(AsciiLower('\xC0') == '\xC0' && AsciiUpper('\xE0') == '\xE0');
}

TEST(AsciiCase, ComparesWithoutCase) {
  struct Case {
    std::string_view a, b;
    bool equal, endsWith;  // a == b, a ends with b
  };
  const Case cases[] = {
      {"Password", "PASSWORD", true, true},
      {"TLSKEYPWD", "pwd", false, true},
      {"chart.SVG", ".svg", false, true},
      {"pwd", "tlskeypwd", false, false},
      {"@", "`", false, false},
      {"[", "{", false, false},
      {"Ä", "ä", false, false},
      {"", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsAsciiNoCase(c.b, c.a), c.equal);
    EXPECT_EQ(EndsWithAsciiNoCase(c.a, c.b), c.endsWith);
  }
}

}  // namespace
}  // namespace vintrel
