// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/file_writer.h"
#include "base/system_error_text.h"
#include "base/temporary_name.h"
#include "base/unique_fd.h"
#include "chart/chart_series.h"
#include "export/export_failure.h"
#include "export/xlsx_cells.h"
#include "export/xlsx_chart.h"
#include "export/xlsx_sheet_filler.h"

namespace vintrel {
namespace {

// Column widths come from the header and this many first records.
constexpr std::size_t kWidthSample = 100;
// No column is made wider than this, nor narrower than that (in the widths of a digit).
constexpr std::size_t kMaxColumnWidth = 60;
constexpr std::size_t kMinColumnWidth = 6;
// The finished workbook is copied to the target in blocks of this size.
constexpr std::size_t kCopyBlock = 1 << 20;
// Beyond about this many bytes of sheet data the zip needs its 64-bit extensions.
constexpr std::size_t kZip64Bytes = std::size_t{1} << 31;

struct WorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The sheet's work file in constant-memory mode, which libxlsxwriter closes only when the
// workbook is written whole: a stopped or failed save closes it here.
class SheetWorkFile {
 public:
  explicit SheetWorkFile(lxw_worksheet* sheet) : sheet_(sheet) {
    struct stat st {};
    if (sheet->optimize_tmpfile && ::fstat(fileno(sheet->optimize_tmpfile), &st) == 0) {
      file_ = sheet->optimize_tmpfile;
      fd_ = fileno(file_);
      device_ = st.st_dev;
      inode_ = st.st_ino;
    }
  }

  // What the sheet has written to its work file so far.
  off_t Bytes() const { return sheet_->optimize_tmpfile ? ::ftello(sheet_->optimize_tmpfile) : 0; }

  // Before the workbook is freed unwritten.
  void CloseBeforeFree() {
    if (!sheet_->optimize_tmpfile) return;
    std::fclose(sheet_->optimize_tmpfile);
    sheet_->optimize_tmpfile = nullptr;
  }

  // After workbook_close failed, when the workbook is gone: the descriptor still naming the
  // unnamed work file means the file was never closed (a closed one's descriptor could only
  // have been reused for another file).
  void CloseAfterFailedWrite() {
    struct stat st {};
    if (file_ && ::fstat(fd_, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) std::fclose(file_);
  }

 private:
  lxw_worksheet* sheet_;
  std::FILE* file_ = nullptr;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// An unnamed file in `folder` that libxlsxwriter writes the workbook into: no name means
// nothing is left behind, whatever ends the save. Where the file system cannot make one, a
// named file removed at once.
UniqueFd AnonymousFile(const std::filesystem::path& folder, int& error) {
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd) return fd;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::filesystem::path name = folder / TemporaryName("xlsx");
    fd = UniqueFd(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd) {
      ::unlink(name.c_str());
      return fd;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  return fd;
}

// The folder for libxlsxwriter's files: the target's, or the system's when the target's
// cannot take a new file (a shared file written in place).
std::filesystem::path WorkFolder(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
  std::error_code ec;
  std::filesystem::path system = std::filesystem::temp_directory_path(ec);
  return ec ? folder : system;
}

Status LibraryFailure(lxw_error error, int savedErrno) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return Status::Fail(SystemErrorText(ENOMEM));
    default:
      return Status::Fail(SystemErrorText(savedErrno != 0 ? savedErrno : EIO));
  }
}

Status CopyToTarget(int from, FileWriter& file, const SaveStop& stop) {
  std::string block(kCopyBlock, '\0');
  off_t offset = 0;
  for (;;) {
    if (stop.requested()) return SaveStopped();
    const ssize_t n = ::pread(from, block.data(), block.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::Fail(SystemErrorText(errno));
    if (n == 0) return Status::Ok();
    if (Status written = file.Write(std::string_view(block.data(), static_cast<std::size_t>(n))); !written)
      return written;
    offset += n;
  }
}

// Per field position, the number format of a Decimal column with a declared scale, else
// nullptr: one format per scale, made only when a column needs it, so that a result without
// such a column gives the workbook it always did.
std::vector<lxw_format*> DecimalFormats(lxw_workbook* workbook, const ResultStore& store) {
  std::vector<lxw_format*> formats(store.FieldCount(), nullptr);
  std::map<std::string, lxw_format*> byCode;
  for (std::size_t c = 0; c < store.FieldCount(); ++c) {
    if (store.Field(c).kind != ValueKind::Decimal) continue;
    const std::string code = XlsxDecimalFormat(store.Field(c).scale);
    if (code.empty()) continue;
    lxw_format*& format = byCode[code];
    if (!format) {
      format = workbook_add_format(workbook);
      format_set_num_format(format, code.c_str());
    }
    formats[c] = format;
  }
  return formats;
}

// Each column as wide as its field's name and the values of records `first` to `end` - 1 of
// `store`.
void SetColumnWidths(lxw_worksheet* sheet, const std::vector<FieldInfo>& fields, const ResultStore* store,
                     std::size_t first, std::size_t end) {
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const FieldInfo& field = fields[c];
    std::size_t width = DisplayWidth(field.name);
    // A number of a declared scale shows its point and that many decimals, whatever its text holds.
    const std::string format = field.kind == ValueKind::Decimal ? XlsxDecimalFormat(field.scale) : std::string();
    const std::size_t pointAndDecimals = format.empty() ? 0 : format.size() - 1;
    for (std::size_t r = first; store && r < end && width < kMaxColumnWidth; ++r) {
      const std::string_view value = store->Value(r, c);
      width = std::max(width, DisplayWidth(CutToUnits(value, kMaxColumnWidth).text));
      if (pointAndDecimals > 0 && !value.empty() && value.find_first_of("eE") == std::string_view::npos)
        width = std::max(width, value.substr(0, value.find('.')).size() + pointAndDecimals);
    }
    // Room for the autofilter's button beside the name.
    width = std::clamp(width + 3, kMinColumnWidth, kMaxColumnWidth);
    worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), static_cast<double>(width),
                         nullptr);
  }
}

}  // namespace

