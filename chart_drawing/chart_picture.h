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

namespace vintrel {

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
// (PointsOfAllSeries). Numbers on the axes and in pie labels have thousands separators; a time
// axis shows dates, or dates and times where the values hold times of day.
std::unique_ptr<QChart> MakeChart(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points,
                                  const ChartLook& look);

}  // namespace vintrel
