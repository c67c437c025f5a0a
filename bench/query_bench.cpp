// SPDX-License-Identifier: GPL-3.0-or-later
// The data layer's speed and memory: open, execute, fetch every row and count, for the table
// that tools/run-benchmarks.sh prepares (1,000,000 rows x 8 columns: integers, reals, short
// texts, dates), side by side with the command-line clients writing the same query to
// /dev/null. Aims: within 1.5x of sqlite3, within 1.3x of psql -At; the held result no more
// than 1.5x its CSV size; the peak during a run no more than 2x the CSV size plus the size
// before it; one value of 1 GB held with no more than SQLite's copy and the store's.
//   VINTREL_BENCH_SQLITE   the SQLite file
//   VINTREL_PG_HOST, VINTREL_PG_PORT, VINTREL_PG_USER, VINTREL_PG_PASSWORD, VINTREL_BENCH_PG_DB
//                          the PostgreSQL database (skipped when unset)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/export_bench_util.h"
#include "query/connection.h"

namespace {

using namespace vintrel::bench;

constexpr int kRuns = 3;
const char* const kSql = "SELECT * FROM t";

struct Figures {
  double referenceMs = 1e300, ourMs = 1e300;
  std::size_t rows = 0, heldBytes = 0, csvBytes = 0;
  long beforeKb = 0, peakKb = 0;
};

// The size of the result written as CSV: a header, fields quoted where they need it, CR LF.
std::size_t CsvBytes(const vintrel::ResultStore& store) {
  const auto field = [](std::string_view v) {
    if (v.find_first_of(",\"\r\n") == std::string_view::npos) return v.size();
    std::size_t quotes = 0;
    for (char c : v) quotes += c == '"';
    return v.size() + quotes + 2;
  };
  std::size_t bytes = 0;
  const std::size_t columns = store.FieldCount();
  for (std::size_t c = 0; c < columns; ++c) bytes += field(store.Field(c).name) + 1;
  bytes += 1;  // the last ',' becomes CR LF
  std::vector<std::string_view> row;
  for (std::size_t r = 0; r < store.RecordCount(); ++r) {
    store.Row(r, row);
    for (std::string_view v : row) bytes += field(v) + 1;
    bytes += 1;
  }
  return bytes;
}

bool Measure(const std::string& cs, const std::vector<std::string>& reference, Figures& f) {
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    if (!RunTo(reference, "/dev/null")) {
      std::fprintf(stderr, "%s failed\n", reference[0].c_str());
      return false;
    }
    f.referenceMs = std::min(f.referenceMs, Ms(Clock::now() - t0));
  }
  for (int i = 0; i < kRuns; ++i) {
    const bool peakReset = ResetPeak();
    const long before = StatusKb("VmRSS");
    vintrel::Connection connection;
    vintrel::ResultStore store;
    const auto t0 = Clock::now();
    const vintrel::Status s = connection.Open(cs, kSql, store);
    const std::size_t rows = store.RecordCount();
    const double ms = Ms(Clock::now() - t0);
    if (!s) {
      std::fprintf(stderr, "%s\n", s.message().c_str());
      return false;
    }
    f.ourMs = std::min(f.ourMs, ms);
    f.rows = rows;
    f.heldBytes = store.ByteSize();
    f.beforeKb = before;
    f.peakKb = peakReset ? StatusKb("VmHWM") : -1;
    f.csvBytes = CsvBytes(store);
  }
  return true;
}

