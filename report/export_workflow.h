#pragma once
// Saving a held result to a file in one of the export formats, through the file writer
// (base/file_writer.h): a failed or interrupted save leaves any old file whole and no half file.
#include <atomic>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "query/result_store.h"

namespace vintrel {

enum class ExportFormat { Csv, Xls, Xlsx, CsvUtf8 };

struct ExportOutcome {
  // The refusal of a result the format cannot hold (nothing written), or saving the file.
  Status status = Status::Ok();
  // XLS: filling the sheet; on a failure (memory) the file was still saved with the cells
  // before it. Always Ok for CSV.
  Status filled = Status::Ok();
  // Characters written as '?' because CP932 cannot hold them.
  std::size_t replaced = 0;
  // xlsx: texts cut to the 32,767 characters a cell holds.
  std::size_t cut = 0;
};

// One row per format: a new format is one more row.
struct ExportFormatInfo {
  ExportFormat format;
  std::string_view name;       // lower case, e.g. "csv"
  std::string_view extension;  // of the proposed file name, e.g. ".CSV"
  // Ok when the format can hold `store`; otherwise a refusal (StatusKind::Refused) with its text.
  Status (*check)(const ResultStore& store);
  // Writes `store` to `path` (the check already passed); see ExportResult for `title` and `stop`.
  ExportOutcome (*write)(const ResultStore& store, const std::string& path, std::string_view title,
                         const std::atomic<bool>* stop);
};

std::span<const ExportFormatInfo> ExportFormats();
const ExportFormatInfo& FormatInfo(ExportFormat format);

// Whether `format` can hold `store`, as ExportResult checks it before writing.
Status CheckExportLimits(const ResultStore& store, ExportFormat format);

// Checks the format's limits, then writes every record of `store` (fields in the positions
// they have now) to `path` (bytes of the file system's encoding), replacing any file there.
// Once `stop` is set (a signal handler may set it), the save is abandoned at its next step
// with StatusKind::Cancelled: no new file, any old one whole. `title` is the query's title as
// shown (UTF-8): the xlsx sheet is named after it.
ExportOutcome ExportResult(const ResultStore& store, ExportFormat format, const std::string& path,
                           const std::atomic<bool>* stop = nullptr, std::string_view title = {});

// The warning after a save that wrote `count` characters as '?' (UTF-8).
std::string ReplacedCharactersText(std::size_t count);

// The warning after an xlsx save that cut `count` texts to what a cell holds (UTF-8).
std::string CutTextsText(std::size_t count);

}  // namespace vintrel
