// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch as a whole process, its records written as they are fetched: 1,000,000 rows x 8
// columns of SQLite written as CSV, side by side with `sqlite3 -csv -header` writing the same
// query to a file (aim: no slower); 10,000,000 rows from SQLite and (given VINTREL_PG_* and
// VINTREL_BENCH_PG_DB, as tools/run-benchmarks.sh gives them) from PostgreSQL with a peak
// resident size under 40 MB; --xlsx of the 1,000,000 rows no slower than the window's way, the
// result fetched and held and then saved (ExecuteRun, then ExportResult), and how soon a stop
// ends that save. Also the time from SIGTERM to exit during a query that never ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "bench/export_bench_util.h"
#include "catalogue/writer.h"
#include "export/save_stop.h"
#include "query/connection.h"
#include "report/export_workflow.h"
#include "report/run_workflow.h"

namespace {

namespace fs = std::filesystem;
using namespace vintrel::bench;

constexpr long kRows = 1000000;
constexpr int kRuns = 5;
const char* const kSql = "SELECT * FROM t";

struct Ended {
  bool ok = false;
  double ms = 0;
  double cpuMs = 0;  // user + system time, steadier than the wall clock on a shared machine
  long peakKb = 0;   // the child's peak resident size
};

pid_t Start(const std::vector<std::string>& argv, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The cancelled runs' messages would break the table.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

Ended Finish(pid_t pid, Clock::time_point since, int expectedCode) {
  Ended ended;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return ended;
  ended.ms = Ms(Clock::now() - since);
  ended.ok = WIFEXITED(status) && WEXITSTATUS(status) == expectedCode;
  ended.peakKb = usage.ru_maxrss;
  const auto msOf = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  ended.cpuMs = msOf(usage.ru_utime) + msOf(usage.ru_stime);
  return ended;
}

Ended Run(const std::vector<std::string>& argv, const std::string& outPath) {
  const auto t0 = Clock::now();
  return Finish(Start(argv, outPath), t0, 0);
}

// The best time of kRuns runs of each program, taking turns so that a load from elsewhere
// falls on both alike; the peak of the run that had the best time.
bool BestInTurns(const std::vector<std::vector<std::string>>& programs, const std::vector<std::string>& outPaths,
                 std::vector<Ended>& best) {
  best.assign(programs.size(), Ended{false, 1e300, 0, 0});
  for (int i = 0; i < kRuns; ++i) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const Ended e = Run(programs[p], outPaths[p]);
      if (!e.ok) {
        std::fprintf(stderr, "%s failed\n", programs[p][0].c_str());
        return false;
      }
      if (e.ms < best[p].ms) best[p] = e;
    }
  }
  return true;
}

