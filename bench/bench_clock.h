// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock every benchmark measures with.
#include <algorithm>
#include <chrono>

namespace vintrel::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The shortest of `runs` runs of `f`, in milliseconds.
template <typename F>
double BestOf(int runs, F f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Ms(Clock::now() - t0));
  }
  return best;
}

}  // namespace vintrel::bench
