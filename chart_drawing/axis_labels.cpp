// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_drawing/axis_labels.h"

#include <QFontMetricsF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "chart/axis_ticks.h"

namespace vintrel {
namespace {

// A w × h text (on a vertical axis: level, h along it) turned `angle` degrees about its middle, its top touching the
// axis, at `place`.
QPolygonF Box(double place, double w, double h, int angle, bool horizontal) {
  if (!horizontal) return QPolygonF(QRectF(place - h / 2, 0, h, w));
  const double a = angle * M_PI / 180;
  const double across = w * std::sin(a) + h * std::cos(a);
  QTransform turn;
  turn.translate(place, across / 2);
  turn.rotate(-angle);
  return turn.map(QPolygonF(QRectF(-w / 2, -h / 2, w, h)));
}

// The labels shown for every step-th one: the first, each step-th and the last, a step-th one
// too near the last left out.
std::vector<std::size_t> Shown(std::size_t count, std::size_t step) {
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < count; i += step) shown.push_back(i);
  if (count > 0 && shown.back() != count - 1) {
    if (shown.size() > 1 && count - 1 - shown.back() < step) shown.pop_back();
    shown.push_back(count - 1);
  }
  return shown;
}

// Whether labels `shown` of `widths` (along the axis) keep apart at `places`.
bool Apart(const std::vector<std::size_t>& shown, const std::vector<double>& places,
           const std::vector<double>& widths) {
  for (std::size_t j = 1; j < shown.size(); ++j) {
    const std::size_t a = shown[j - 1];
    const std::size_t b = shown[j];
    if (std::abs(places[b] - places[a]) < (widths[a] + widths[b]) / 2 + kAxisTextGap) return false;
  }
  return true;
}

// The smallest step whose labels keep apart; 0 when not even the first and the last do.
std::size_t SmallestStep(const std::vector<double>& places, const std::vector<double>& widths) {
  const std::size_t count = places.size();
  for (std::size_t step = 1; step <= std::max<std::size_t>(count, 1); ++step)
    if (Apart(Shown(count, step), places, widths)) return step;
  return 0;
}

}  // namespace

AxisLabelLayout LayOutCategoryLabels(const QStringList& labels, const std::vector<double>& places, const QFont& font,
                                     bool horizontal, double depth) {
  const QFontMetricsF metrics(font);
  const std::size_t count = std::min(places.size(), static_cast<std::size_t>(labels.size()));
  const double h = metrics.height() + 2 * kAxisTextMargin;
  std::vector<double> widths(count);
  double widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    widths[i] = metrics.horizontalAdvance(labels[static_cast<qsizetype>(i)]) + 2 * kAxisTextMargin;
    widest = std::max(widest, widths[i]);
  }
  const std::vector<double> heights(count, h);
  // Along a turned axis a label takes its height, divided by the sine of its angle.
  const std::vector<double> slanted(count, h * std::sqrt(2.0));

  AxisLabelLayout layout;
  struct Choice {
    int angle;
    const std::vector<double>* along;
    double across;
  };
  std::vector<Choice> choices;
  if (horizontal) {
    choices = {{0, &widths, h}, {45, &slanted, (widest + h) / std::sqrt(2.0)}, {90, &heights, widest}};
  } else {
    choices = {{0, &heights, widest}};
  }
  // The whole texts: the choice that shows the most labels, the least turned of equals.
  std::size_t bestShown = 0;
  for (const Choice& choice : choices) {
    if (choice.across > depth) continue;
    const std::size_t step = SmallestStep(places, *choice.along);
    if (step == 0) continue;
    const std::size_t shown = Shown(count, step).size();
    if (shown > bestShown) {
      bestShown = shown;
      layout.angle = choice.angle;
      layout.step = step;
    }
  }
  std::vector<double> along = widths;
  double limit = widest;
  if (bestShown == 0) {
    // No text fits whole: cut in the middle to what the space allows. Level while a slot holds
    // several characters, else turned upright with the depth for their length.
    layout.shortened = true;
    const double slot = count > 1 ? std::abs(places[1] - places[0]) : depth;
    const double fewCharacters = metrics.horizontalAdvance(QStringLiteral("あいう…")) + 2 * kAxisTextMargin;
    if (horizontal && slot - kAxisTextGap >= fewCharacters) {
      layout.angle = 0;
      limit = slot - kAxisTextGap;
    } else {
      layout.angle = horizontal ? 90 : 0;
      limit = std::max(depth, fewCharacters);
    }
    for (std::size_t i = 0; i < count; ++i) widths[i] = std::min(widths[i], limit);
    along = layout.angle == 0 && horizontal ? widths : heights;
    // An axis too short for even the first and the last label apart shows those two.
    const std::size_t step = SmallestStep(places, along);
    layout.step = step != 0 ? step : std::max<std::size_t>(count, 1);
  }
  const std::vector<std::size_t> shown = Shown(count, layout.step);
  layout.texts = QStringList(static_cast<qsizetype>(count), QString());
  layout.boxes.assign(count, QPolygonF());
  for (const std::size_t i : shown) {
    QString text = labels[static_cast<qsizetype>(i)];
    if (layout.shortened) text = metrics.elidedText(text, Qt::ElideMiddle, limit - 2 * kAxisTextMargin);
    const double w = layout.shortened ? metrics.horizontalAdvance(text) + 2 * kAxisTextMargin : widths[i];
    layout.texts[static_cast<qsizetype>(i)] = text;
    layout.boxes[i] = Box(places[i], w, h, layout.angle, horizontal);
  }
  return layout;
}

std::vector<QPolygonF> LevelLabelBoxes(const std::vector<double>& places, const std::vector<double>& widths,
                                       double height, bool horizontal) {
  std::vector<QPolygonF> boxes;
  for (std::size_t i = 0; i < places.size() && i < widths.size(); ++i)
    boxes.push_back(Box(places[i], widths[i], height, 0, horizontal));
  return boxes;
}

}  // namespace vintrel
