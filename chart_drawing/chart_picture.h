// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart's data (chart/chart_series.h) drawn as a Qt Charts QChart: the window's chart pane
// shows it, and the image program of vintrel-batch draws it on the offscreen platform.
#include <QChart>
#include <QFont>
#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

#include "chart/chart_series.h"
#include "chart_drawing/axis_labels.h"

namespace vintrel {

// A pie names this many of its largest slices beside them; the legend names every slice.
inline constexpr std::size_t kLabelledSlices = 6;

// A large scatter chart is drawn from a grid of at most this many cells a side.
inline constexpr std::size_t kMaxScatterCells = 100;

struct ChartLook {
  QFont font;     // of the labels, the legend and (larger, bold) the title
  QString title;  // plain text; empty: none
};

// The points of each series as drawn: PointsToDraw of each, a long line reduced to about
// `target` points (twice the plot's width in pixels is plenty), a long area to a quarter of
// that, and a large scatter to one point per cell of a grid of `target` / 8 cells a side, at
// most kMaxScatterCells: what Qt Charts makes and paints quickly. Slow for large results, so the
// window computes it off its own thread.
std::vector<std::vector<ChartPoint>> PointsOfAllSeries(const ChartData& data, std::size_t target);

// The chart of `data`, its line, area and scatter series drawn from `points`
// (PointsOfAllSeries). Its axes lay their labels out for the chart's size (FitChartLabels) each
// time the size settles: category labels level, turned or every k-th, cut in the middle only where
// nothing else keeps them whole (a point's tool tip has the whole text); value axes with round
// ticks, thousands separators and 万 or 億 for large amounts in the axis's title; time axes with
// texts by the span (chart/axis_ticks.h). A pie labels its kLabelledSlices largest slices with
// their names and shares.
std::unique_ptr<QChart> MakeChart(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points,
                                  const ChartLook& look);

// Lays the labels of `chart` (made by MakeChart) out for its size now: a picture calls it after
// the chart is resized, before drawing.
void FitChartLabels(QChart& chart);

// The labels `axis` of `chart` shows as last laid out, or nullptr for an axis MakeChart did not
// make.
const AxisLabelLayout* FittedLabels(const QChart& chart, const QAbstractAxis* axis);

}  // namespace vintrel