Status CheckXlsxLimits(const ResultStore& store) {
  if (store.RecordCount() > kXlsxMaxRecords || store.FieldCount() > kXlsxMaxFields)
    return Status::Refused(std::string(kXlsxLimitMessage));
  return Status::Ok();
}

struct XlsxWriter::Sheet {
  Workbook workbook;
  lxw_worksheet* sheet = nullptr;
  std::vector<SheetWorkFile> workFiles;  // the data sheet's, then any the chart adds
  XlsxFormats formats{};
  std::vector<lxw_format*> decimals;  // per field position (DecimalFormats)
  std::optional<SheetFiller> filler;
};

XlsxWriter::XlsxWriter(std::string path, const ExportContext& context) : path_(std::move(path)), title_(context.title) {
  if (context.chart) chart_.emplace(*context.chart);
}

XlsxWriter::~XlsxWriter() {
  // Unfinished: the workbook goes unwritten.
  if (sheet_ && sheet_->workbook)
    for (SheetWorkFile& file : sheet_->workFiles) file.CloseBeforeFree();
}

Status XlsxWriter::Failed(const Status& cause) {
  if (sheet_ && sheet_->filler) cut_ = sheet_->filler->cut();
  return ExportFailure(path_, cause);
}

Status XlsxWriter::Begin(const ResultStore& store) {
  if (store.FieldCount() > kXlsxMaxFields) return Status::Refused(std::string(kXlsxLimitMessage));
  if (Status opened = file_.Open(path_); !opened) return Failed(opened);
  const std::filesystem::path folder = WorkFolder(path_);
  int createError = 0;
  output_ = AnonymousFile(folder, createError);
  if (!output_) return Failed(Status::Fail(SystemErrorText(createError)));
  // libxlsxwriter opens its output by name: the name of the unnamed file's descriptor.
  const std::string outputName = "/proc/self/fd/" + std::to_string(output_.get());
  workFolder_ = folder.string();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = workFolder_.data();
  options.use_zip64 = LXW_FALSE;
  sheet_ = std::make_unique<Sheet>();
  sheet_->workbook.reset(workbook_new_opt(outputName.c_str(), &options));
  if (!sheet_->workbook) return Failed(Status::Fail(SystemErrorText(ENOMEM)));
  sheetName_ = XlsxSheetName(title_);
  sheet_->sheet = workbook_add_worksheet(sheet_->workbook.get(), sheetName_.c_str());
  if (!sheet_->sheet) return Failed(Status::Fail(SystemErrorText(ENOMEM)));
  sheet_->workFiles.emplace_back(sheet_->sheet);
  sheet_->formats = MakeXlsxFormats(sheet_->workbook.get());
  sheet_->decimals = DecimalFormats(sheet_->workbook.get(), store);
  sheet_->filler.emplace(sheet_->sheet, sheet_->formats);
  fields_.clear();
  for (std::size_t c = 0; c < store.FieldCount(); ++c) fields_.push_back(store.Field(c));
  // The chart's columns are found now, whether any record comes or not.
  if (chart_) chart_->Add(store, 0, 0);
  return Status::Ok();
}

