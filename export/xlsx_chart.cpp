// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_chart.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "base/system_error_text.h"
#include "chart/reduction.h"

namespace vintrel {
namespace {

constexpr std::string_view kChartSheetName = "グラフ";
constexpr std::string_view kPlottedSheetName = "グラフデータ";
constexpr double kMsPerDay = 86400000.0;
// Excel's serial of 1970-01-01, where a time axis counts from.
constexpr double kEpochSerial = 25569;
// The first day whose serial counts Excel's 29 February 1900, a day that never was.
constexpr double kFirstCountedSerial = 61;

Status OutOfMemory() { return Status::Fail(SystemErrorText(ENOMEM)); }

uint8_t ChartType(ChartKind kind) {
  switch (kind) {
    case ChartKind::Bar:
      return LXW_CHART_COLUMN;
    case ChartKind::HBar:
      return LXW_CHART_BAR;
    case ChartKind::Line:
      return LXW_CHART_LINE;
    case ChartKind::Area:
      return LXW_CHART_AREA;
    case ChartKind::Pie:
      return LXW_CHART_PIE;
    case ChartKind::Scatter:
      break;
  }
  return LXW_CHART_SCATTER;  // markers only
}

bool Reduced(const ChartData& data) { return IsLineLike(data.kind) && data.x.size() > kReduceAbove; }

// Whether the chart plots the data sheet's rows, each once and in their order.
bool PlotsDataSheetRows(const ChartData& data) {
  return !data.summed && !data.others && data.skippedRecords == 0 && !data.reordered && !Reduced(data);
}

// The cell of a point's X on "グラフデータ": its label, its number, or a real date or time.
XlsxCell XCell(const ChartData& data, double x) {
  switch (data.axis) {
    case ChartAxis::Category:
      return {XlsxCellType::Text};
    case ChartAxis::Number:
      return {XlsxCellType::Number, x};
    case ChartAxis::Time:
      break;
  }
  if (data.xKind == ValueKind::Time) return {XlsxCellType::Time, x / kMsPerDay};
  double serial = kEpochSerial + x / kMsPerDay;
  if (serial < kFirstCountedSerial) serial -= 1;
  return {data.xKind == ValueKind::Date ? XlsxCellType::Date : XlsxCellType::DateTime, serial};
}

const char* TimeFormat(ValueKind kind) {
  if (kind == ValueKind::Date) return "yyyy-mm-dd";
  return kind == ValueKind::Time ? "hh:mm:ss" : "yyyy-mm-dd hh:mm:ss";
}

// One row of "グラフデータ": a point of one series (reduced) or of all of them.
struct PlottedRow {
  double x;
  std::size_t point;   // for a label; SIZE_MAX for a reduced point
  std::size_t series;  // the one series a reduced point belongs to
  double y;
};

// The rows "グラフデータ" holds: every point, or each series' reduction, merged in X order
// (each row then holds one series' value; the chart draws the others across it).
std::vector<PlottedRow> PlottedRows(const ChartData& data) {
  std::vector<PlottedRow> rows;
  if (!Reduced(data)) {
    rows.reserve(data.x.size());
    for (std::size_t i = 0; i < data.x.size(); ++i) rows.push_back({data.x[i], i, 0, 0});
    return rows;
  }
  for (std::size_t s = 0; s < data.series.size(); ++s)
    for (const ChartPoint& p : PointsToDraw(data, s, kXlsxChartPoints)) rows.push_back({p.x, SIZE_MAX, s, p.y});
  std::stable_sort(rows.begin(), rows.end(), [](const PlottedRow& a, const PlottedRow& b) { return a.x < b.x; });
  return rows;
}

lxw_error WritePlotted(lxw_worksheet* sheet, const XlsxFormats& formats, const ChartData& data,
                       const std::vector<PlottedRow>& rows) {
  SheetFiller filler(sheet, formats);
  lxw_error written = filler.Text(0, 0, data.xName, formats.header);
  for (std::size_t s = 0; s < data.series.size() && written == LXW_NO_ERROR; ++s)
    written = filler.Text(0, static_cast<lxw_col_t>(s + 1), data.series[s].name, formats.header);
  const bool reduced = Reduced(data);
  for (std::size_t r = 0; r < rows.size() && written == LXW_NO_ERROR; ++r) {
    const PlottedRow& row = rows[r];
    const auto at = static_cast<lxw_row_t>(r + 1);
    const std::size_t label = data.axis == ChartAxis::Category ? static_cast<std::size_t>(row.x) : 0;
    written = filler.Value(at, 0, data.axis == ChartAxis::Category ? data.labels[label] : std::string_view(),
                           XCell(data, row.x), nullptr);
    for (std::size_t s = 0; s < data.series.size() && written == LXW_NO_ERROR; ++s) {
      const double y = reduced ? (s == row.series ? row.y : NAN) : data.series[s].y[row.point];
      if (!std::isnan(y)) written = worksheet_write_number(sheet, at, static_cast<lxw_col_t>(s + 1), y, nullptr);
    }
  }
  if (written == LXW_NO_ERROR) worksheet_set_column(sheet, 0, static_cast<lxw_col_t>(data.series.size()), 14, nullptr);
  return written;
}

// Excel reads a title starting with "=" as a formula: the full-width sign keeps it a text.
std::string ChartTitle(std::string_view title) {
  if (title.starts_with('=')) return "＝" + std::string(title.substr(1));
  return std::string(title);
}

// A sheet name other than the data sheet's, which the query's title may have made the same.
std::string NameBeside(std::string_view wanted, const std::string& dataSheet) {
  return wanted == dataSheet ? std::string(wanted) + "2" : std::string(wanted);
}

}  // namespace

Status AddXlsxChart(lxw_workbook* workbook, const XlsxFormats& formats, const ChartData& data,
                    const XlsxChartSource& source, std::string_view title, lxw_worksheet*& plotted) {
  plotted = nullptr;
  lxw_chartsheet* chartSheet = workbook_add_chartsheet(workbook, NameBeside(kChartSheetName, source.sheet).c_str());
  lxw_chart* chart = workbook_add_chart(workbook, ChartType(data.kind));
  if (!chartSheet || !chart) return OutOfMemory();

  // The cells the series refer to: the data sheet's own, or those of "グラフデータ".
  std::string sheet = source.sheet;
  std::size_t rows = source.records;
  std::vector<std::size_t> columns = source.columns;
  if (!PlotsDataSheetRows(data)) {
    sheet = NameBeside(kPlottedSheetName, source.sheet);
    plotted = workbook_add_worksheet(workbook, sheet.c_str());
    if (!plotted) return OutOfMemory();
    const std::vector<PlottedRow> plottedRows = PlottedRows(data);
    errno = 0;
    if (WritePlotted(plotted, formats, data, plottedRows) != LXW_NO_ERROR) return OutOfMemory();
    rows = plottedRows.size();
    columns.resize(data.series.size() + 1);
    for (std::size_t c = 0; c < columns.size(); ++c) columns[c] = c;
  }

  const auto last = static_cast<lxw_row_t>(rows);
  const auto x = static_cast<lxw_col_t>(columns[0]);
  for (std::size_t s = 0; s < data.series.size(); ++s) {
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (!series) return OutOfMemory();
    const auto y = static_cast<lxw_col_t>(columns[s + 1]);
    chart_series_set_categories(series, sheet.c_str(), 1, x, last, x);
    chart_series_set_values(series, sheet.c_str(), 1, y, last, y);
    chart_series_set_name_range(series, sheet.c_str(), 0, y);
  }
  if (!title.empty()) chart_title_set_name(chart, ChartTitle(title).c_str());
  // libxlsxwriter writes no date axis: the X cells stay real dates, shown as such.
  if (data.axis == ChartAxis::Time) chart_axis_set_num_format(chart->x_axis, TimeFormat(data.xKind));
  if (Reduced(data) && data.series.size() > 1) chart_show_blanks_as(chart, LXW_CHART_BLANKS_AS_CONNECTED);
  if (chartsheet_set_chart(chartSheet, chart) != LXW_NO_ERROR) return OutOfMemory();
  return Status::Ok();
}

}  // namespace vintrel
