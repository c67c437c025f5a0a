// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Excel export: a whole result as one BIFF2 worksheet of text cells, in CP932.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include <memory>
#include "base/status.h"

#include "export/XWriteBiff.h"
#include "export/record_writer.h"
#include "records/result_store.h"

namespace vintrel {

// The sheet's row numbers and counts are 16 bits wide, and DIMENSIONS holds the row count + 2:
// beyond these, readers see a broken sheet. Spreadsheet programs refuse more than 256 columns.
inline constexpr std::size_t kExcelMaxRecords = 65532;
inline constexpr std::size_t kExcelMaxFields = 256;
inline constexpr std::string_view kExcelLimitMessage =
    "Excel形式で保存できるのは 65532 件・256 列までです。CSV形式で保存してください。"
    "Excel(xlsx)形式（1048575 件・16384 列まで）でも保存できます。";

// Ok when the sheet can hold the result; otherwise the refusal (StatusKind::Refused) with its text.
Status CheckExcelLimits(const ResultStore& store);

class CellEncoder;

// The sheet filled as the records come: row 0 the names of every field, rows 1.. the records,
// every cell a text cell with attributes 0 converted to CP932 ('?' counted only where it stays
// in the cell, which keeps at most 255 bytes). The sheet is held in memory, its dimensions
// coming first in the file, and written whole by Finish. A failure part of the way (memory
// running out) leaves the cells before it, which are still written (filled()).
class XlsWriter : public RecordWriter {
 public:
  explicit XlsWriter(std::string path);
  ~XlsWriter() override;
  Status Begin(const ResultStore& store) override;
  Status Add(const ResultStore& store, std::size_t first, std::size_t end) override;
  Status Finish(SaveStop& stop) override;

 private:
  std::string path_;
  std::unique_ptr<TWriteBiff> writer_;
  std::unique_ptr<CellEncoder> cells_;
  std::size_t records_ = 0;
  std::vector<std::string_view> values_;
};

}  // namespace vintrel
