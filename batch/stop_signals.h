// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT and SIGTERM as a request to stop: the handler only sets a flag, which the run and the
// export look at (RunCallbacks::stop and ExportResult's stop).
#include <signal.h>

#include <atomic>

namespace vintrel {

class StopSignals {
 public:
  // Installs the handlers; the flag starts clear. One at a time in a process.
  StopSignals();
  // Puts the handlers that were there before back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  const std::atomic<bool>& flag() const;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace vintrel
