// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/stop_signals.h"

namespace vintrel {
namespace {

// A handler may only store to a lock-free atomic.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) { stopRequested.store(true); }

}  // namespace

StopSignals::StopSignals() {
  stopRequested.store(false);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  // Calls under way go on: the stop is seen between steps, never as a failed write.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &oldInt_);
  sigaction(SIGTERM, &action, &oldTerm_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

const std::atomic<bool>& StopSignals::flag() const { return stopRequested; }

}  // namespace vintrel
