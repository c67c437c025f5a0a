// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CSV export: the columns it writes, the quoted lines, and writing a whole result to a
// file in CP932, or in UTF-8 with a byte-order mark.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"
#include "base/file_writer.h"
#include "base/status.h"
#include "export/record_writer.h"
#include "records/result_store.h"

namespace vintrel {

// The remarks column that ends the exported columns.
inline constexpr std::string_view kRemarksColumn = "備考";

// How many columns, from position 0, the export writes: all of them up to and including the
// first one after position 0 named exactly "備考", or all when there is none.
std::size_t CsvColumnCount(const ResultStore& store);

// The bytes of the file: CP932 (characters it cannot hold become '?'), or UTF-8 as held,
// after the byte-order mark that tells Excel and LibreOffice the encoding.
enum class CsvEncoding { Cp932, Utf8 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Appends one line: every text quoted with inner quotes doubled, joined by ',', ended by CR LF,
// converted to CP932 by `encoder`, or kept as UTF-8 when `encoder` is null.
void AppendCsvLine(const std::vector<std::string_view>& utf8Texts, std::size_t count, Cp932Encoder* encoder,
                   std::string& out);

// The header and the records as they come, written to `path` through FileWriter
// (base/file_writer.h) in blocks of whole lines: a failure leaves the old file whole and nothing
// new, its message naming the file and the cause.
class CsvWriter : public RecordWriter {
 public:
  CsvWriter(std::string path, CsvEncoding encoding) : path_(std::move(path)), encoding_(encoding) {}
  Status Begin(const ResultStore& store) override;
  Status Add(const ResultStore& store, std::size_t first, std::size_t end) override;
  Status Finish(SaveStop& stop) override;

 private:
  Status Failed(const Status& cause);
  Cp932Encoder* encoder() { return encoding_ == CsvEncoding::Cp932 ? &cp932_ : nullptr; }

  std::string path_;
  CsvEncoding encoding_;
  Cp932Encoder cp932_;
  FileWriter file_;
  std::string block_;
  std::size_t count_ = 0;  // the columns written
  std::vector<std::string_view> texts_;
};

}  // namespace vintrel
