// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vintrel {
namespace {

using T = XlsxCellType;

// The kind picks the reading to try, and a text that fails it becomes a Text cell with its value
// unread. Integer and Decimal also give up beyond 15 significant digits, the most a double is sure
// to keep: 123456789012345 has 15 and is a number, while 1234567890123456 has 16 and stays text.
TEST(XlsxCells, KindDecidesAndTextsThatDoNotReadStayText) {
  struct Case {
    const char* text;
    ValueKind kind;
    XlsxCellType type;
    // Compared for cells other than Text, so the 0 in the Text rows is a filler.
    double number;
  };
  // Dates are day serials and times are fractions of a day: 2024-03-01 is 45352, noon adds 0.5 and
  // 18:00:00 alone is 0.75. A fraction of a second is dropped, so 06:00:00.25 adds exactly 0.25.
  const Case cases[] = {
      {"42", ValueKind::Integer, T::Number, 42},
      {"-7", ValueKind::Integer, T::Number, -7},
      {"+5", ValueKind::Integer, T::Number, 5},
      {"123456789012345", ValueKind::Integer, T::Number, 123456789012345.0},
      {"1234567890123456", ValueKind::Integer, T::Text, 0},
      {"-1234567890123456789", ValueKind::Integer, T::Text, 0},
      {"1.5", ValueKind::Integer, T::Number, 1.5},
      {"", ValueKind::Integer, T::Text, 0},
      {"1234.50", ValueKind::Decimal, T::Number, 1234.5},
      {"-0.000123", ValueKind::Decimal, T::Number, -0.000123},
      // Zeros ending the fraction or leading the number are no digits of the value.
      {"12345678901234.50000", ValueKind::Decimal, T::Number, 12345678901234.5},
      {"0.0000001234567890123", ValueKind::Decimal, T::Number, 0.0000001234567890123},
      {"1234567890.1234567", ValueKind::Decimal, T::Text, 0},
      {"NaN", ValueKind::Decimal, T::Text, 0},
      {"1.", ValueKind::Decimal, T::Text, 0},
      {"$1,000.00", ValueKind::Decimal, T::Text, 0},
      // An exponent leaves the 15 digits before it to count, and a number a double cannot hold text.
      {"1.234567890123456e+20", ValueKind::Decimal, T::Text, 0},
      {"1e999", ValueKind::Decimal, T::Text, 0},
      {"1.5e", ValueKind::Decimal, T::Text, 0},
      {"2.5E3", ValueKind::Integer, T::Number, 2500},
      {"1.5", ValueKind::Float, T::Number, 1.5},
      {"-2.5e+20", ValueKind::Float, T::Number, -2.5e20},
      {"NaN", ValueKind::Float, T::Text, 0},
      {"Infinity", ValueKind::Float, T::Text, 0},
      {"-inf", ValueKind::Float, T::Text, 0},
      {"00123", ValueKind::Text, T::Text, 0},
      {"2024-01-01", ValueKind::Text, T::Text, 0},
      {"1", ValueKind::Binary, T::Text, 0},
      {"2024-01-01 00:00:00+09", ValueKind::TimestampTz, T::Text, 0},
      {"2024-02-29", ValueKind::Date, T::Date, 45351},
      {"1900-01-01", ValueKind::Date, T::Date, 1},
      {"1899-12-31", ValueKind::Date, T::Text, 0},
      {"10000-01-01", ValueKind::Date, T::Text, 0},
      {"2023-02-29", ValueKind::Date, T::Text, 0},
      {"infinity", ValueKind::Date, T::Text, 0},
      {"2024-01-01 BC", ValueKind::Date, T::Text, 0},
      {"2024-03-01 12:00:00", ValueKind::Timestamp, T::DateTime, 45352.5},
      {"2024-03-01 06:00:00.25", ValueKind::Timestamp, T::DateTime, 45352.25},
      {"2024-03-01T12:00:00", ValueKind::Timestamp, T::Text, 0},
      {"2024-03-01 24:00:00", ValueKind::Timestamp, T::Text, 0},
      {"1899-12-31 23:59:59", ValueKind::Timestamp, T::Text, 0},
      {"-infinity", ValueKind::Timestamp, T::Text, 0},
      {"18:00:00", ValueKind::Time, T::Time, 0.75},
      {"25:00:00", ValueKind::Time, T::Text, 0},
      {"18:00", ValueKind::Time, T::Text, 0},
  };
  for (const Case& c : cases) {
    const XlsxCell cell = XlsxCellFor(c.text, false, c.kind);
    EXPECT_EQ(cell.type, c.type) << c.text;
    if (c.type != T::Text) {
      // Allows a few units in the last place, enough for rounding but far less than a quarter of a
      // second in a serial near 45352.
      EXPECT_DOUBLE_EQ(cell.number, c.number) << c.text;
    }
  }
}

// libsqlite3 writes a REAL value held in a NUMERIC or DECIMAL column with an exponent once it
// is below 1e-4 or from 1e15 on: the value is still a number the sheet must sum.
TEST(XlsxCells, SqliteRealTextsInADecimalColumnAreNumbers) {
  // The digits before the exponent are what count towards the limit of 15, so 1.0e+20 is a number
  // although it stands for 21 digits written out.
  const std::pair<const char*, double> cases[] = {{"1.0e-05", 1e-5}, {"-2.5e-07", -2.5e-7}, {"1.0e+20", 1e20}};
  for (const auto& [text, number] : cases) {
    const XlsxCell cell = XlsxCellFor(text, false, ValueKind::Decimal);
    EXPECT_EQ(cell.type, T::Number) << text;
    EXPECT_DOUBLE_EQ(cell.number, number) << text;
  }
}

TEST(XlsxCells, TextsAreEscapedAsTheFileFormatReadsThem) {
  // A text that already looks like an escape gets its first '_' written as _x005F_, with hex
  // digits in either case. Near misses stay as they are: _x00_ is too short, _x00G1_ is not hex
  // and _x0041 lacks the closing '_'. U+FFFE and U+FFFF become escapes, while U+FFFD and a
  // character broken off at the end pass through. The literal is split before the b, which would
  // otherwise be read as a hex digit of \xBE.
  const std::pair<std::string, std::string> cases[] = {
      {"_x0041_", "_x005F_x0041_"},
      {"Order_x0020_Date_x00ff_", "Order_x005F_x0020_Date_x005F_x00ff_"},
      {"_xFFFE_", "_x005F_xFFFE_"},
      {"a\xEF\xBF\xBE"
       "b\xEF\xBF\xBF",
       "a_xFFFE_b_xFFFF_"},
      {"_x00_ _x00G1_ _x0041", "_x00_ _x00G1_ _x0041"},
      {"\xEF\xBF\xBD\xEF\xBF", "\xEF\xBF\xBD\xEF\xBF"},
      {"日本語 plain", "日本語 plain"},
  };
  for (const auto& [text, written] : cases) {
    // The text already there must survive, as the function appends to its output.
    std::string escaped = "kept:";
    AppendXlsxEscapedText(escaped, text);
    EXPECT_EQ(escaped, "kept:" + std::string(written)) << text;
  }
}

TEST(XlsxCells, BooleansNullAndDynamicCells) {
  EXPECT_EQ(XlsxCellFor("t", false, ValueKind::Boolean).type, T::Boolean);
  EXPECT_TRUE(XlsxCellFor("t", false, ValueKind::Boolean).boolean);
  EXPECT_FALSE(XlsxCellFor("f", false, ValueKind::Boolean).boolean);
  EXPECT_TRUE(XlsxCellFor("1", false, ValueKind::Boolean).boolean);
  EXPECT_EQ(XlsxCellFor("0", false, ValueKind::Boolean).type, T::Boolean);
  EXPECT_FALSE(XlsxCellFor("0", false, ValueKind::Boolean).boolean);
  EXPECT_EQ(XlsxCellFor("yes", false, ValueKind::Boolean).type, T::Text);
  // NULL gives Empty for a number and a text field alike, whereas an empty text that is not NULL
  // gives Text.
  EXPECT_EQ(XlsxCellFor("", true, ValueKind::Integer).type, T::Empty);
  EXPECT_EQ(XlsxCellFor("", true, ValueKind::Text).type, T::Empty);
  // A Dynamic field's cells arrive with their own kind; the field's kind itself reads as text.
  EXPECT_EQ(XlsxCellFor("3", false, ValueKind::Dynamic).type, T::Text);
}

// Excel counts a 29 February 1900 that the calendar never had. 28 February is 31 + 28 = 59 and 1
// March is 61, so 60 belongs to no real date and asking for that day gives -1.
TEST(XlsxCells, ExcelSerialsCountTheLeapDayOf1900) {
  EXPECT_EQ(ExcelDaySerial(1900, 1, 1), 1);
  EXPECT_EQ(ExcelDaySerial(1900, 2, 28), 59);
  EXPECT_EQ(ExcelDaySerial(1900, 2, 29), -1);
  EXPECT_EQ(ExcelDaySerial(1900, 3, 1), 61);
  // From March 1900 on, a serial is the number of days since 1970-01-01 plus 25569.
  EXPECT_EQ(ExcelDaySerial(1970, 1, 1), 25569);
  EXPECT_EQ(ExcelDaySerial(2000, 2, 29), 36585);
  EXPECT_EQ(ExcelDaySerial(9999, 12, 31), 2958465);
  EXPECT_EQ(ExcelDaySerial(1899, 12, 31), -1);
  // A day or month past its end is refused with -1, not carried over into the next one.
  EXPECT_EQ(ExcelDaySerial(2024, 4, 31), -1);
  EXPECT_EQ(ExcelDaySerial(2024, 13, 1), -1);
}

TEST(XlsxCells, TextsCutOnCharacterBoundariesInUtf16Units) {
  const std::string astral = "\xF0\xA0\x80\x8B";  // U+2000B: two units
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
    bool cut;
  };
  // The limit counts UTF-16 units although the texts are UTF-8. With a limit of 2, "a" leaves one
  // unit, too few for the two of U+2000B, so the whole character goes and one unit stays unused.
  // The last text is given its length so that the NUL gets in: the result ends there, and that
  // does not count as a cut.
  const Case cases[] = {
      {"abc", 3, "abc", false},
      {"abcd", 3, "abc", true},
      {"あいう", 2, "あい", true},
      {"あいう", 3, "あいう", false},
      {"a" + astral, 2, "a", true},
      {"a" + astral, 3, "a" + astral, false},
      {std::string("ab\0cd", 5), 3, "ab", false},
  };
  for (const Case& c : cases) {
    const CutText r = CutToUnits(c.text, c.max);
    EXPECT_EQ(std::string(r.text), c.expected) << c.text;
    EXPECT_EQ(r.cut, c.cut) << c.text;
  }
}

