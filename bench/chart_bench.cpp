// SPDX-License-Identifier: GPL-3.0-or-later
// Charts of a held result: the points of 1,000,000 records (a line over dates, reduced to what a
// plot draws; a bar chart summed by a department) and the reduction alone. Prints its figures
// beside the aim: a chart of 1,000,000 records within 1 s (chart_drawing_bench adds the drawing).
#include <cstdio>

#include "bench/bench_clock.h"
#include "bench/sales_records.h"
#include "chart/chart_series.h"
#include "chart/reduction.h"

namespace {

using vintrel::ChartData;
using vintrel::ChartDefinition;
using vintrel::ChartKind;
using vintrel::ResultStore;
using vintrel::ValueKind;
using vintrel::bench::BestOf;
using vintrel::bench::Sales;

// The points of the first series as a 1280-pixel plot draws them.
std::size_t Draw(const ResultStore& store, const ChartDefinition& definition) {
  ChartData data;
  if (!vintrel::BuildChartData(store, definition, data)) return 0;
  return vintrel::PointsToDraw(data, 0, 2560).size();
}

}  // namespace

int main() {
  constexpr std::size_t kRecords = 1000000;
  const ResultStore store = Sales(kRecords);
  struct Chart {
    const char* what;
    ChartDefinition definition;
  };
  const Chart charts[] = {
      {"line over dates, reduced", {ChartKind::Line, false, "日付", {"売上"}}},
      {"line over dates, two series, reduced", {ChartKind::Line, false, "日付", {"売上", "件数"}}},
      {"bar summed by department", {ChartKind::Bar, true, "部署", {"売上"}}},
      {"scatter of count against sales", {ChartKind::Scatter, false, "件数", {"売上"}}},
  };
  for (const Chart& c : charts) {
    std::size_t points = 0;
    const double ms = BestOf(3, [&] { points = Draw(store, c.definition); });
    std::printf("chart of %zu records, %s (%zu points drawn): %.0f ms (aim < 1000 ms)\n", kRecords, c.what, points, ms);
  }
  ChartData data;
  if (!vintrel::BuildChartData(store, {ChartKind::Line, false, "日付", {"売上"}}, data)) return 1;
  std::size_t kept = 0;
  const double ms =
      BestOf(3, [&] { kept = vintrel::LargestTriangleThreeBuckets(data.x, data.series[0].y, 2560).size(); });
  std::printf("  of which the reduction of %zu points to %zu: %.1f ms\n", data.x.size(), kept, ms);
  return 0;
}
