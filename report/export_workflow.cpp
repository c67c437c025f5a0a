#include "report/export_workflow.h"

#include <array>

#include "export/csv_export.h"
#include "export/excel_export.h"
#include "export/proposed_name.h"

namespace vintrel {
namespace {

Status NoLimits(const ResultStore&) { return Status::Ok(); }

ExportOutcome WriteCsvFile(const ResultStore& store, const std::string& path, const std::atomic<bool>* stop) {
  CsvWriteResult written = WriteCsv(store, path, stop);
  return {std::move(written.status), Status::Ok(), written.replaced};
}

ExportOutcome WriteXlsFile(const ResultStore& store, const std::string& path, const std::atomic<bool>* stop) {
  ExcelWriteResult written = WriteExcel(store, path, stop);
  return {std::move(written.saved), std::move(written.filled), written.replaced};
}

constexpr std::array kFormats{
    ExportFormatInfo{ExportFormat::Csv, "csv", kCsvExtension, NoLimits, WriteCsvFile},
    ExportFormatInfo{ExportFormat::Xls, "xls", kXlsExtension, CheckExcelLimits, WriteXlsFile},
};

}  // namespace

std::span<const ExportFormatInfo> ExportFormats() { return kFormats; }

const ExportFormatInfo& FormatInfo(ExportFormat format) {
  for (const ExportFormatInfo& row : kFormats)
    if (row.format == format) return row;
  return kFormats.front();
}

Status CheckExportLimits(const ResultStore& store, ExportFormat format) { return FormatInfo(format).check(store); }

ExportOutcome ExportResult(const ResultStore& store, ExportFormat format, const std::string& path,
                           const std::atomic<bool>* stop) {
  const ExportFormatInfo& row = FormatInfo(format);
  if (Status fits = row.check(store); !fits) return {std::move(fits), Status::Ok(), 0};
  return row.write(store, path, stop);
}

std::string ReplacedCharactersText(std::size_t count) {
  return "Shift-JISで表せない文字が " + std::to_string(count) + " 文字あったため、「?」に置き換えて保存しました。";
}

}  // namespace vintrel
