// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How one held value becomes a cell of an .xlsx sheet, and the sheet's name: plain functions
// over texts, with no file and no spreadsheet library.
#include <cstddef>
#include <string>
#include <string_view>

#include "records/result_store.h"

namespace vintrel {

// Excel keeps at most this many characters (UTF-16 units) in a cell.
inline constexpr std::size_t kXlsxMaxCellChars = 32767;
// Excel keeps at most this many characters in a sheet name.
inline constexpr std::size_t kXlsxMaxSheetNameChars = 31;
// The sheet's name when the title gives none Excel accepts.
inline constexpr std::string_view kXlsxDefaultSheetName = "結果";

enum class XlsxCellType { Empty, Number, Boolean, Date, DateTime, Time, Text };

struct XlsxCell {
  XlsxCellType type = XlsxCellType::Empty;
  // Number: the value; Date, DateTime, Time: the Excel serial (days since 1899-12-31, with
  // Excel's 29 February 1900 counted).
  double number = 0;
  bool boolean = false;
};

// The cell for a value of `kind` whose text is `text`. The kind decides; the text is only
// read as that kind promises it, and a text that does not read so stays text:
// - Integer, Decimal: a number written with digits, a point and an exponent as need be,
//   unless it has more than 15 significant digits (Excel would round it);
// - Float: a number when finite; NaN and the infinities stay text;
// - Boolean "t"/"f" (PostgreSQL), "1"/"0" (SQLite's usual): TRUE/FALSE;
// - Date, Timestamp, Time: a serial when the date is within 1900-01-01..9999-12-31, cut to
//   the whole second the sheet shows;
// - everything else (TimestampTz, Binary, Text): text.
XlsxCell XlsxCellFor(std::string_view text, bool null, ValueKind kind);

// The number format that shows `scale` digits after the point ("0.00" for 2), or "" for a
// scale below 1. Excel shows at most 30 decimals: a larger scale gets 30.
std::string XlsxDecimalFormat(int scale);

// The Excel serial of a day, counting Excel's 29 February 1900: 1 for 1900-01-01, 61 for
// 1900-03-01. -1 for a date outside 1900-01-01..9999-12-31 or one that does not exist.
long ExcelDaySerial(int year, int month, int day);

struct CutText {
  std::string_view text;
  bool cut = false;
};

// `utf8` up to its first NUL, cut to at most `maxUnits` UTF-16 units on a character boundary.
CutText CutToUnits(std::string_view utf8, std::size_t maxUnits);

// `utf8` as a cell's text is written in the file, where "_xHHHH_" stands for the character
// U+HHHH: such seven characters of the text itself get their '_' written as "_x005F_", and
// U+FFFE and U+FFFF, which no XML file may hold, are written as "_xFFFE_" and "_xFFFF_".
void AppendXlsxEscapedText(std::string& out, std::string_view utf8);

// The sheet's name for a result titled `title`: the characters Excel refuses in a name
// ([]:*?/\) become '_', an apostrophe that would begin or end it too, cut to 31 characters;
// an empty name or "History" (Excel's own, in any letter case) becomes "結果".
std::string XlsxSheetName(std::string_view title);

// How wide `utf8` shows, in the widths of a digit: an East Asian wide or full-width character
// counts 2, others 1.
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace vintrel
