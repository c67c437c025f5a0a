// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart's points and title as text, for the program that draws them (vintrel-chart reads it
// on its standard input). One header line, then one field or value per line: texts with "\\",
// "\n" and "\r" escaped, numbers written to round-trip exactly, a missing value as "nan". The
// reader takes its input as coming from outside: anything truncated, malformed or beyond the
// limits below is refused with a Japanese message, and it allocates only for what it has read.
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "base/status.h"
#include "chart/chart_series.h"

namespace vintrel {

struct ChartHandOver {
  std::string title;  // UTF-8; empty: none
  ChartData data;
};

// The most a hand-over holds: points, Y series, and numbers in all (X and every series).
inline constexpr std::size_t kMaxHandOverPoints = 20'000'000;
inline constexpr std::size_t kMaxHandOverSeries = 256;
inline constexpr std::size_t kMaxHandOverValues = 60'000'000;
// A text (title, name, label) longer than this is cut to it, at a character's start.
inline constexpr std::size_t kMaxHandOverText = 4096;

// Refused, with the reason, when `data` is beyond the limits above.
Status CheckChartHandOverSize(const ChartData& data);

// Writes the text of `handOver` (within the limits) in pieces of some ten kilobytes through
// `put`, so that it is never held whole; once `put` returns false nothing more is written.
void WriteChartHandOver(const ChartHandOver& handOver, const std::function<bool(std::string_view)>& put);
// The whole text.
std::string ChartHandOverText(const ChartHandOver& handOver);

// Reads what WriteChartHandOver wrote, to the end of `in`.
Status ReadChartHandOver(std::istream& in, ChartHandOver& handOver);

}  // namespace vintrel
