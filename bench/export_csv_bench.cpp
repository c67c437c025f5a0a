// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV export against sqlite3's own CSV output: 1,000,000 rows x 8 columns of SQLite, the run
// into the result store plus the export, side by side with `sqlite3 -csv -header` writing the
// same query to a file. Aim: within 1.5x of sqlite3's time.
#include <cstdio>
#include <filesystem>

#include "bench/export_bench_util.h"
#include "export/csv_export.h"
#include "export/export_format.h"
#include "query/connection.h"

namespace {

// With this many rows, 100,000 notes hold a quote and a comma, so both writers also spend time on
// CSV quoting.
constexpr long kRows = 1000000;
constexpr int kRuns = 3;
const char* const kSql = "SELECT * FROM t";

}  // namespace

int main() {
  namespace fs = std::filesystem;
  using namespace vintrel::bench;
  const fs::path dir = fs::temp_directory_path() / "vintrel-export-csv-bench";
  fs::create_directories(dir);
  const std::string db = (dir / "bench.db").string();
  // MakeTable deletes an existing database first, so a directory left by an earlier failed run
  // does no harm.
  if (!MakeTable(db, kRows)) {
    std::fprintf(stderr, "cannot create %s\n", db.c_str());
    return 1;
  }

  // Larger than a real time, so the first run always replaces it.
  double sqliteBest = 1e300;
  const std::string sqliteOut = (dir / "sqlite3.csv").string();
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    // RunTo waits for the program to exit, so the time includes starting the process and opening
    // the database.
    if (!RunTo({"sqlite3", "-csv", "-header", db, kSql}, sqliteOut)) {
      std::fprintf(stderr, "sqlite3 failed\n");
      return 1;
    }
    sqliteBest = std::min(sqliteBest, Ms(Clock::now() - t0));
  }

  double runBest = 1e300, exportBest = 1e300, totalBest = 1e300;
  const std::string ourOut = (dir / "vintrel.CSV").string();
  std::size_t held = 0;
  for (int i = 0; i < kRuns; ++i) {
    // Made anew before the clock starts, so each run opens its own connection and fills an empty
    // store.
    vintrel::Connection connection;
    vintrel::ResultStore store;
    const auto t0 = Clock::now();
    const vintrel::Status run = connection.Open("Provider=SQLite;Data Source=" + db, kSql, store);
    const auto t1 = Clock::now();
    const vintrel::ExportOutcome written = vintrel::ExportResult(store, vintrel::ExportFormat::Csv, ourOut);
    const auto t2 = Clock::now();
    // Both results are checked only after the last clock reading, which keeps the check out of the
    // times.
    if (!run || !written.status) {
      std::fprintf(stderr, "%s%s\n", run.message().c_str(), written.status.message().c_str());
      return 1;
    }
    held = store.ByteSize();
    // The three minima are taken separately and may come from different runs. Runs of 900 + 300 ms
    // and 800 + 500 ms give 800, 300 and a total of 1200, not 1100.
    runBest = std::min(runBest, Ms(t1 - t0));
    exportBest = std::min(exportBest, Ms(t2 - t1));
    totalBest = std::min(totalBest, Ms(t2 - t0));
  }

  std::printf("CSV export: %ld rows x 8 columns from SQLite (best of %d)\n", kRows, kRuns);
  std::printf("  %-34s %10s %12s\n", "", "time (ms)", "file (MB)");
  std::printf("  %-34s %10.0f %12.1f\n", "sqlite3 -csv -header > file", sqliteBest,
              static_cast<double>(fs::file_size(sqliteOut)) / 1e6);
  std::printf("  %-34s %10.0f %12.1f\n", "vintrel run + CSV export (CP932)", totalBest,
              static_cast<double>(fs::file_size(ourOut)) / 1e6);
  std::printf("  %-34s %10.0f\n", "  of which the run into the store", runBest);
  std::printf("  %-34s %10.0f\n", "  of which the export", exportBest);
  // 1500 ms against 1000 ms prints 1.50x. The ratio is only reported; missing the aim does not
  // change the exit code.
  std::printf("  ratio %.2fx of sqlite3 (aim <= 1.5x); result held: %.1f MB\n", totalBest / sqliteBest,
              static_cast<double>(held) / 1e6);
  // Comes after the printing, which still reads the sizes of both files.
  fs::remove_all(dir);
  return 0;
}
