// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The points a chart plots, made from the records a result shows (the grid's filter and sort)
// and a chart definition: the X value of each point and one Y series for each Y column.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "base/status.h"
#include "chart/chart_definition.h"
#include "records/result_store.h"

namespace vintrel {

// What the X values are. A bar or pie chart always takes X as categories, whatever its column
// holds; so does a line or area chart over a text column, in the order the rows are shown.
enum class ChartAxis {
  Category,  // labels, in the order the rows are shown
  Number,    // the X column's numbers, ascending
  Time,      // dates and times as milliseconds since 1970-01-01 00:00 UTC, ascending; a time of
             // day alone counts from midnight
};

struct ChartSeries {
  std::string name;       // the Y column's, UTF-8
  std::vector<double> y;  // one for each point; NaN where the value is NULL or no finite number
};

struct ChartData {
  ChartKind kind = ChartKind::Bar;
  bool summed = false;
  std::string xName;                  // the X column's, UTF-8
  ValueKind xKind = ValueKind::Text;  // the X column's kind, for showing its values
  ChartAxis axis = ChartAxis::Category;
  std::vector<std::string> labels;  // Category: each point's X text (UTF-8)
  std::vector<double> x;            // each point's place; for Category 0, 1, 2, …
  std::vector<ChartSeries> series;  // in the definition's Y order
  // The last category is "その他": the sum of the categories beyond the kMaxCategories - 1
  // largest.
  bool others = false;
  // Records left out because their X is NULL or, on a number or time axis, not such a value.
  std::size_t skippedRecords = 0;
  // The points stand in another order than the records: a number or time axis sorted them.
  bool reordered = false;
};

// A bar or pie chart shows at most this many categories, the last one "その他" when there are
// more.
inline constexpr std::size_t kMaxCategories = 50;
inline constexpr std::string_view kOthersLabel = "その他";

// The chart of the records `store` shows, in the order it shows them. The columns are found by
// name as the result gives them, else by the same name in other ASCII letter case; a missing
// column, a Y column that holds no numbers and a scatter chart's text X refuse with a Japanese
// message naming the column, for the chart pane. The store's shown records and field order
// must not change while this runs (it may run on a worker thread); `stop`, when given, is
// polled and ends the work as Cancelled.
Status BuildChartData(const ResultStore& store, const ChartDefinition& definition, ChartData& data,
                      const std::atomic<bool>* stop = nullptr);

// The position of the column named `name` in `store`, found as BuildChartData finds it; a missing
// column is Refused with the message naming it and the result's columns.
Status FindChartColumn(const ResultStore& store, const std::string& name, std::size_t& col);

struct ChartPoint {
  double x;
  double y;
  bool operator==(const ChartPoint&) const = default;
};

// The points of one series to draw, those with no Y value left out: for a line or area chart
// of more than kReduceAbove points, a shape-keeping reduction to about `target` points; for a
// scatter chart of more, the first point in each cell of a `target` by `target` grid.
std::vector<ChartPoint> PointsToDraw(const ChartData& data, std::size_t series, std::size_t target);

}  // namespace vintrel
