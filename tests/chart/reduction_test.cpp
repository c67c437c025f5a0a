// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace vintrel {
namespace {

// Checks LargestTriangleThreeBuckets, which returns the indexes of the points to keep when a
// series is reduced to a target count. Places and Wave compute the X and Y values without
// randomness, so each run sees the same data. The first test tries lengths and targets around the
// limits, and the second makes sure that single extreme points are not lost from a very long
// series.
std::vector<double> Places(std::size_t n) {
  std::vector<double> x(n);
  std::iota(x.begin(), x.end(), 0.0);
  return x;
}

// A smooth wave with some noise: what a day-by-day figure looks like.
std::vector<double> Wave(std::size_t n) {
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i)
    y[i] = 100 * std::sin(static_cast<double>(i) / 5000.0) + static_cast<double>((i * 7919) % 13);
  return y;
}

TEST(LargestTriangleThreeBuckets, KeepsTheCountTheEndsAndTheOrder) {
  struct Case {
    std::size_t n;
    std::size_t target;
    std::size_t kept;
  };
  // A target of 2 leaves all 100 points in place, while 3 is obeyed exactly: 10001 points become
  // 3.
  const Case cases[] = {
      {0, 100, 0},     {1, 100, 1},   {100, 100, 100},     {100, 2, 100},
      {101, 100, 100}, {10001, 3, 3}, {10001, 1000, 1000}, {12345, 2560, 2560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " to " << c.target);
    const std::vector<double> x = Places(c.n), y = Wave(c.n);
    const std::vector<std::size_t> kept = LargestTriangleThreeBuckets(x, y, c.target);
    ASSERT_EQ(kept.size(), c.kept);
    // An empty result has no front() or back() to read.
    if (c.n == 0) continue;
    EXPECT_EQ(kept.front(), 0u);
    EXPECT_EQ(kept.back(), c.n - 1);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    // Sorted and without equal neighbours means strictly ascending, so no point is drawn twice.
    EXPECT_EQ(std::adjacent_find(kept.begin(), kept.end()), kept.end());
  }
}

// One spike up and one dip down in 1,000,000 points of uneven X each survive a reduction to 2,000.
TEST(LargestTriangleThreeBuckets, ASpikeInAMillionPointsSurvives) {
  constexpr std::size_t n = 1000000;
  std::vector<double> x(n), y = Wave(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i) * 1.5 + static_cast<double>(i % 3);
  const std::size_t spike = 654321, dip = 123457;
  // Wave stays between -100 and 112, so these two values are the sole extremes and the final low
  // and high can come from nowhere else.
  y[spike] = 1000;
  y[dip] = -1000;
  const std::vector<std::size_t> kept = LargestTriangleThreeBuckets(x, y, 2000);
  ASSERT_EQ(kept.size(), 2000u);
  // The binary search relies on the ascending order that the test above checks.
  for (const std::size_t at : {spike, dip, std::size_t{0}, n - 1})
    EXPECT_TRUE(std::binary_search(kept.begin(), kept.end(), at)) << at;
  double low = 1e9, high = -1e9;
  for (const std::size_t i : kept) {
    low = std::min(low, y[i]);
    high = std::max(high, y[i]);
  }
  EXPECT_EQ(low, -1000);
  EXPECT_EQ(high, 1000);
}

}  // namespace
}  // namespace vintrel
