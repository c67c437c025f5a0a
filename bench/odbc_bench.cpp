// SPDX-License-Identifier: GPL-3.0-or-later
// ODBC against the native paths and the databases' own clients, side by side in one run, for
// the table that tools/run-benchmarks.sh prepares (1,000,000 rows x 8 columns). Every Vintrel
// run happens in a child process of its own, so that its peak resident size (from wait4) is
// its own. Aims: psqlODBC within 1.5x of psql -At, with a peak within 1.3x of the native
// PostgreSQL path's; SQLite3 ODBC within 2x of the native SQLite path; MariaDB's ODBC driver
// within 1.5x of mariadb --batch.
//   VINTREL_BENCH_SQLITE   the SQLite file
//   VINTREL_PG_HOST, VINTREL_PG_PORT, VINTREL_PG_USER, VINTREL_PG_PASSWORD, VINTREL_BENCH_PG_DB
//   VINTREL_MARIADB_HOST, VINTREL_MARIADB_PORT, VINTREL_MARIADB_USER, VINTREL_MARIADB_PASSWORD,
//   VINTREL_BENCH_MARIADB_DB
//                          the servers (each part skipped when its variables are unset)
#include <langinfo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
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

// The start values let the first run win: 1e300 loses to any real time, and a peak of -1 means
// none was measured. The other figures count only when ok is true, which needs every run to
// succeed.
struct Figures {
  double ms = 1e300;  // the best run
  long peakKb = -1;   // the smallest peak of the runs
  std::size_t rows = 0;
  bool ok = false;
};

// Crosses the pipe as raw bytes, so it must hold no pointers: a std::string would refer to the
// child's memory. The fixed array carries the message itself.
struct ChildReport {
  double ms;
  std::size_t rows;
  char error[512];
};

// One Connection::Open of `cs` in a child process.
bool RunOnce(const std::string& cs, Figures& f) {
  // Carries a single ChildReport from the child to the parent.
  int fds[2];
  if (::pipe(fds) != 0) return false;
  // Flushed before the fork, or text still buffered would exist in both processes and could be
  // printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    // As in the window: Qt switches a process started under the C locale to C.UTF-8.
    if (!std::setlocale(LC_CTYPE, "") || std::string_view(nl_langinfo(CODESET)) != "UTF-8")
      std::setlocale(LC_CTYPE, "C.UTF-8");
    // Zeroed, so an empty error marks success for the parent.
    ChildReport report{};
    vintrel::Connection connection;
    vintrel::ResultStore store;
    const auto t0 = Clock::now();
    const vintrel::Status s = connection.Open(cs, kSql, store);
    // Taken straight after Open, so counting the records and sending the report are not timed.
    report.ms = Ms(Clock::now() - t0);
    report.rows = store.RecordCount();
    // A longer message is cut to 511 bytes and the terminator.
    if (!s) std::snprintf(report.error, sizeof report.error, "%s", s.message().c_str());
    // On a 64-bit build the report is 8 + 8 + 512 = 528 bytes, under the 4096 that Linux writes to
    // a pipe in one piece, so the parent's single read gets it whole.
    const bool written = ::write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::_exit(written ? 0 : 1);
  }
  ::close(fds[1]);
  ChildReport report{};
  // Blocks until the child reports or ends. The parent has closed its own write end, so a child
  // that dies early gives end of file here instead of a hang.
  const bool read = ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  // wait4 stands first in the condition, so the child is reaped even when the read failed. A
  // crash, a nonzero exit or a short report fails the run before any figure is changed.
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) return false;
  if (report.error[0]) {
    std::fprintf(stderr, "%s\n", report.error);
    return false;
  }
  f.ms = std::min(f.ms, report.ms);
  // The first run must replace the -1, since a plain minimum would keep it for good. Linux gives
  // ru_maxrss in kB.
  f.peakKb = f.peakKb < 0 ? usage.ru_maxrss : std::min(f.peakKb, usage.ru_maxrss);
  f.rows = report.rows;
  return true;
}

// Stops at the first failed run with ok still false; figures from earlier runs may remain in the
// result, but Line and the callers check ok first.
Figures Vintrel(const std::string& cs) {
  Figures f;
  for (int i = 0; i < kRuns; ++i)
    if (!RunOnce(cs, f)) return f;
  f.ok = true;
  return f;
}

// Timed around the whole client command, while Vintrel's time is taken inside the child around
// Open alone. The peak stays -1, so Line prints only a time.
Figures Client(const std::vector<std::string>& argv) {
  Figures f;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = Clock::now();
    if (!RunTo(argv, "/dev/null")) {
      std::fprintf(stderr, "%s failed\n", argv[0].c_str());
      return f;
    }
    f.ms = std::min(f.ms, Ms(Clock::now() - t0));
  }
  f.ok = true;
  return f;
}

// Picks the form from the state of the figures: failed, time only, or time with peak and rows.
// 204,800 kB prints as 200.0 MiB.
void Line(const char* name, const Figures& f) {
  if (!f.ok) {
    std::printf("  %-34s failed\n", name);
  } else if (f.peakKb < 0) {
    std::printf("  %-34s %8.0f ms\n", name, f.ms);
  } else {
    std::printf("  %-34s %8.0f ms   peak %7.1f MiB   %zu rows\n", name, f.ms, static_cast<double>(f.peakKb) / 1024,
                f.rows);
  }
}

