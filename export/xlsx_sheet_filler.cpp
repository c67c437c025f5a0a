// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_sheet_filler.h"

namespace vintrel {

// Turns typed cells into libxlsxwriter calls, the cell's type choosing both the write function and
// the format. The workbook owns the formats made here, so they serve its sheets only while it
// lives. Value passes texts on to Text, and library errors return to the caller unchanged.
XlsxFormats MakeXlsxFormats(lxw_workbook* workbook) {
  XlsxFormats formats{workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook),
                      workbook_add_format(workbook)};
  format_set_bold(formats.header);
  format_set_num_format(formats.date, "yyyy-mm-dd");
  format_set_num_format(formats.dateTime, "yyyy-mm-dd hh:mm:ss");
  format_set_num_format(formats.time, "hh:mm:ss");
  return formats;
}

lxw_error SheetFiller::Text(lxw_row_t row, lxw_col_t col, std::string_view utf8, lxw_format* format) {
  const CutText fitted = CutToUnits(utf8, kXlsxMaxCellChars);
  if (fitted.cut) ++cut_;
  // Escaping follows the cut, so the limit counts the text itself and no escape sequence is split.
  text_.clear();
  AppendXlsxEscapedText(text_, fitted.text);
  return worksheet_write_string(sheet_, row, col, text_.c_str(), format);
}

lxw_error SheetFiller::Value(lxw_row_t row, lxw_col_t col, std::string_view text, const XlsxCell& cell,
                             lxw_format* numberFormat) {
  switch (cell.type) {
    case XlsxCellType::Empty:
      // Nothing is written, yet this counts as success.
      return LXW_NO_ERROR;
    case XlsxCellType::Number:
      return worksheet_write_number(sheet_, row, col, cell.number, numberFormat);
    case XlsxCellType::Boolean:
      return worksheet_write_boolean(sheet_, row, col, cell.boolean ? 1 : 0, nullptr);
    case XlsxCellType::Date:
      return worksheet_write_number(sheet_, row, col, cell.number, formats_.date);
    case XlsxCellType::DateTime:
      return worksheet_write_number(sheet_, row, col, cell.number, formats_.dateTime);
    case XlsxCellType::Time:
      // Only the format makes the number a time: 0.5 shows as 12:00:00.
      return worksheet_write_number(sheet_, row, col, cell.number, formats_.time);
    case XlsxCellType::Text:
      break;
  }
  return Text(row, col, text, nullptr);
}

}  // namespace vintrel
