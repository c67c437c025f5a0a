// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/sjis.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;
constexpr auto npos = std::string_view::npos;

TEST(SjisFind, MatchesOnlyOnCharacterBoundaries) {
  struct Case {
    std::string text, needle;
    std::size_t expected;
  };
  const Case cases[] = {
      {"SELECT UPDATE", "UPDATE", 7},
      {"update", "UPDATE", npos},
      {"", "A", npos},
      {"ABC", "", npos},
      // ＝yID】: the bytes of 【ID】 begin on the trail byte of ＝ (0x81 0x81).
      {"\x81\x81\x79ID\x81\x7A", Sj("【ID】"), npos},
      // Trail bytes in the lead range: 0x81 0x81 0x81 0x79 ... pairs as ＝ then 【.
      {"\x81\x81\x81\x79ID\x81\x7A", Sj("【ID】"), 2},
      // An ASCII word right after a double-byte character.
      {Sj("表") + "DROP", "DROP", 2},
      // The second occurrence is found when the first sits on a trail byte.
      {"\x81\x81\x79ID\x81\x7A" + Sj("【ID】"), Sj("【ID】"), 7},
  };
  for (const Case& c : cases) EXPECT_EQ(SjisFind(c.text, c.needle), c.expected) << c.text;
}

TEST(SjisReplaceAll, OnePassWithoutSearchingInsertedText) {
  const std::string ph = Sj("【X】");
  EXPECT_EQ(SjisReplaceAll("a" + ph + "b" + ph, ph, "1"), "a1b1");
  EXPECT_EQ(SjisReplaceAll(ph, ph, ph + ph), ph + ph);  // inserted text is not searched again
  EXPECT_EQ(SjisReplaceAll("x" + ph + "y", ph, ""), "xy");
  EXPECT_EQ(SjisReplaceAll("aaa", "aa", "b"), "ba");  // occurrences never overlap
}

TEST(TrimControls, RemovesCodesUpToBlank) {
  EXPECT_EQ(TrimControls(" \r\n\t\x01 x y\x1F \r\n"), "x y");
  EXPECT_EQ(TrimControls(" \r\n "), "");
  EXPECT_EQ(TrimControls(std::string("\0a\0", 3)), "a");
  EXPECT_EQ(TrimControls(Sj("　")), Sj("　"));  // the full-width space is no control
}

TEST(SjisCut, KeepsWholeCharacters) {
  const std::string eq = Sj("＝");  // 0x81 0x81: its trail byte is in the lead range
  std::string a127 = "a";
  for (int i = 0; i < 127; ++i) a127 += eq;
  EXPECT_EQ(SjisCut(a127, 255).size(), 255u);
  std::string a128;
  for (int i = 0; i < 128; ++i) a128 += Sj("あ");
  EXPECT_EQ(SjisCut(a128, 255).size(), 254u);
  EXPECT_EQ(SjisCut(std::string(300, 'x'), 255).size(), 255u);
  EXPECT_EQ(SjisCut("ab\x82", 255), "ab");  // a lone lead byte at the end is dropped
}

}  // namespace
}  // namespace vintrel
