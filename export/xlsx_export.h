// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The .xlsx export: a whole result as one worksheet of typed cells (numbers, dates, booleans,
// texts as each value's kind says), written by libxlsxwriter in its constant-memory mode.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include <memory>
#include <optional>
#include <vector>

#include "base/file_writer.h"
#include "base/status.h"
#include "base/unique_fd.h"
#include "chart/chart_records.h"
#include "export/export_context.h"
#include "export/record_writer.h"
#include "records/result_store.h"

namespace vintrel {

// A sheet holds 1,048,576 rows (the header among them) and 16,384 columns.
inline constexpr std::size_t kXlsxMaxRecords = 1048575;
inline constexpr std::size_t kXlsxMaxFields = 16384;
inline constexpr std::string_view kXlsxLimitMessage =
    "Excel(xlsx)形式で保存できるのは 1048575 件・16384 列までです。CSV形式で保存してください。";

// Ok when the sheet can hold the result; otherwise the refusal (StatusKind::Refused) with its text.
Status CheckXlsxLimits(const ResultStore& store);

// The sheet filled as the records come, by libxlsxwriter in its constant-memory mode: one sheet
// named after `title` (XlsxSheetName), the field names in bold in a frozen first row with an
// autofilter over the data, every value typed by its kind (XlsxCellFor), columns as wide as the
// header and the first records need (those of the first slice). libxlsxwriter's work files live
// in the target's folder and vanish with the save; the finished workbook reaches `path` through
// FileWriter (base/file_writer.h). Finish's closing step, where libxlsxwriter assembles the
// workbook, cannot be interrupted: a stop is seen before and after it.
//
// Given a chart, the writer keeps the chart's columns as the records come (ChartRecords) and
// adds the chart's sheets after the data sheet (AddXlsxChart). A chart the result cannot give
// (a column it lacks, a Y column without numbers, no records) is left out, chartLeftOut() saying
// why; the workbook is saved all the same.
class XlsxWriter : public RecordWriter {
 public:
  XlsxWriter(std::string path, const ExportContext& context);
  ~XlsxWriter() override;
  Status Begin(const ResultStore& store) override;
  Status Add(const ResultStore& store, std::size_t first, std::size_t end) override;
  Status Finish(SaveStop& stop) override;

 private:
  struct Sheet;
  Status Failed(const Status& cause);
  // Column widths from records `first` to `end` - 1 of `store` (none without it), then the header.
  int StartSheet(const ResultStore* store, std::size_t first, std::size_t end);
  // The chart's sheets, or chartLeftOut_ saying why there are none; a failure is the library's.
  Status AddChart();

  std::string path_;
  std::string title_;
  std::string sheetName_;
  std::optional<ChartRecords> chart_;
  FileWriter file_;
  UniqueFd output_;
  std::string workFolder_;
  std::unique_ptr<Sheet> sheet_;
  std::vector<FieldInfo> fields_;
  std::size_t records_ = 0;
  bool started_ = false;
};

}  // namespace vintrel
