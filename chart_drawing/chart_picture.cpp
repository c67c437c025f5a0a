// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_drawing/chart_picture.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSet>
#include <QTimeZone>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vintrel {
namespace {

// Japanese conventions for every number the chart shows: "1,234,567".
QLocale ChartLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

QString NumberText(double value) {
  if (std::abs(value) < 1e15 && value == std::floor(value))
    return ChartLocale().toString(static_cast<qlonglong>(value));
  return ChartLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

// Qt Charts reads every text it shows (title, axis titles and labels, legend, slice labels) as
// HTML: names and values are escaped so that "<i>" or "&amp;" in them show as they are.
QString Shown(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped();
}

QFont TitleFont(const QFont& font) {
  QFont title = font;
  title.setBold(true);
  if (font.pointSizeF() > 0) title.setPointSizeF(font.pointSizeF() * 1.25);
  return title;
}

void Style(QAbstractAxis& axis, const ChartLook& look) {
  axis.setLabelsFont(look.font);
  axis.setTitleFont(look.font);
}

// A value axis over [low, high] with round ticks, labelled with the digits the ticks need.
QValueAxis* ValueAxis(double low, double high, const ChartLook& look) {
  if (!(low < high)) {  // one value, or none
    const double pad = std::isfinite(low) && low != 0 ? std::abs(low) * 0.1 : 1;
    low = std::isfinite(low) ? low - pad : 0;
    high = low + 2 * pad;
  }
  auto* axis = new QValueAxis;
  axis->setRange(low, high);
  axis->applyNiceNumbers();
  const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
  const int decimals = step >= 1 ? 0 : std::min(10, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  // With the chart's numbers localized, this becomes QLocale's text: thousands separators.
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
  Style(*axis, look);
  return axis;
}

struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// A category's label as an axis takes it: a bar axis refuses a repeated text, so a repeat gets
// invisible zero-width spaces, and an empty text one of its own.
QString UniqueLabel(const std::string& label, QSet<QString>& taken) {
  QString text = Shown(label);
  while (text.isEmpty() || taken.contains(text)) text += QChar(0x200B);
  taken.insert(text);
  return text;
}

QStringList UniqueLabels(const std::vector<std::string>& labels) {
  QStringList out;
  QSet<QString> taken;
  for (const std::string& label : labels) out << UniqueLabel(label, taken);
  return out;
}

// The time a time axis shows for `ms`: the values are wall-clock times counted as if in UTC,
// and the axis shows local time, so the zone's offset is taken off. Japan keeps one offset all
// year; a zone with daylight saving is shifted by the offset of the first point.
qint64 LocalShift(const std::vector<std::vector<ChartPoint>>& points) {
  for (const auto& series : points)
    if (!series.empty()) {
      const QDateTime utc = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(series.front().x), Qt::UTC);
      return QTimeZone::systemTimeZone().offsetFromUtc(utc) * qint64{1000};
    }
  return 0;
}

QString TimeFormat(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points) {
  if (data.xKind == ValueKind::Time) return QStringLiteral("HH:mm:ss");
  for (const auto& series : points)
    for (const ChartPoint& p : series)
      if (std::fmod(p.x, 86400000.0) != 0) return QStringLiteral("yyyy/MM/dd HH:mm");
  return QStringLiteral("yyyy/MM/dd");
}

// The X axis of a line, area or scatter chart.
QAbstractAxis* XAxis(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points, const ChartLook& look,
                     qint64 shift) {
  Range range;
  for (const auto& series : points)
    for (const ChartPoint& p : series) range.Add(p.x);
  if (data.axis == ChartAxis::Time) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(TimeFormat(data, points));
    if (range.low <= range.high)
      axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(range.low) - shift),
                     QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(range.high) - shift));
    axis->setTickCount(5);
    Style(*axis, look);
    return axis;
  }
  if (data.axis == ChartAxis::Number) return ValueAxis(range.low, range.high, look);
  // Categories in the order shown: every label while they fit, else about ten of them.
  const std::size_t count = data.labels.size();
  if (count <= kMaxCategories) {
    auto* axis = new QBarCategoryAxis;
    axis->append(UniqueLabels(data.labels));
    Style(*axis, look);
    return axis;
  }
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setRange(0, static_cast<double>(count - 1));
  const std::size_t step = std::max<std::size_t>(1, count / 10);
  QSet<QString> taken;
  for (std::size_t i = 0; i < count; i += step)
    axis->append(UniqueLabel(data.labels[i], taken), static_cast<double>(i));
  Style(*axis, look);
  return axis;
}

void AddBars(QChart& chart, const ChartData& data, const ChartLook& look) {
  const bool horizontal = data.kind == ChartKind::HBar;
  QAbstractBarSeries* bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                        : static_cast<QAbstractBarSeries*>(new QBarSeries);
  Range range{0, 0};
  for (const ChartSeries& series : data.series) {
    auto* set = new QBarSet(Shown(series.name));
    for (const double y : series.y) {
      const double value = std::isfinite(y) ? y : 0;  // no value: no bar
      set->append(value);
      range.Add(value);
    }
    bars->append(set);
  }
  chart.addSeries(bars);
  auto* categories = new QBarCategoryAxis;
  categories->append(UniqueLabels(data.labels));
  categories->setTitleText(Shown(data.xName));
  Style(*categories, look);
  QValueAxis* values = ValueAxis(range.low, range.high, look);
  if (data.series.size() == 1) values->setTitleText(Shown(data.series.front().name));
  chart.addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart.addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  bars->attachAxis(categories);
  bars->attachAxis(values);
}

