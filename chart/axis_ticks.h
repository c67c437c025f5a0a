// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ticks of a chart's value and time axes and the texts under them, chosen for the axis's
// length in pixels: as many round ticks as fit with their texts apart. The drawing measures the
// texts in the chart's font; this part only asks how long each text is along the axis.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

struct AxisTick {
  double value;
  std::string text;  // UTF-8
  bool operator==(const AxisTick&) const = default;
};

struct AxisTicks {
  double low = 0;  // the axis's range: the first and the last tick
  double high = 1;
  std::vector<AxisTick> ticks;
  // The unit every text is counted in, shown once in the axis's title: "" (ones), "万" (10^4)
  // for an axis reaching beyond 10^5, "億" (10^8) for one beyond 10^9.
  std::string unit;
};

// The length of a text along the axis in pixels: its width on a horizontal axis, its height on
// a vertical one.
using TextExtent = std::function<double(std::string_view utf8)>;

// The pixels kept free between two texts on an axis.
inline constexpr double kAxisTextGap = 8;

// Round ticks (1, 2 or 5 times a power of ten, in the axis's unit) covering [low, high] (an
// empty or one-value range is widened), the smallest step whose texts fit `length` pixels each
// with kAxisTextGap beside it; at least two ticks. Texts have thousands separators ("1,250")
// and the decimals the step needs.
AxisTicks ValueTicks(double low, double high, double length, const TextExtent& extent);

// Ticks of a time axis over [low, high], times as milliseconds since 1970-01-01 counted as
// wall-clock times in UTC. The texts follow the span: months as "2024/04" (a span beyond a year,
// or points that all stand on the first of a month), days as "4/15" (within a year), times of
// day as "10:30" (within a day). The ticks stand on round months, days, hours or minutes, as
// many as fit `length`; the range stays [low, high] where at least two ticks fall in it.
AxisTicks TimeTicks(double low, double high, bool monthStarts, double length, const TextExtent& extent);

// Whether every one of `times` (as TimeTicks counts them) is the first of a month at midnight.
bool AllMonthStarts(const std::vector<double>& times);

}  // namespace vintrel
