// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stopping a save from another thread or from a signal handler. The save looks at it between
// its steps and, as one step against Request(), just before its file replaces the old one: a
// stop either comes in time (the old file stays whole) or finds the file already being
// replaced, never a stop reported for a save that then replaced the file.
#include <atomic>
#include <functional>
#include <mutex>

#include "base/status.h"

namespace vintrel {

class SaveStop {
 public:
  SaveStop() = default;
  // Also stopped once `flag` is set (a signal handler may set it).
  explicit SaveStop(const std::atomic<bool>* flag) : flag_(flag) {}
  SaveStop(const SaveStop&) = delete;
  SaveStop& operator=(const SaveStop&) = delete;

  bool requested() const { return requested_.load() || (flag_ && flag_->load()); }
  // From any thread: true when the save will not replace its file, false when it already
  // began to (it then ends as if no stop had come).
  bool Request();
  // The save's last step: runs `replace` unless a stop came first, which gives SaveStopped()
  // (export_failure.h).
  Status Replace(const std::function<Status()>& replace);

 private:
  const std::atomic<bool>* flag_ = nullptr;
  std::atomic<bool> requested_{false};
  std::mutex mutex_;
  bool replacing_ = false;  // guarded by mutex_
};

}  // namespace vintrel