void Print(const char* name, const char* reference, double aim, const Figures& f) {
  const double mb = 1e6, csv = static_cast<double>(f.csvBytes) / mb;
  std::printf("%s: %zu rows (best of %d)\n", name, f.rows, kRuns);
  std::printf("  %-38s %10.0f ms\n", reference, f.referenceMs);
  std::printf("  %-38s %10.0f ms   %.2fx (aim <= %.1fx)\n", "vintrel open + fetch + count", f.ourMs,
              f.ourMs / f.referenceMs, aim);
  std::printf("  %-38s %10.1f MB   %.2fx of %.1f MB as CSV (aim <= 1.5x)\n", "held result (ByteSize)",
              static_cast<double>(f.heldBytes) / mb, static_cast<double>(f.heldBytes) / static_cast<double>(f.csvBytes),
              csv);
  if (f.peakKb < 0) {
    std::printf("  peak resident size: not measurable here\n");
  } else {
    const double before = static_cast<double>(f.beforeKb) * 1024 / mb, peak = static_cast<double>(f.peakKb) * 1024 / mb;
    std::printf("  %-38s %10.1f MB   aim <= 2 x CSV + %.1f MB before = %.1f MB\n", "peak resident size during the run",
                peak, before, 2 * csv + before);
  }
}

// One value of 1 GB (the most SQLite makes) fetched into a store: the peak resident size above
// the size before, against SQLite's own copy and the store's hexadecimal of it.
void LargeValue(const char* sqliteFile) {
  constexpr long long kBytes = 1000000000;
  const bool peakReset = ResetPeak();
  const long before = StatusKb("VmRSS");
  vintrel::Connection connection;
  vintrel::ResultStore store;
  const auto t0 = Clock::now();
  const vintrel::Status s = connection.Open(std::string("Provider=SQLite;Data Source=") + sqliteFile,
                                            "SELECT zeroblob(" + std::to_string(kBytes) + ")", store);
  const double ms = Ms(Clock::now() - t0);
  if (!s) {
    std::printf("one value of 1 GB: %s\n", s.message().c_str());
    return;
  }
  if (!peakReset) {
    std::printf("one value of 1 GB: %.0f ms; peak resident size not measurable here\n", ms);
    return;
  }
  const double mb = 1e6, peak = static_cast<double>(StatusKb("VmHWM") - before) * 1024 / mb;
  std::printf(
      "one value of 1 GB (SQLite zeroblob, held as %.0f MB of hexadecimal): %.0f ms, peak resident size %.0f MB "
      "above the %.1f MB before (aim <= SQLite's copy + the store's = %.0f MB)\n",
      static_cast<double>(store.Value(0, 0).size()) / mb, ms, peak, static_cast<double>(before) * 1024 / mb,
      3 * static_cast<double>(kBytes) / mb);
}

}  // namespace

int main() {
  const char* sqliteFile = std::getenv("VINTREL_BENCH_SQLITE");
  if (!sqliteFile) {
    std::fprintf(stderr, "set VINTREL_BENCH_SQLITE (tools/run-benchmarks.sh prepares it)\n");
    return 2;
  }
  Figures sqlite;
  if (!Measure(std::string("Provider=SQLite;Data Source=") + sqliteFile, {"sqlite3", sqliteFile, kSql}, sqlite))
    return 1;
  Print("SQLite", "sqlite3 FILE 'SELECT * FROM t' >/dev/null", 1.5, sqlite);
  LargeValue(sqliteFile);

  const char* host = std::getenv("VINTREL_PG_HOST");
  const char* port = std::getenv("VINTREL_PG_PORT");
  const char* user = std::getenv("VINTREL_PG_USER");
  const char* password = std::getenv("VINTREL_PG_PASSWORD");
  const char* database = std::getenv("VINTREL_BENCH_PG_DB");
  if (!host || !port || !user || !password || !database) {
    std::printf("PostgreSQL: skipped (no server given)\n");
    return 0;
  }
  setenv("PGPASSWORD", password, 1);
  Figures pg;
  const std::string cs = std::string("Provider=PostgreSQL;Data Source=") + host + ";Port=" + port +
                         ";Initial Catalog=" + database + ";User ID=" + user + ";Password='" + password + "'";
  if (!Measure(cs, {"psql", "-At", "-h", host, "-p", port, "-U", user, "-d", database, "-c", kSql}, pg)) return 1;
  Print("PostgreSQL", "psql -At -c 'SELECT * FROM t' >/dev/null", 1.3, pg);
  return 0;
}
