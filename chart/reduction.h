// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drawing a long line from fewer points that keep its shape: largest-triangle-three-buckets.
// The points between the first and the last fall into buckets; from each bucket the point kept
// is the one that makes the largest triangle with the point kept before it and the mean of the
// next bucket, so peaks and dips survive where an average or a stride would lose them.
#include <cstddef>
#include <span>
#include <vector>

namespace vintrel {

// A line or area chart of more points than this is drawn from a reduction.
inline constexpr std::size_t kReduceAbove = 10000;

// The positions, ascending, of the points of (x[i], y[i]) to keep: `target` of them, the first
// and the last included; all of them when there are no more than `target` (or `target` is
// below 3). `x` is ascending and as long as `y`; no value is NaN.
std::vector<std::size_t> LargestTriangleThreeBuckets(std::span<const double> x, std::span<const double> y,
                                                     std::size_t target);

}  // namespace vintrel
