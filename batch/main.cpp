// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch: runs one query of the catalogue without a window and saves its result, for
// schedulers (cron, systemd timers).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "batch/batch_job.h"
#include "batch/command_line.h"
#include "batch/stop_signals.h"
#include "query/connection.h"
#include "query/odbc/psqlodbc_log_folder.h"

namespace {

int Main(int argc, char** argv) {
  using namespace vintrel;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  BatchOptions options;
  if (const Status parsed = ParseCommandLine(args, options); !parsed) {
    std::fprintf(stderr, "vintrel-batch: %s\n\n%s", parsed.message().c_str(), UsageText().c_str());
    return Code(ExitStatus::Usage);
  }
  if (options.mode == BatchMode::Help) {
    std::fputs(HelpText().c_str(), stdout);
    return Code(ExitStatus::Written);
  }
  if (options.mode == BatchMode::Version) {
    std::printf("vintrel-batch %s\n", kVersion);
    return Code(ExitStatus::Written);
  }
  // Before anything asks the driver manager, which reads where its files are only once.
  const PsqlOdbcLogFolder odbcLogFolder;
  switch (options.mode) {
    case BatchMode::Help:
    case BatchMode::Version:
      break;
    case BatchMode::List:
      return Code(ListJob(options));
    case BatchMode::Check:
      return Code(CheckJob(options));
    case BatchMode::Convert:
      return Code(ConvertJob(options));
    case BatchMode::Run:
      break;
  }
  const StopSignals signals;
  return Code(RunJob(options, signals.flag(), !options.quiet && ::isatty(STDERR_FILENO) == 1, argc > 0 ? argv[0] : ""));
}

}  // namespace

int main(int argc, char** argv) {
  int code;
  try {
    code = Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // The run keeps its own account of what a lack of memory ended; the other jobs read the
    // catalogue, and end as a catalogue that cannot be read does.
    std::fputs("メモリが不足しています。\n", stderr);
    code = vintrel::Code(vintrel::ExitStatus::NotFound);
  }
  std::fflush(nullptr);
  // A run left to a driver that has not returned still holds the driver's library: ending
  // here keeps the libraries' exit-time clean-up from running under its feet.
  if (vintrel::Connection::AbandonedRuns() > 0) std::_Exit(code);
  return code;
}
