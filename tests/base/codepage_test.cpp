// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

// Checks conversion between UTF-8 and CP932 in both directions: the strict functions yield nothing
// for input they cannot convert, while the lossy decoder and Cp932Encoder put a replacement in its
// place and carry on.
TEST(Codepage, RoundTripsJapaneseText) {
  const std::string utf8 = "社員一覧【ID】～①㈱ ｱｲｳ";
  auto cp = Utf8ToCp932(utf8);
  ASSERT_TRUE(cp);
  EXPECT_EQ(cp->substr(0, 2), "\x8E\xD0");
  auto back = Cp932ToUtf8(*cp);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, utf8);
}

TEST(Codepage, RefusesWhatItCannotConvert) {
  EXPECT_FALSE(Utf8ToCp932("price €5"));
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(Utf8ToCp932("\xFF bad utf-8"));
  EXPECT_FALSE(Cp932ToUtf8("\x80"));
  EXPECT_FALSE(Cp932ToUtf8("ok\x82"));  // a lead byte without its trail
}

TEST(Codepage, LossyDecodeMarksBadBytes) {
  // The literal is split because \xFFb would be read as one hex escape.
  EXPECT_EQ(Cp932ToUtf8Lossy("a\xFF"
                             "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Cp932ToUtf8Lossy("\x82\xA0\x80"), "あ\xEF\xBF\xBD");
}

TEST(Cp932Encoder, MapsLikeWindowsAndCountsReplacements) {
  Cp932Encoder enc;
  EXPECT_EQ(enc.Encode("\xE3\x80\x9C"), "\x81\x60");  // WAVE DASH
  EXPECT_EQ(enc.Encode("\xE2\x88\x92"), "\x81\x7C");  // MINUS SIGN
  EXPECT_EQ(enc.replaced(), 0u);
  EXPECT_EQ(enc.Encode("a€b😀c"), "a?b?c");
  // The count runs on across calls: 0 after the two mapped signs, 2 after € and the emoji, 3 after
  // the stray byte.
  EXPECT_EQ(enc.replaced(), 2u);
  EXPECT_EQ(enc.Encode("x\xFFy"), "x?y");
  EXPECT_EQ(enc.replaced(), 3u);
}

}  // namespace
}  // namespace vintrel