void AddPie(QChart& chart, const ChartData& data, const ChartLook& look) {
  auto* pie = new QPieSeries;
  const ChartSeries& series = data.series.front();
  double total = 0;
  for (const double y : series.y)
    if (std::isfinite(y) && y > 0) total += y;
  for (std::size_t i = 0; i < series.y.size() && i < data.labels.size(); ++i) {
    const double y = series.y[i];
    if (!std::isfinite(y) || y <= 0) continue;  // a slice needs a share
    const QString label = Shown(data.labels[i]);
    QPieSlice* slice = pie->append(label, y);
    const double share = y / total;
    slice->setLabel(
        QStringLiteral("%1  %2 (%3%)").arg(label, NumberText(y), ChartLocale().toString(share * 100, 'f', 1)));
    slice->setLabelFont(look.font);
    // Labels of thin slices would only cover each other; the legend names every slice.
    slice->setLabelVisible(share >= 0.02);
  }
  chart.addSeries(pie);
  chart.legend()->setAlignment(Qt::AlignRight);
  // The legend shows the slice's name alone.
  const QList<QLegendMarker*> markers = chart.legend()->markers(pie);
  for (qsizetype i = 0; i < markers.size() && i < pie->slices().size(); ++i)
    markers[i]->setLabel(pie->slices()[i]->label().section(QStringLiteral("  "), 0, 0));
}

// A round marker of `size` pixels in `color`.
QImage MarkerImage(const QColor& color, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(QRectF(0, 0, size, size));
  return image;
}

void AddPoints(QChart& chart, const ChartData& data, const std::vector<std::vector<ChartPoint>>& points,
               const ChartLook& look) {
  const qint64 shift = data.axis == ChartAxis::Time ? LocalShift(points) : 0;
  QAbstractAxis* x = XAxis(data, points, look, shift);
  x->setTitleText(Shown(data.xName));
  Range range;
  for (const auto& series : points)
    for (const ChartPoint& p : series) range.Add(p.y);
  if (data.kind == ChartKind::Area) range.Add(0);  // an area is filled down to zero
  QValueAxis* y = ValueAxis(range.low, range.high, look);
  if (data.series.size() == 1) y->setTitleText(Shown(data.series.front().name));
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  for (std::size_t i = 0; i < data.series.size() && i < points.size(); ++i) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points[i].size()));
    for (const ChartPoint& p : points[i]) list.append(QPointF(p.x - static_cast<double>(shift), p.y));
    QXYSeries* xy = nullptr;
    QAbstractSeries* added = nullptr;
    if (data.kind == ChartKind::Scatter) {
      auto* scatter = new QScatterSeries;
      scatter->setMarkerSize(7);
      scatter->setBorderColor(Qt::transparent);
      // Painted as one picture per point rather than an item per point: a cloud of many
      // thousands stays quick to draw.
      scatter->setLightMarker(MarkerImage(scatter->color(), 7));
      xy = scatter;
      added = scatter;
    } else if (data.kind == ChartKind::Area) {
      auto* upper = new QLineSeries;
      auto* area = new QAreaSeries(upper);
      upper->setParent(area);  // the area does not own its line
      xy = upper;
      added = area;
    } else {
      xy = new QLineSeries;
      added = xy;
    }
    xy->replace(list);
    added->setName(Shown(data.series[i].name));
    chart.addSeries(added);
    added->attachAxis(x);
    added->attachAxis(y);
  }
}

}  // namespace

std::vector<std::vector<ChartPoint>> PointsOfAllSeries(const ChartData& data, std::size_t target) {
  std::vector<std::vector<ChartPoint>> points;
  points.reserve(data.series.size());
  // A filled area paints in time that grows with its turns; a scatter makes an object for each of
  // its points, and a cell of 8 pixels holds a 7-pixel marker.
  std::size_t perSeries = target;
  if (data.kind == ChartKind::Area) perSeries = target / 4;
  if (data.kind == ChartKind::Scatter) perSeries = std::clamp<std::size_t>(target / 8, 2, kMaxScatterCells);
  for (std::size_t i = 0; i < data.series.size(); ++i) points.push_back(PointsToDraw(data, i, perSeries));
  return points;
}

std::unique_ptr<QChart> MakeChart(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points,
                                  const ChartLook& look) {
  auto chart = std::make_unique<QChart>();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setLocalizeNumbers(true);
  chart->setLocale(ChartLocale());
  chart->setBackgroundRoundness(0);
  chart->setTitle(look.title.toHtmlEscaped());
  chart->setTitleFont(TitleFont(look.font));
  chart->legend()->setFont(look.font);
  chart->legend()->setAlignment(Qt::AlignBottom);
  if (data.series.empty()) return chart;
  switch (data.kind) {
    case ChartKind::Bar:
    case ChartKind::HBar:
      AddBars(*chart, data, look);
      break;
    case ChartKind::Pie:
      AddPie(*chart, data, look);
      break;
    case ChartKind::Line:
    case ChartKind::Area:
    case ChartKind::Scatter:
      AddPoints(*chart, data, points, look);
      break;
  }
  // One series needs no legend: the value axis carries its name.
  chart->legend()->setVisible(data.kind == ChartKind::Pie || data.series.size() > 1);
  return chart;
}

}  // namespace vintrel
