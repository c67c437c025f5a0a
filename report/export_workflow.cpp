#include "report/export_workflow.h"

#include <array>

#include "export/csv_export.h"
#include "export/excel_export.h"
#include "export/proposed_name.h"
#include "export/xlsx_export.h"

namespace vintrel {
namespace {

Status NoLimits(const ResultStore&) { return Status::Ok(); }

ExportOutcome WriteCsvFile(const ResultStore& store, const std::string& path, std::string_view,
                           const std::atomic<bool>* stop) {
  CsvWriteResult written = WriteCsv(store, path, stop, CsvEncoding::Cp932);
  return {std::move(written.status), Status::Ok(), written.replaced};
}

ExportOutcome WriteCsvUtf8File(const ResultStore& store, const std::string& path, std::string_view,
                               const std::atomic<bool>* stop) {
  CsvWriteResult written = WriteCsv(store, path, stop, CsvEncoding::Utf8);
  return {std::move(written.status), Status::Ok(), written.replaced};
}

ExportOutcome WriteXlsFile(const ResultStore& store, const std::string& path, std::string_view,
                           const std::atomic<bool>* stop) {
  ExcelWriteResult written = WriteExcel(store, path, stop);
  return {std::move(written.saved), std::move(written.filled), written.replaced};
}

ExportOutcome WriteXlsxFile(const ResultStore& store, const std::string& path, std::string_view title,
                            const std::atomic<bool>* stop) {
  XlsxWriteResult written = WriteXlsx(store, path, title, stop);
  return {std::move(written.status), Status::Ok(), 0, written.cut};
}

constexpr std::array kFormats{
    ExportFormatInfo{ExportFormat::Csv, "csv", kCsvExtension, NoLimits, WriteCsvFile},
    ExportFormatInfo{ExportFormat::Xls, "xls", kXlsExtension, CheckExcelLimits, WriteXlsFile},
    ExportFormatInfo{ExportFormat::Xlsx, "xlsx", kXlsxExtension, CheckXlsxLimits, WriteXlsxFile},
    ExportFormatInfo{ExportFormat::CsvUtf8, "csv-utf8", kCsvExtension, NoLimits, WriteCsvUtf8File},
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
                           const std::atomic<bool>* stop, std::string_view title) {
  const ExportFormatInfo& row = FormatInfo(format);
  if (Status fits = row.check(store); !fits) return {std::move(fits), Status::Ok(), 0};
  return row.write(store, path, title, stop);
}

std::string ReplacedCharactersText(std::size_t count) {
  return "Shift-JISで表せない文字が " + std::to_string(count) + " 文字あったため、「?」に置き換えて保存しました。";
}

std::string CutTextsText(std::size_t count) {
  return "Excelのセルに入りきらない長い文字列が " + std::to_string(count) +
         " 件あったため、32767 文字までに切り詰めて保存しました。";
}

}  // namespace vintrel
