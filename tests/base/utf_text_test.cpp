// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 checked, repaired and converted, and bytes as hexadecimal.
#include "base/utf_text.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

// Compares exact results for small inputs: hexadecimal, UTF-16 to UTF-8 and back, and broken text,
// which validation and Utf8ToUtf16 refuse but the appending functions turn into U+FFFD.
TEST(UtfText, BinaryAsUpperCaseHex) {
  const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  std::string out = "x";
  AppendHex(out, bytes, sizeof bytes);
  EXPECT_EQ(out, "x000FA5FF");
}

TEST(UtfText, Utf16AndBrokenText) {
  const std::u16string text = u"a日本\U0001F600";
  std::string utf8;
  AppendUtf16AsUtf8(utf8, text.data(), text.size());
  EXPECT_EQ(utf8, "a日本\U0001F600");
  EXPECT_EQ(Utf8ToUtf16(utf8), text);

  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  utf8.clear();
  AppendUtf16AsUtf8(utf8, lone, 4);
  EXPECT_EQ(utf8, "a\uFFFDb\uFFFD");

  // In order: an impossible byte, a cut sequence, an overlong form, an encoded surrogate, a value
  // past U+10FFFF, and continuation bytes without a lead byte.
  for (std::string bad : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x82\xA0"}) {
    EXPECT_FALSE(IsValidUtf8(bad));
    EXPECT_FALSE(Utf8ToUtf16(bad));
  }
  std::string repaired;
  AppendRepairedUtf8(repaired, "ok\x82\xA0日\xFF");  // CP932 bytes in a text value
  EXPECT_EQ(repaired, "ok\uFFFD\uFFFD日\uFFFD");
  EXPECT_TRUE(IsValidUtf8(repaired));
}

}  // namespace
}  // namespace vintrel