// Waits until the program runs its query: its stop handler is in place and its worker thread is
// there.
void WaitUntilRunning(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  for (int i = 0; i < 3000; ++i) {
    std::ifstream in(proc / "status");
    std::string line;
    bool handled = false;
    while (std::getline(in, line))
      if (line.rfind("SigCgt:", 0) == 0) handled = (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) == 1;
    std::error_code ec;
    const auto threads = std::distance(fs::directory_iterator(proc / "task", ec), fs::directory_iterator());
    if (handled && threads >= 2) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "vintrel-batch-bench";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string db = (dir / "bench.db").string();
  if (!MakeTable(db, kRows)) {
    std::fprintf(stderr, "cannot create %s\n", db.c_str());
    return 1;
  }
  vintrel::QPCatalogue catalogue;
  const std::string category = *vintrel::Utf8ToCp932("ベンチ");
  catalogue.AddQuery(category,
                     {"Provider=SQLite;Data Source=bench.db", "all", "", {}, std::string(kSql) + "\r", {}, {}});
  // Ten times the table, without holding it: a cross join the database streams.
  catalogue.AddQuery(category, {"Provider=SQLite;Data Source=bench.db",
                                "ten",
                                "",
                                {},
                                "SELECT t.* FROM t, (SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                                "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                                "SELECT 9 UNION ALL SELECT 10) ten\r",
                                {},
                                {}});
  const char* pgHost = std::getenv("VINTREL_PG_HOST");
  const char* pgDb = std::getenv("VINTREL_BENCH_PG_DB");
  const bool pg = pgHost && pgDb;
  if (pg)
    catalogue.AddQuery(
        category, {"Provider=PostgreSQL;Data Source=" + std::string(pgHost) +
                       ";Port=" + std::getenv("VINTREL_PG_PORT") + ";Initial Catalog=" + pgDb +
                       ";User ID=" + std::getenv("VINTREL_PG_USER") + ";Password=" + std::getenv("VINTREL_PG_PASSWORD"),
                   "pgten",
                   "",
                   {},
                   "SELECT t.* FROM t, generate_series(1, 10)\r",
                   {},
                   {}});
  catalogue.AddQuery(category,
                     {"Provider=SQLite;Data Source=bench.db",
                      "endless",
                      "",
                      {},
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT max(x) FROM c\r",
                      {},
                      {}});
  const std::string cataloguePath = (dir / "VRstartup.txt").string();
  {
    std::ofstream out(cataloguePath, std::ios::binary);
    out << vintrel::FormatCatalogue(catalogue);
  }
  const std::string batch = VINTREL_BATCH;
  const std::vector<std::string> query = {batch, "--catalogue", cataloguePath, "--category", "ベンチ", "--quiet"};

  const std::string sqliteOut = (dir / "sqlite3.csv").string(), ourOut = (dir / "batch.csv").string();
  std::vector<std::string> all = query;
  all.insert(all.end(), {"--title", "all", "--csv", ourOut});
  std::vector<Ended> best;
  if (!BestInTurns({{"sqlite3", "-csv", "-header", db, kSql}, all, {batch, "--version"}},
                   {sqliteOut, "/dev/null", "/dev/null"}, best))
    return 1;
  const Ended &sqlite = best[0], &ours = best[1], &start = best[2];

  // SIGTERM to exit, the best of kRuns.
  std::vector<std::string> endless = query;
  endless.insert(endless.end(), {"--title", "endless", "--timeout", "0", "--csv", (dir / "never.csv").string()});
  double sigtermMs = 1e300;
  for (int i = 0; i < kRuns; ++i) {
    const pid_t pid = Start(endless, "/dev/null");
    WaitUntilRunning(pid);
    const auto sent = Clock::now();
    ::kill(pid, SIGTERM);
    const Ended e = Finish(pid, sent, 130);
    if (!e.ok || fs::exists(dir / "never.csv")) {
      std::fprintf(stderr, "the stopped run did not end with 130 and no file\n");
      return 1;
    }
    sigtermMs = std::min(sigtermMs, e.ms);
  }

  // Ten million records, once each: the peak must not grow with them.
  std::vector<std::pair<std::string, Ended>> tens;
  for (const char* title : {"ten", "pgten"}) {
    if (std::string_view(title) == "pgten" && !pg) continue;
    std::vector<std::string> args = query;
    args.insert(args.end(), {"--title", title, "--csv", (dir / "ten.csv").string()});
    const Ended e = Run(args, "/dev/null");
    if (!e.ok) {
      std::fprintf(stderr, "the 10,000,000-record run (%s) failed\n", title);
      return 1;
    }
    tens.emplace_back(title, e);
    fs::remove(dir / "ten.csv");
  }

  // --xlsx against the window's way in this process: fetched and held, then saved.
  std::vector<std::string> xlsx = query;
  xlsx.insert(xlsx.end(), {"--title", "all", "--xlsx", (dir / "batch.xlsx").string()});
  std::vector<Ended> xlsxBest;
  if (!BestInTurns({xlsx}, {"/dev/null"}, xlsxBest)) return 1;
  double windowMs = 1e300, stopMs = 1e300;
  {
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    vintrel::Connection connection;
    const vintrel::RunRequest request{"Provider=SQLite;Data Source=bench.db", std::string(kSql) + "\r\n", false};
    for (int i = 0; i < kRuns; ++i) {
      const auto t0 = Clock::now();
      const vintrel::RunOutcome run = vintrel::ExecuteRun(connection, request);
      const vintrel::ExportOutcome saved = vintrel::ExportResult(run.result, vintrel::ExportFormat::Xlsx,
                                                                 (dir / "window.xlsx").string(), nullptr, {"all"});
      if (!run.status || !saved.status) {
        std::fprintf(stderr, "the window's xlsx save failed\n");
        return 1;
      }
      windowMs = std::min(windowMs, Ms(Clock::now() - t0));
      // A stop half a second into the save, as キャンセル asks for it.
      vintrel::SaveStop stop;
      std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stop.Request();
      });
      vintrel::ExportOutcome stopped;
      std::atomic<Clock::time_point> asked{};
      std::thread saver([&] {
        stopped = vintrel::ExportResult(run.result, vintrel::ExportFormat::Xlsx, (dir / "stopped.xlsx").string(), stop,
                                        {"all"});
      });
      stopper.join();
      asked = Clock::now();
      saver.join();
      if (stopped.status.kind() == vintrel::StatusKind::Cancelled)
        stopMs = std::min(stopMs, Ms(Clock::now() - asked.load()));
    }
    fs::current_path(here);
  }

  const double mb = 1e6;
  const double csv = static_cast<double>(fs::file_size(ourOut)) / mb;
  const double peak = static_cast<double>(ours.peakKb) * 1024 / mb,
               atStart = static_cast<double>(start.peakKb) * 1024 / mb;
  std::printf("SQLite to CSV: %ld rows x 8 columns, %.1f MB (best of %d, whole processes)\n", kRows, csv, kRuns);
  std::printf("  %-40s %10s %12s %12s\n", "", "wall", "cpu", "peak");
  std::printf("  %-40s %7.0f ms %9.0f ms %9.1f MB\n", "sqlite3 -csv -header", sqlite.ms, sqlite.cpuMs,
              static_cast<double>(sqlite.peakKb) * 1024 / mb);
  std::printf("  %-40s %7.0f ms %9.0f ms %9.1f MB\n", "vintrel-batch --csv", ours.ms, ours.cpuMs, peak);
  std::printf("  %-40s %9.2fx %11.2fx  (aim <= 1.0x)\n", "time, vintrel-batch / sqlite3", ours.ms / sqlite.ms,
              ours.cpuMs / sqlite.cpuMs);
  std::printf("  %-40s %9.2fx  (aim <= 2x: (peak - %.1f MB at start) / CSV; peak %.1f MB <= %.1f MB)\n",
              "peak resident size", (peak - atStart) / csv, atStart, peak, 2 * csv + atStart);
  std::printf("  %-40s %7.0f ms\n", "SIGTERM to exit during a long run", sigtermMs);
  std::printf("10,000,000 records to CSV, written as they come\n");
  for (const auto& [title, e] : tens)
    std::printf("  %-40s %7.0f ms  peak %6.1f MB  (aim < 40 MB)\n",
                title == "ten" ? "from SQLite" : "from PostgreSQL (libpq)", e.ms,
                static_cast<double>(e.peakKb) * 1024 / mb);
  if (!pg) std::printf("  from PostgreSQL: skipped (VINTREL_PG_*, VINTREL_BENCH_PG_DB unset)\n");
  std::printf("1,000,000 records to .xlsx\n");
  std::printf("  %-40s %7.0f ms  peak %6.1f MB\n", "vintrel-batch --xlsx", xlsxBest[0].ms,
              static_cast<double>(xlsxBest[0].peakKb) * 1024 / mb);
  std::printf("  %-40s %7.0f ms\n", "the window's way: fetch, hold, save", windowMs);
  std::printf("  %-40s %9.2fx  (aim <= 1.0x)\n", "time, vintrel-batch / the window's way", xlsxBest[0].ms / windowMs);
  std::printf("  %-40s %7.0f ms  (aim <= 200 ms)\n", "a stop to the end of the window's save", stopMs);
  fs::remove_all(dir);
  return 0;
}
