// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The moment by which a phase of a run must end, made from a time-out in whole seconds where
// 0 means no limit, as the window's menu sets them.
#include <chrono>

namespace vintrel {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  Deadline() = default;  // no limit

  // `seconds` from now; 0 or less: no limit.
  static Deadline In(int seconds) {
    Deadline d;
    if (seconds > 0) {
      d.seconds_ = seconds;
      d.at_ = Clock::now() + std::chrono::seconds(seconds);
    }
    return d;
  }

  // The time-out it was made from (0 = none), for the texts that name it.
  int seconds() const { return seconds_; }
  bool limited() const { return at_ != Clock::time_point::max(); }
  Clock::time_point at() const { return at_; }
  bool Passed() const { return Clock::now() >= at_; }

  // The same limit `grace` later; still none when there is none.
  Deadline Extended(Clock::duration grace) const {
    Deadline d = *this;
    if (limited()) d.at_ += grace;
    return d;
  }

 private:
  int seconds_ = 0;
  Clock::time_point at_ = Clock::time_point::max();
};

}  // namespace vintrel
