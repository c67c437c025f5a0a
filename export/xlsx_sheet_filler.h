// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing typed cells to a libxlsxwriter sheet in row order, as its constant-memory mode needs
// them: the workbook's shared cell formats and the writer of one sheet's cells.
#include <xlsxwriter.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "export/xlsx_cells.h"

namespace vintrel {

struct XlsxFormats {
  lxw_format* header;
  lxw_format* date;
  lxw_format* dateTime;
  lxw_format* time;
};

// The formats every sheet of `workbook` shares: the bold header, dates, date-times and times.
XlsxFormats MakeXlsxFormats(lxw_workbook* workbook);

class SheetFiller {
 public:
  SheetFiller(lxw_worksheet* sheet, const XlsxFormats& formats) : sheet_(sheet), formats_(formats) {}

  // A text cut to what a cell holds (counted by cut()).
  lxw_error Text(lxw_row_t row, lxw_col_t col, std::string_view utf8, lxw_format* format);
  // `numberFormat`: a Number cell's, nullptr for the general one.
  lxw_error Value(lxw_row_t row, lxw_col_t col, std::string_view text, const XlsxCell& cell, lxw_format* numberFormat);

  std::size_t cut() const { return cut_; }

 private:
  lxw_worksheet* sheet_;
  XlsxFormats formats_;
  std::string text_;
  std::size_t cut_ = 0;
};

}  // namespace vintrel
