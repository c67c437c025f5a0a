// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/text_shape.h"

#include <gtest/gtest.h>

#include "catalogue_tools/text_lines.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Checks how raw bytes are judged as text: whether they look like UTF-8, whether an LF stands
// without its CR, which byte-order mark they start with, and how they split into numbered lines.
TEST(TextShape, Utf8AndBareLf) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
    bool bareLf;
  };
  // Plain ASCII does not count as UTF-8 unless a mark precedes it, since its bytes are the same in
  // CP932.
  const Case cases[] = {
      {"empty", "", false, false},
      {"ASCII with CR LF", "[title]a\r\n[use]b\r\n", false, false},
      {"CP932 Japanese", Sj("[title]社員一覧\r\n"), false, false},
      {"UTF-8 Japanese with LF", "[title]社員一覧\n", true, true},
      {"UTF-8 mark before ASCII", "\xEF\xBB\xBF[title]a\r\n", true, false},
      {"lone CR line ends", "a\rb\r", false, false},
      {"an LF after a CR LF", "a\r\n\nb", false, true},
      {"LF first", "\nb", false, true},
      {"LF after a lone CR", "a\r\rb\n", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LooksLikeUtf8(c.bytes), c.utf8) << c.what;
    EXPECT_EQ(HasBareLf(c.bytes), c.bareLf) << c.what;
  }
}

TEST(TextShape, ByteOrderMarks) {
  EXPECT_EQ(FindByteOrderMark("\xEF\xBB\xBFx"), ByteOrderMark::Utf8);
  // These bytes also begin with the UTF-16LE mark FF FE, so the longer mark has to win.
  EXPECT_EQ(FindByteOrderMark(std::string("\xFF\xFE\x00\x00", 4)), ByteOrderMark::Utf32LE);
  EXPECT_EQ(FindByteOrderMark(std::string("\xFF\xFE[\x00", 4)), ByteOrderMark::Utf16LE);
  EXPECT_EQ(FindByteOrderMark("\xFE\xFF"), ByteOrderMark::Utf16BE);
  EXPECT_EQ(FindByteOrderMark(std::string("\x00\x00\xFE\xFF", 4)), ByteOrderMark::Utf32BE);
  EXPECT_EQ(FindByteOrderMark("\xEF\xBB"), ByteOrderMark::None);
}

TEST(TextLines, EveryKindOfLineEndCountsOnce) {
  const std::string bytes = "a\r\nb\nc\rd\r\n";
  const std::vector<TextLine> lines = SplitTextLines(bytes);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].text, "d");
  EXPECT_TRUE(lines[3].ended);
  EXPECT_FALSE(SplitTextLines("x\ny").back().ended);
  EXPECT_EQ(LineNumberAt(lines, 0), 1u);
  EXPECT_EQ(LineNumberAt(lines, 4), 2u);
  EXPECT_EQ(LineNumberAt(lines, 7), 4u);
  EXPECT_EQ(LineNumberAt(lines, bytes.size()), 4u);
}

}  // namespace
}  // namespace vintrel