void Ratio(const char* what, double ours, double reference, double aim) {
  const double ratio = ours / reference;
  std::printf("  %-46s %5.2fx (aim <= %.1fx) %s\n", what, ratio, aim, ratio <= aim ? "met" : "NOT MET");
}

const char* Env(const char* name) { return std::getenv(name); }

}  // namespace

// Each database is a part of its own, and a skipped part, a failed run or a missed aim shows only
// in the text: the exit code is 0 either way.
int main() {
  std::printf("best of %d runs, %s\n", kRuns, kSql);
  if (const char* file = Env("VINTREL_BENCH_SQLITE")) {
    std::printf("SQLite\n");
    const Figures native = Vintrel(std::string("Provider=SQLite;Data Source=") + file);
    const Figures odbc = Vintrel(std::string("Driver={SQLite3};Database=") + file);
    Line("vintrel, libsqlite3", native);
    Line("vintrel, SQLite3 ODBC", odbc);
    // Both must be ok, since a side with no successful run still holds 1e300.
    if (native.ok && odbc.ok) Ratio("SQLite3 ODBC / libsqlite3, time", odbc.ms, native.ms, 2.0);
  } else {
    std::printf("SQLite: skipped (set VINTREL_BENCH_SQLITE; tools/run-benchmarks.sh does)\n");
  }

  const char *host = Env("VINTREL_PG_HOST"), *port = Env("VINTREL_PG_PORT"), *user = Env("VINTREL_PG_USER"),
             *password = Env("VINTREL_PG_PASSWORD"), *database = Env("VINTREL_BENCH_PG_DB");
  if (host && port && user && password && database) {
    std::printf("PostgreSQL\n");
    // psql takes the password from the environment it inherits, so this must precede the Client
    // call.
    setenv("PGPASSWORD", password, 1);
    // -X skips psqlrc, so personal settings cannot change what is timed.
    const Figures psql = Client({"psql", "-X", "-At", "-h", host, "-p", port, "-U", user, "-d", database, "-c", kSql});
    const Figures native =
        Vintrel(std::string("Provider=PostgreSQL;Data Source=") + host + ";Port=" + port +
                ";Initial Catalog=" + database + ";User ID=" + user + ";Password='" + password + "'");
    // ODBC reads a value in braces as one piece, so a semicolon in the password does not end it.
    const Figures odbc = Vintrel(std::string("Driver={PostgreSQL Unicode};Server=") + host + ";Port=" + port +
                                 ";Database=" + database + ";UID=" + user + ";PWD={" + password + "}");
    Line("psql -At > /dev/null", psql);
    Line("vintrel, libpq", native);
    Line("vintrel, psqlODBC", odbc);
    if (psql.ok && odbc.ok) Ratio("psqlODBC / psql -At, time", odbc.ms, psql.ms, 1.5);
    // The peak is compared with the native path because psql has none here. The time ratio below
    // has no aim and is only reported.
    if (native.ok && odbc.ok) {
      Ratio("psqlODBC / libpq, peak", static_cast<double>(odbc.peakKb), static_cast<double>(native.peakKb), 1.3);
      std::printf("  %-46s %5.2fx\n", "psqlODBC / libpq, time", odbc.ms / native.ms);
    }
  } else {
    std::printf("PostgreSQL: skipped (no server given)\n");
  }

  const char *mHost = Env("VINTREL_MARIADB_HOST"), *mPort = Env("VINTREL_MARIADB_PORT"),
             *mUser = Env("VINTREL_MARIADB_USER"), *mPassword = Env("VINTREL_MARIADB_PASSWORD"),
             *mDatabase = Env("VINTREL_BENCH_MARIADB_DB");
  // Builds strings from the m pointers, so it may be called only when all of them are set: a
  // std::string cannot be made from null. TCP is forced because the client would otherwise use a
  // Unix socket for localhost.
  const auto mariadb = [&](const char* sql) {
    return std::vector<std::string>{"mariadb",
                                    "--no-defaults",
                                    "--protocol=TCP",
                                    "--batch",
                                    "-h",
                                    mHost,
                                    "-P",
                                    mPort,
                                    "-u",
                                    mUser,
                                    "-D",
                                    mDatabase,
                                    "-e",
                                    sql};
  };
  const bool mGiven = mHost && mPort && mUser && mPassword && mDatabase;
  if (mGiven) setenv("MYSQL_PWD", mPassword, 1);
  // The && keeps the lambda from running on null pointers. The probe query sends an unreachable
  // server or a missing table to the skip message instead of to failed runs.
  if (mGiven && RunTo(mariadb("SELECT 1 FROM t LIMIT 1"), "/dev/null")) {
    std::printf("MariaDB\n");
    const Figures client = Client(mariadb(kSql));
    const Figures odbc = Vintrel(std::string("Driver={MariaDB Unicode};Server=") + mHost + ";Port=" + mPort +
                                 ";Database=" + mDatabase + ";UID=" + mUser + ";PWD={" + mPassword + "}");
    Line("mariadb --batch > /dev/null", client);
    Line("vintrel, MariaDB ODBC", odbc);
    if (client.ok && odbc.ok) Ratio("MariaDB ODBC / mariadb --batch, time", odbc.ms, client.ms, 1.5);
  } else {
    std::printf(
        "MariaDB: skipped (no server or no table t given: VINTREL_MARIADB_HOST, _PORT, _USER, _PASSWORD and "
        "VINTREL_BENCH_MARIADB_DB; tools/run-benchmarks.sh loads it)\n");
  }
  return 0;
}
