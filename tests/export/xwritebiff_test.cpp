// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/XWriteBiff.h"

#include <gtest/gtest.h>

#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ReadAll;
using test::Sj;
using test::TempDir;

// Checks the BIFF spreadsheet writer byte by byte, on its in-memory buffer, on the saved file and
// through a separate reader. The constructor already fills the buffer with the records before the
// cells, so tests note its size and compare only what later calls append. Saving happens in Close,
// or on destruction when Close was not called. Expected bytes are hex text, compared through the
// helper below.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte such as 0x82 gives index 8 and not a negative one.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

const std::string kFont = "82 6C 82 72 20 82 6F 83 53 83 56 83 62 83 4E";
// Each piece ends in a space because the pieces are joined, while Hex puts none after the last
// byte.
const std::string kHead =
    "09 00 04 00 02 00 10 00 "  // BOF
    "42 00 02 00 A4 03 ";       // CODEPAGE 932

std::string Fonts() {
  std::string out;
  // Four records of 24 bytes that differ only in the flags; 0F is the length of the 15-byte name.
  for (const char* flags : {"00 00", "01 00", "02 00", "04 00"})
    out += std::string("31 00 14 00 DC 00 ") + flags + " 0F " + kFont + " ";
  return out;
}

// The bytes of the label record that the writer appends for a text at (0, 0).
std::string LabelOf(std::string_view text) {
  TempDir dir;
  TWriteBiff w((dir / "x.xls").string(), 1, 1);
  const std::size_t before = w.buffer().size();
  w.WriteText(0, 0, 0, text);
  return w.buffer().substr(before);
}

TEST(TWriteBiff, WritesTheExampleByteForByte) {
  TempDir dir;
  const auto path = dir / "example.xls";
  {
    TWriteBiff w(path.string(), 2, 1);
    w.WriteText(0, 0, 0, "ID");
    w.WriteText(1, 0, 0, "7");
    ASSERT_TRUE(w.Close());
  }
  const std::string bytes = ReadAll(path);
  // 126 bytes for an empty sheet, plus labels of 12 + 2 and 12 + 1 bytes.
  EXPECT_EQ(bytes.size(), 153u);
  EXPECT_EQ(Hex(bytes), kHead + "00 00 08 00 00 00 04 00 00 00 03 00 " + Fonts() +
                            "04 00 0A 00 00 00 00 00 00 00 00 02 49 44 "
                            "04 00 09 00 01 00 00 00 00 00 00 01 37 "
                            "0A 00 00 00");
}

TEST(TWriteBiff, EmptySheetAndOtherCells) {
  TempDir dir;
  const auto path = dir / "empty.xls";
  { TWriteBiff w(path.string(), 0, 0); }  // released without Close
  // 8 BOF + 6 CODEPAGE + 12 dimensions + 4 * 24 fonts + 4 EOF = 126.
  EXPECT_EQ(ReadAll(path).size(), 126u);

  TWriteBiff w((dir / "cells.xls").string(), 65535, 1);
  const std::size_t start = w.buffer().size();
  EXPECT_EQ(Hex(w.buffer().substr(14, 12)), "00 00 08 00 00 00 01 00 00 00 03 00");  // 65535 + 2 wraps
  // The third argument is written high byte first, the value low byte first and cut to 16 bits:
  // 0x12345 becomes 45 23.
  w.WriteInteger(1, 2, 0x123456, 0x12345);
  w.WriteNumber(0, 0, 0, 1.5);
  EXPECT_EQ(Hex(w.buffer().substr(start)),
            "02 00 09 00 01 00 02 00 12 34 56 45 23 "
            "03 00 0F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 F8 3F");
}

TEST(TWriteBiff, CutsTextsToWholeCharactersAndNul) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t kept;
  };
  // 1 + 127 * 2 = 255 bytes just fit, whereas 128 * 2 = 256 must drop a whole character and keep
  // 254.
  std::string eq127 = "a", a128;
  for (int i = 0; i < 127; ++i) eq127 += Sj("＝");
  for (int i = 0; i < 128; ++i) a128 += Sj("あ");
  const Case cases[] = {
      {"empty", "", 0},
      {"255 bytes", std::string(255, 'x'), 255},
      {"256 bytes", std::string(256, 'x'), 255},
      {"a + 127 full-width equals", eq127, 255},
      {"128 hiragana", a128, 254},
      {"NUL", std::string("ab\0cd", 5), 2},
      {"lead byte before NUL", std::string("ab\x82\0cd", 6), 2},
  };
  for (const Case& c : cases) {
    const std::string label = LabelOf(c.text);
    ASSERT_EQ(label.size(), 12 + c.kept) << c.what;
    // The record length leaves out its own 4-byte header: 8 fixed bytes plus the text.
    EXPECT_EQ(static_cast<unsigned char>(label[2]) | static_cast<unsigned char>(label[3]) << 8, c.kept + 8) << c.what;
    EXPECT_EQ(static_cast<unsigned char>(label[11]), c.kept) << c.what;
    EXPECT_EQ(label.substr(12), c.text.substr(0, c.kept)) << c.what;
  }
}

TEST(TWriteBiff, ReportsAFileThatCannotBeCreatedWithTheCause) {
  TempDir dir;
  const std::string path = (dir / "missing" / "x.xls").string();
  TWriteBiff w(path, 1, 1);
  // Construction succeeds even though the folder is missing; the failure surfaces here.
  Status s = w.Close();
  EXPECT_FALSE(s);
  EXPECT_EQ(s.message(), "ファイル " + path + " を保存できません。保存先のフォルダが見つかりません。");
}

TEST(TWriteBiff, ReplacesAnExistingFile) {
  TempDir dir;
  const auto path = dir / "old.xls";
  test::WriteAll(path, std::string(1000, 'z'));
  TWriteBiff w(path.string(), 0, 0);
  ASSERT_TRUE(w.Close());
  // No tail of the longer old file may remain.
  EXPECT_EQ(ReadAll(path).size(), 126u);
}

// Another program's reader: python3-xlrd reads the Japanese texts through the code page.
TEST(TWriteBiff, ReadBackByXlrd) {
  REQUIRE_OR_SKIP(test::HavePythonModule("xlrd"), "no python3-xlrd");
  TempDir dir;
  const auto path = dir / "jp.xls";
  std::string longJapanese;
  for (int i = 0; i < 200; ++i) longJapanese += Sj("漢");
  {
    TWriteBiff w(path.string(), 3, 2);
    w.WriteText(0, 0, 0, Sj("社員番号"));
    w.WriteText(0, 1, 0, Sj("氏名"));
    w.WriteText(1, 0, 0, "7");
    w.WriteText(1, 1, 0, Sj("山田　太郎～"));
    w.WriteText(2, 1, 0, longJapanese);
    ASSERT_TRUE(w.Close());
  }
  const std::string out = test::ReadXls(path);
  std::string kanji;
  // 200 characters take 400 bytes; the 255-byte limit leaves 127 whole ones.
  for (int i = 0; i < 127; ++i) kanji += "漢";
  EXPECT_EQ(out, "rows\t3\tcols\t2\n0\t0\t社員番号\n0\t1\t氏名\n1\t0\t7\n1\t1\t山田　太郎～\n2\t1\t" + kanji + "\n");
}

}  // namespace
}  // namespace vintrel
