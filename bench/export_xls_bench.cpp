// SPDX-License-Identifier: GPL-3.0-or-later
// The Excel export at its largest: 65,532 records (the most a sheet takes) x 8 columns of
// SQLite, the run into the result store plus the export, with the time and the memory the
// export takes on top of the held result. Aim: under 2x the file's size.
#include <cstdio>
#include <filesystem>

#include "bench/export_bench_util.h"
#include "export/excel_export.h"
#include "export/export_format.h"
#include "query/connection.h"

int main() {
  namespace fs = std::filesystem;
  using namespace vintrel::bench;
  const long rows = static_cast<long>(vintrel::kExcelMaxRecords);
  const fs::path dir = fs::temp_directory_path() / "vintrel-export-xls-bench";
  fs::create_directories(dir);
  const std::string db = (dir / "bench.db").string();
  const std::string out = (dir / "vintrel.XLS").string();
  if (!MakeTable(db, rows)) {
    std::fprintf(stderr, "cannot create %s\n", db.c_str());
    return 1;
  }

  vintrel::Connection connection;
  vintrel::ResultStore store;
  const auto t0 = Clock::now();
  const vintrel::Status run = connection.Open("Provider=SQLite;Data Source=" + db, "SELECT * FROM t", store);
  const auto t1 = Clock::now();
  if (!run) {
    std::fprintf(stderr, "%s\n", run.message().c_str());
    return 1;
  }
  const long before = StatusKb("VmRSS");
  const bool peakReset = ResetPeak();
  const auto t2 = Clock::now();
  const vintrel::ExportOutcome written = vintrel::ExportResult(store, vintrel::ExportFormat::Xls, out);
  const auto t3 = Clock::now();
  const long peak = peakReset ? StatusKb("VmHWM") : -1;
  if (!written.filled || !written.status) {
    std::fprintf(stderr, "%s%s\n", written.filled.message().c_str(), written.status.message().c_str());
    return 1;
  }

  const double fileMb = static_cast<double>(fs::file_size(out)) / 1e6;
  std::printf("XLS export: %ld records x 8 columns from SQLite\n", rows);
  std::printf("  %-28s %10s %12s\n", "", "time (ms)", "memory (MB)");
  std::printf("  %-28s %10.0f %12.1f\n", "run into the store", vintrel::bench::Ms(t1 - t0),
              static_cast<double>(store.ByteSize()) / 1e6);
  if (peak >= 0) {
    const double extra = static_cast<double>(peak - before) * 1024 / 1e6;
    std::printf("  %-28s %10.0f %12.1f\n", "export (peak above before)", Ms(t3 - t2), extra);
    std::printf("  file %.1f MB; the export's peak is %.2fx the file (aim < 2x)\n", fileMb, extra / fileMb);
  } else {
    std::printf("  %-28s %10.0f %12s\n", "export", Ms(t3 - t2), "n/a");
    std::printf("  file %.1f MB; the peak cannot be measured here (no /proc/self/clear_refs)\n", fileMb);
  }
  fs::remove_all(dir);
  return 0;
}
