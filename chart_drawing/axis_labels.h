// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a category axis shows its labels in the space it has: measured in the chart's font, every
// label level while they fit; else turned 45° or 90°; else every k-th one (the first and the
// last always); and only where no way keeps a text whole, texts shortened in the middle.
#include <QFont>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

namespace vintrel {

// The room a label is drawn with on each side of its text; two labels keep at least kAxisTextGap
// (chart/axis_ticks.h) apart besides.
inline constexpr double kAxisTextMargin = 4;

struct AxisLabelLayout {
  int angle = 0;           // degrees the texts are turned: 0, 45 or 90
  std::size_t step = 1;    // every step-th label is shown, and the last
  bool shortened = false;  // some texts are cut in the middle ("…")
  QStringList texts;       // each label as shown; empty where left out
  // The rectangle each shown label takes (empty for one left out), in the axis's pixels: x along
  // the axis from its start, y across it away from the plot.
  std::vector<QPolygonF> boxes;
};

// The layout of `labels` standing at `places` (pixels along the axis) on a horizontal axis below
// the plot, or on a vertical one beside it, whose texts may reach `depth` pixels across it.
AxisLabelLayout LayOutCategoryLabels(const QStringList& labels, const std::vector<double>& places, const QFont& font,
                                     bool horizontal, double depth);

// The rectangles of texts `widths` wide and `height` high standing level at `places` along a
// horizontal axis (or centred across a vertical one): what a value or time axis shows.
std::vector<QPolygonF> LevelLabelBoxes(const std::vector<double>& places, const std::vector<double>& widths,
                                       double height, bool horizontal);

}  // namespace vintrel
