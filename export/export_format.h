// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export formats, one row each: what the window's menu item and save dialog show, the file
// name's extension, vintrel-batch's option and its --help line, the limits, the writer and
// whether the file carries a chart. The window's menu, its save dialogs and the batch program's
// options are all built from these rows, in their order, so that a new format is one more row
// (AddExportFormat) and its writer.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"
#include "export/export_context.h"
#include "export/record_writer.h"
#include "export/save_stop.h"
#include "records/result_store.h"

namespace vintrel {

// Which format: its row's name. The four built in have names of their own here.
class ExportFormat {
 public:
  constexpr explicit ExportFormat(std::string_view name) : name_(name) {}
  static const ExportFormat Csv;
  static const ExportFormat Xls;
  static const ExportFormat Xlsx;
  static const ExportFormat CsvUtf8;

  constexpr std::string_view name() const { return name_; }
  constexpr bool operator==(const ExportFormat& other) const { return name_ == other.name_; }

 private:
  std::string_view name_;
};

inline constexpr ExportFormat ExportFormat::Csv{"csv"};
inline constexpr ExportFormat ExportFormat::Xls{"xls"};
inline constexpr ExportFormat ExportFormat::Xlsx{"xlsx"};
inline constexpr ExportFormat ExportFormat::CsvUtf8{"csv-utf8"};

// What a save in any format came to.
struct [[nodiscard]] ExportOutcome {
  // The refusal of a result the format cannot hold (nothing written), or saving the file.
  Status status = Status::Ok();
  // Filling the sheet (XLS, held in memory): on a failure (memory) the file was still saved
  // with the cells before it. Ok for the formats that write their records as they come.
  Status filled = Status::Ok();
  // Characters written as '?' because CP932 cannot hold them.
  std::size_t replaced = 0;
  // Texts cut to what a cell holds (xlsx: 32,767 characters).
  std::size_t cut = 0;
  // Ok, or why the chart the save was given is not in the file (Refused, a Japanese text for a
  // warning): the records were saved all the same.
  Status chartLeftOut = Status::Ok();
};

struct ExportFormatRow {
  ExportFormat format;
  std::string_view menuCaption;   // the File menu's item, with its access key
  std::string_view menuItemName;  // the item's object name, as scripts and tests find it
  std::string_view dialogFilter;  // the save dialog's name filter
  std::string_view extension;     // of the proposed file name, with its dot; the dialog's default suffix without it
  std::string_view batchOption;   // vintrel-batch's option taking the file to write, e.g. "--csv"
  std::string_view batchHelp;     // what --help says of that option
  // Ok when the format can hold `store`; otherwise a refusal (StatusKind::Refused) with its text.
  std::function<Status(const ResultStore& store)> check;
  // The writer of a file at `path` for a result `context` describes.
  std::function<std::unique_ptr<RecordWriter>(const std::string& path, const ExportContext& context)> writer;
  // The file holds the chart the save is given (ExportContext::chart); the others ignore it.
  bool carriesChart = false;
};

// Every format in menu order: the four built in, then those added. References stay valid as
// rows are added.
const std::deque<ExportFormatRow>& ExportFormats();
// Adds a format after the others. Refused when its name or batch option is taken or empty.
// Rows are added before a window or a command line reads the table, on one thread.
Status AddExportFormat(ExportFormatRow row);
// The row of `format`; null for a name no row has.
const ExportFormatRow* FormatInfo(ExportFormat format);
// The failure for a name no row has.
Status UnknownFormat(ExportFormat format);

// Whether `format` can hold `store`, as ExportResult checks it before writing; UnknownFormat
// for a name no row has.
Status CheckExportLimits(const ResultStore& store, ExportFormat format);

// A save that ran out of memory: the file is not written, the old one stays.
inline constexpr std::string_view kSaveOutOfMemoryText = "メモリが不足しているため、ファイルを保存できませんでした。";

// Checks the format's limits, then writes every record of `store` (read through its accessors:
// the records and fields in the order they are shown) to `path` (bytes of the file system's
// encoding), replacing any file there. Once `stop` is set (another thread or a signal handler
// may set it), the save is abandoned at its next slice with StatusKind::Cancelled: no new file,
// any old one whole. `context` is what the save knows of the result: the xlsx sheet is named after
// its title, and holds its chart. `progress`, when given, gets the records written so far after
// every slice, on the calling thread; once it has had the store's count, the store is read no
// more (WriteHeld). A format no row has writes nothing: UnknownFormat.
ExportOutcome ExportResult(const ResultStore& store, ExportFormat format, const std::string& path, SaveStop& stop,
                           const ExportContext& context, const std::function<void(std::size_t records)>& progress = {});
ExportOutcome ExportResult(const ResultStore& store, ExportFormat format, const std::string& path,
                           const std::atomic<bool>* stop = nullptr, const ExportContext& context = {});

// The outcome of `writer`'s save that ended with `status`.
ExportOutcome OutcomeOf(const RecordWriter& writer, Status status);

}  // namespace vintrel