TEST(XlsxCells, SheetNames) {
  struct Case {
    std::string title;
    std::string expected;
  };
  // Characters Excel forbids in a sheet name become '_', as does an apostrophe at either end. An
  // empty title and "History", which Excel reserves in any case, give way to the default name. The
  // limit is 31 UTF-16 units: 33 kana lose their last two, and 30 x's with a two-unit character
  // after them keep only the x's.
  const Case cases[] = {
      {"売上一覧", "売上一覧"},
      {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
      {"'引用'", "_引用_"},
      {"", "結果"},
      {"History", "結果"},
      {"hIsToRy", "結果"},
      {"History2", "History2"},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむ",
       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほま"},
      {std::string(30, 'x') + "\xF0\xA0\x80\x8B", std::string(30, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(XlsxSheetName(c.title), c.expected) << c.title;
}

// The width follows how wide a character is drawn, not its bytes: half-width katakana take three
// bytes each but count 1, and two full-width letters with a plain digit make 2 + 2 + 1 = 5.
TEST(XlsxCells, DisplayWidthCountsWideCharactersTwice) {
  EXPECT_EQ(DisplayWidth("abc"), 3u);
  EXPECT_EQ(DisplayWidth("山田太郎"), 8u);
  EXPECT_EQ(DisplayWidth("ｱｲｳ"), 3u);  // half-width katakana
  EXPECT_EQ(DisplayWidth("ＡＢ1"), 5u);
}

}  // namespace
}  // namespace vintrel
