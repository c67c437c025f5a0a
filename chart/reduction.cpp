// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/reduction.h"

#include <cmath>
#include <numeric>

namespace vintrel {

std::vector<std::size_t> LargestTriangleThreeBuckets(std::span<const double> x, std::span<const double> y,
                                                     std::size_t target) {
  const std::size_t n = y.size();
  std::vector<std::size_t> kept;
  if (target >= n || target < 3) {
    kept.resize(n);
    std::iota(kept.begin(), kept.end(), std::size_t{0});
    return kept;
  }
  kept.reserve(target);
  kept.push_back(0);
  // The n - 2 inner points in target - 2 buckets; bucket b holds [Edge(b), Edge(b + 1)).
  const std::size_t buckets = target - 2;
  const auto edge = [&](std::size_t b) { return 1 + (n - 2) * b / buckets; };
  std::size_t a = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    // The mean of the next bucket, or the last point after the last bucket.
    double meanX = x[n - 1];
    double meanY = y[n - 1];
    if (b + 1 < buckets) {
      const std::size_t from = edge(b + 1);
      const std::size_t to = edge(b + 2);
      meanX = meanY = 0;
      for (std::size_t i = from; i < to; ++i) {
        meanX += x[i];
        meanY += y[i];
      }
      meanX /= static_cast<double>(to - from);
      meanY /= static_cast<double>(to - from);
    }
    std::size_t best = edge(b);
    double bestArea = -1;
    for (std::size_t i = edge(b); i < edge(b + 1); ++i) {
      // Twice the triangle's area: the factor does not change which is largest.
      const double area = std::abs((x[a] - meanX) * (y[i] - y[a]) - (x[a] - x[i]) * (meanY - y[a]));
      if (area > bestArea) {
        bestArea = area;
        best = i;
      }
    }
    kept.push_back(best);
    a = best;
  }
  kept.push_back(n - 1);
  return kept;
}

}  // namespace vintrel
