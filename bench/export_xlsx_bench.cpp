// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx export: 1,000,000 rows x 8 columns from SQLite, the time to write the workbook and
// the peak memory above the held result, beside the CSV export's time for the same result.
// Aim: under 5 s and under 50 MB above the held result.
#include <cstdio>
#include <filesystem>

#include "bench/export_bench_util.h"
#include "export/csv_export.h"
#include "export/export_format.h"
#include "export/xlsx_export.h"
#include "query/connection.h"

namespace {

constexpr long kRows = 1000000;
const char* const kSql = "SELECT * FROM t";

}  // namespace

// Builds one table, runs the query once, and then writes the same held result twice, as CSV and as
// a workbook, so the two times differ only by the format written.
int main() {
  namespace fs = std::filesystem;
  using namespace vintrel::bench;
  const fs::path dir = fs::temp_directory_path() / "vintrel-export-xlsx-bench";
  fs::create_directories(dir);
  const std::string db = (dir / "bench.db").string();
  if (!MakeTable(db, kRows)) {
    std::fprintf(stderr, "cannot create %s\n", db.c_str());
    return 1;
  }
  vintrel::Connection connection;
  vintrel::ResultStore store;
  if (const vintrel::Status run = connection.Open("Provider=SQLite;Data Source=" + db, kSql, store); !run) {
    std::fprintf(stderr, "%s\n", run.message().c_str());
    return 1;
  }

  // The CSV export comes before the memory baseline, so what it leaves resident counts in the
  // baseline and not against the workbook.
  const std::string csvOut = (dir / "vintrel.CSV").string();
  const auto c0 = Clock::now();
  const vintrel::ExportOutcome csv = vintrel::ExportResult(store, vintrel::ExportFormat::CsvUtf8, csvOut);
  const double csvMs = Ms(Clock::now() - c0);

  const std::string xlsxOut = (dir / "vintrel.xlsx").string();
  // Read while the store is full, so the held result drops out of the later subtraction.
  const long before = StatusKb("VmRSS");
  // Without the reset, VmHWM could still hold an earlier high point, such as one from the query;
  // if it fails, peak becomes -1 and no memory figure is printed.
  const bool peakReset = ResetPeak();
  const auto x0 = Clock::now();
  const vintrel::ExportOutcome xlsx =
      vintrel::ExportResult(store, vintrel::ExportFormat::Xlsx, xlsxOut, nullptr, {"bench"});
  const double xlsxMs = Ms(Clock::now() - x0);
  const long peak = peakReset ? StatusKb("VmHWM") : -1;
  if (!csv.status || !xlsx.status) {
    std::fprintf(stderr, "%s%s\n", csv.status.message().c_str(), xlsx.status.message().c_str());
    return 1;
  }

  std::printf(".xlsx export: %ld rows x 8 columns from SQLite; result held: %.1f MB\n", kRows,
              static_cast<double>(store.ByteSize()) / 1e6);
  std::printf("  %-34s %10s %12s\n", "", "time (ms)", "file (MB)");
  std::printf("  %-34s %10.0f %12.1f\n", "CSV export (UTF-8)", csvMs, static_cast<double>(fs::file_size(csvOut)) / 1e6);
  std::printf("  %-34s %10.0f %12.1f\n", ".xlsx export", xlsxMs, static_cast<double>(fs::file_size(xlsxOut)) / 1e6);
  std::printf("  .xlsx time %.2fx the CSV's (aim under 5000 ms)\n", xlsxMs / csvMs);
  // The kernel counts in units of 1024 bytes and the report in units of 1,000,000: a rise of
  // 48,000 kB is 49,152,000 bytes, printed as 49.2 MB.
  if (peak >= 0)
    std::printf("  .xlsx peak memory above the held result: %.1f MB (aim under 50 MB)\n",
                static_cast<double>(peak - before) * 1024 / 1e6);
  else
    std::printf("  the peak cannot be measured here (no /proc/self/clear_refs)\n");
  // The directory goes last because the file sizes above are read from it.
  fs::remove_all(dir);
  return 0;
}