int XlsxWriter::StartSheet(const ResultStore* store, std::size_t first, std::size_t end) {
  started_ = true;
  if (fields_.empty()) return LXW_NO_ERROR;
  SetColumnWidths(sheet_->sheet, fields_, store, first, std::min(end, first + kWidthSample));
  worksheet_freeze_panes(sheet_->sheet, 1, 0);
  lxw_error written = LXW_NO_ERROR;
  for (std::size_t c = 0; c < fields_.size() && written == LXW_NO_ERROR; ++c)
    written = sheet_->filler->Text(0, static_cast<lxw_col_t>(c), fields_[c].name, sheet_->formats.header);
  return written;
}

Status XlsxWriter::Add(const ResultStore& store, std::size_t first, std::size_t end) {
  if (records_ + (end - first) > kXlsxMaxRecords) return Status::Refused(std::string(kXlsxLimitMessage));
  errno = 0;
  auto written = static_cast<lxw_error>(started_ ? LXW_NO_ERROR : StartSheet(&store, first, end));
  const std::size_t fields = fields_.size();
  for (std::size_t r = first; r < end && written == LXW_NO_ERROR; ++r) {
    const auto row = static_cast<lxw_row_t>(++records_);
    for (std::size_t c = 0; c < fields && written == LXW_NO_ERROR; ++c) {
      const std::string_view text = store.Value(r, c);
      written = sheet_->filler->Value(row, static_cast<lxw_col_t>(c), text,
                                      XlsxCellFor(text, store.IsNull(r, c), store.Kind(r, c)), sheet_->decimals[c]);
    }
  }
  cut_ = sheet_->filler->cut();
  if (written != LXW_NO_ERROR) return Failed(LibraryFailure(written, errno));
  if (chart_) chart_->Add(store, first, end);
  return Status::Ok();
}

Status XlsxWriter::AddChart() {
  if (!chart_) return Status::Ok();
  ChartData data;
  Status built = chart_->status();
  if (built) built = BuildChartData(chart_->store(), chart_->definition(), data);
  if (built && data.x.empty()) built = Status::Refused("グラフにする行がありません。");
  if (!built) {
    chartLeftOut_ = Status::Refused(built.message() + "グラフなしで保存しました。");
    return Status::Ok();
  }
  lxw_worksheet* plotted = nullptr;
  const Status added = AddXlsxChart(sheet_->workbook.get(), sheet_->formats, data,
                                    {sheetName_, records_, chart_->columns()}, title_, plotted);
  if (plotted) sheet_->workFiles.emplace_back(plotted);
  return added;
}

Status XlsxWriter::Finish(SaveStop& stop) {
  const auto stopped = [&] { return stop.requested(); };
  errno = 0;
  if (!started_)
    if (const auto written = static_cast<lxw_error>(StartSheet(nullptr, 0, 0)); written != LXW_NO_ERROR)
      return Failed(LibraryFailure(written, errno));
  if (!fields_.empty())
    worksheet_autofilter(sheet_->sheet, 0, 0, static_cast<lxw_row_t>(records_),
                         static_cast<lxw_col_t>(fields_.size() - 1));
  if (stopped()) return SaveStopped();
  if (Status charted = AddChart(); !charted) return Failed(charted);
  // The sheets' data is all in their work files now: beyond the size the zip's 32-bit fields
  // allow, the workbook needs their 64-bit extensions. Held or streamed, the same rule.
  off_t dataBytes = 0;
  for (const SheetWorkFile& file : sheet_->workFiles) dataBytes += file.Bytes();
  sheet_->workbook->options.use_zip64 = dataBytes > static_cast<off_t>(kZip64Bytes) ? LXW_TRUE : LXW_FALSE;
  // workbook_close frees the workbook whatever it returns.
  errno = 0;
  const lxw_error closed = workbook_close(sheet_->workbook.release());
  if (closed != LXW_NO_ERROR) {
    const int error = errno;
    for (SheetWorkFile& file : sheet_->workFiles) file.CloseAfterFailedWrite();
    return Failed(LibraryFailure(closed, error));
  }
  if (stopped()) return SaveStopped();
  if (Status copied = CopyToTarget(output_.get(), file_, stop); !copied) return Failed(copied);
  if (Status committed = stop.Replace([&] { return file_.Commit(); }); !committed) return Failed(committed);
  return Status::Ok();
}

}  // namespace vintrel
