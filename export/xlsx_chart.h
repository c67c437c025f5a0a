// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart of an .xlsx export: a chart sheet "グラフ" after the data sheet, holding a native
// chart whose series refer to cells, so that it stays live in Excel.
#include <xlsxwriter.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "chart/chart_series.h"
#include "export/xlsx_sheet_filler.h"

namespace vintrel {

// A line or area chart of more points than kReduceAbove is written reduced to about this many.
inline constexpr std::size_t kXlsxChartPoints = 2000;

// Where the data sheet holds the chart's columns.
struct XlsxChartSource {
  std::string sheet;                 // the data sheet's name
  std::size_t records = 0;           // its rows below the header
  std::vector<std::size_t> columns;  // the chart's columns on it, X first, then each Y
};

// Adds the chart sheet for `data` (made from the records the data sheet holds, in their order)
// to `workbook`, titled `title` (UTF-8). The series refer to the data sheet's cells when the chart
// plots its rows as they stand; a summed, top-49, reduced or X-sorted chart refers instead to a
// third sheet "グラフデータ" that holds what it plots: `plotted` is that sheet, else nullptr.
// A failure is libxlsxwriter's (memory).
Status AddXlsxChart(lxw_workbook* workbook, const XlsxFormats& formats, const ChartData& data,
                    const XlsxChartSource& source, std::string_view title, lxw_worksheet*& plotted);

}  // namespace vintrel
