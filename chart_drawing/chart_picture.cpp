// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_drawing/chart_picture.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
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
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "chart/axis_ticks.h"

namespace vintrel {
namespace {

// Japanese conventions for every number the chart shows: "1,234,567".
QLocale ChartLocale() { return QLocale(QLocale::Japanese, QLocale::Japan); }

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
  // The labels are laid out here to fit (FitChartLabels); Qt Charts would cut them to "…" by a
  // share of the axis of its own.
  axis.setTruncateLabels(false);
}

QString Qs(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// What each axis of a chart needs to lay its labels out again at another size.
class AxisFitting : public QObject {
 public:
  enum class What {
    Slots,   // the categories of bars: one label in the middle of each bar's share, -0.5 … n-0.5
    Points,  // a category axis of a line: labels on the points' places 0 … n-1
    Values,  // numbers
    Times,   // dates and times, wall-clock milliseconds
  };
  struct Axis {
    QAbstractAxis* axis = nullptr;
    What what = What::Values;
    bool horizontal = true;
    QStringList labels;  // Slots, Points: the whole texts, plain
    double low = 0;      // Values, Times: the range of the data
    double high = 0;
    bool monthStarts = false;  // Times
    QString title;             // the axis's title without its unit, HTML
    AxisLabelLayout shown;
  };

  static inline const QString kName = QStringLiteral("AxisFitting");

  explicit AxisFitting(QObject* parent, const QFont& font) : QObject(parent), font_(font) { setObjectName(kName); }

  static AxisFitting* Of(const QChart& chart) {
    return static_cast<AxisFitting*>(chart.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }

  void Add(Axis axis) { axes_.push_back(std::move(axis)); }
  const Axis* Find(const QAbstractAxis* axis) const {
    for (const Axis& a : axes_)
      if (a.axis == axis) return &a;
    return nullptr;
  }
  // The whole text of a category, for its point's tool tip.
  QString LabelAt(int index) const {
    for (const Axis& a : axes_)
      if ((a.what == What::Slots || a.what == What::Points) && index >= 0 && index < a.labels.size())
        return a.labels[index];
    return {};
  }

  void Fit(QChart& chart) {
    // Twice: the labels of one axis change the room the plot leaves the other.
    for (int pass = 0; pass < 2; ++pass) {
      if (chart.layout()) chart.layout()->activate();
      QRectF plot = chart.plotArea();
      if (plot.width() < 1 || plot.height() < 1) plot = QRectF(0, 0, 400, 250);
      for (Axis& axis : axes_)
        Fit(axis, axis.horizontal ? plot.width() : plot.height(),
            kMaxLabelShare * (axis.horizontal ? chart.size().height() : chart.size().width()));
    }
    if (chart.layout()) chart.layout()->activate();
    fitted_ = chart.size();
  }
  QSizeF Fitted() const { return fitted_; }

 private:
  // The share of the chart's height (or width, beside a vertical axis) its category labels may take.
  static constexpr double kMaxLabelShare = 0.35;

  void Fit(Axis& axis, double length, double depth) {
    if (axis.what == What::Slots || axis.what == What::Points) {
      const auto count = static_cast<std::size_t>(axis.labels.size());
      std::vector<double> places(count);
      for (std::size_t i = 0; i < count; ++i)
        places[i] = axis.what == What::Slots ? (static_cast<double>(i) + 0.5) * length / static_cast<double>(count)
                    : count > 1              ? static_cast<double>(i) * length / static_cast<double>(count - 1)
                                             : length / 2;
      axis.shown = LayOutCategoryLabels(axis.labels, places, font_, axis.horizontal, depth);
      axis.axis->setLabelsAngle(-axis.shown.angle);
      std::vector<std::pair<QString, double>> marks;
      for (qsizetype i = 0; i < axis.shown.texts.size(); ++i)
        if (!axis.shown.texts[i].isEmpty()) marks.emplace_back(axis.shown.texts[i], static_cast<double>(i));
      const auto last = static_cast<double>(count) - 1;
      if (axis.what == What::Slots)
        SetMarks(static_cast<QCategoryAxis&>(*axis.axis), marks, -0.5, last + 0.5);
      else
        SetMarks(static_cast<QCategoryAxis&>(*axis.axis), marks, 0, count > 1 ? last : 1);
      return;
    }
    const QFontMetricsF metrics(font_);
    const double textHeight = metrics.height() + 2 * kAxisTextMargin;
    const TextExtent extent = [&](std::string_view text) {
      return axis.horizontal ? metrics.horizontalAdvance(Qs(text)) + 2 * kAxisTextMargin : textHeight;
    };
    const AxisTicks ticks = axis.what == What::Values
                                ? ValueTicks(axis.low, axis.high, length, extent)
                                : TimeTicks(axis.low, axis.high, axis.monthStarts, length, extent);
    std::vector<std::pair<QString, double>> marks;
    std::vector<double> places;
    std::vector<double> widths;
    axis.shown = AxisLabelLayout{};
    for (const AxisTick& tick : ticks.ticks) {
      const QString text = Qs(tick.text);
      marks.emplace_back(text, tick.value);
      axis.shown.texts << text;
      places.push_back((tick.value - ticks.low) / (ticks.high - ticks.low) * length);
      widths.push_back(metrics.horizontalAdvance(text) + 2 * kAxisTextMargin);
    }
    axis.shown.boxes = LevelLabelBoxes(places, widths, textHeight, axis.horizontal);
    SetMarks(static_cast<QCategoryAxis&>(*axis.axis), marks, ticks.low, ticks.high);
    QString title = axis.title;
    if (!ticks.unit.empty()) title += QStringLiteral("（単位：%1）").arg(Qs(ticks.unit));
    axis.axis->setTitleText(title);
  }

  // Labels `marks` on the places they name, over [low, high].
  static void SetMarks(QCategoryAxis& axis, const std::vector<std::pair<QString, double>>& marks, double low,
                       double high) {
    // A category axis refuses a repeated text: a repeat gets invisible zero-width spaces.
    QStringList texts;
    QSet<QString> taken;
    for (const auto& mark : marks) {
      QString shown = mark.first.toHtmlEscaped();
      while (shown.isEmpty() || taken.contains(shown)) shown += QChar(0x200B);
      taken.insert(shown);
      texts << shown;
    }
    const QStringList now = axis.categoriesLabels();
    bool same = now == texts && axis.min() == low && axis.max() == high;
    for (std::size_t i = 0; same && i < marks.size(); ++i)
      same = axis.endValue(texts[static_cast<qsizetype>(i)]) == marks[i].second;
    if (same) return;
    for (const QString& label : now) axis.remove(label);
    axis.setRange(low, high);
    axis.setStartValue(low);
    for (std::size_t i = 0; i < marks.size(); ++i) axis.append(texts[static_cast<qsizetype>(i)], marks[i].second);
  }

  QFont font_;
  std::vector<Axis> axes_;
  QSizeF fitted_;
};

// A category axis of a line, area or scatter chart, or the value axis of any: labels placed on
// values (FitChartLabels sets them).
QCategoryAxis* MarkedAxis(const ChartLook& look) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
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

QStringList PlainLabels(const std::vector<std::string>& labels) {
  QStringList out;
  for (const std::string& label : labels) out << Qs(label);
  return out;
}

// The X axis of a line, area or scatter chart.
QAbstractAxis* XAxis(const ChartData& data, const std::vector<std::vector<ChartPoint>>& points, const ChartLook& look,
                     AxisFitting& fitting) {
  Range range;
  std::vector<double> xs;
  for (const auto& series : points)
    for (const ChartPoint& p : series) {
      range.Add(p.x);
      if (data.axis == ChartAxis::Time && xs.size() < 100000) xs.push_back(p.x);
    }
  QCategoryAxis* axis = MarkedAxis(look);
  AxisFitting::Axis fitted;
  fitted.axis = axis;
  fitted.title = Shown(data.xName);
  axis->setTitleText(fitted.title);
  switch (data.axis) {
    case ChartAxis::Time:
      fitted.what = AxisFitting::What::Times;
      fitted.low = range.low;
      fitted.high = range.high;
      fitted.monthStarts = data.xKind != ValueKind::Time && AllMonthStarts(xs);
      break;
    case ChartAxis::Number:
      fitted.what = AxisFitting::What::Values;
      fitted.low = range.low;
      fitted.high = range.high;
      break;
    case ChartAxis::Category:
      fitted.what = AxisFitting::What::Points;
      fitted.labels = PlainLabels(data.labels);
      break;
  }
  fitting.Add(std::move(fitted));
  return axis;
}

QCategoryAxis* YAxis(const ChartData& data, Range range, bool horizontal, const ChartLook& look, AxisFitting& fitting) {
  QCategoryAxis* axis = MarkedAxis(look);
  AxisFitting::Axis fitted;
  fitted.axis = axis;
  fitted.what = AxisFitting::What::Values;
  fitted.horizontal = horizontal;
  fitted.low = range.low;
  fitted.high = range.high;
  if (data.series.size() == 1) fitted.title = Shown(data.series.front().name);
  axis->setTitleText(fitted.title);
  fitting.Add(std::move(fitted));
  return axis;
}

void AddBars(QChart& chart, const ChartData& data, const ChartLook& look, AxisFitting& fitting) {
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
  // Bars stand on 0 … n-1; their labels are placed where they fit (a bar category axis would
  // hide the first and last labels once they are turned).
  QCategoryAxis* categories = MarkedAxis(look);
  categories->setGridLineVisible(false);
  categories->setTitleText(Shown(data.xName));
  AxisFitting::Axis fitted;
  fitted.axis = categories;
  fitted.what = AxisFitting::What::Slots;
  fitted.horizontal = !horizontal;
  fitted.labels = PlainLabels(data.labels);
  fitting.Add(std::move(fitted));
  QCategoryAxis* values = YAxis(data, range, horizontal, look, fitting);
  chart.addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart.addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  bars->attachAxis(categories);
  bars->attachAxis(values);
  QObject::connect(bars, &QAbstractBarSeries::hovered, &fitting, [&fitting](bool status, int index) {
    if (status)
      QToolTip::showText(QCursor::pos(), fitting.LabelAt(index));
    else
      QToolTip::hideText();
  });
}

void AddPie(QChart& chart, const ChartData& data, const ChartLook& look) {
  auto* pie = new QPieSeries;
  const ChartSeries& series = data.series.front();
  double total = 0;
  std::vector<double> shares;
  for (const double y : series.y)
    if (std::isfinite(y) && y > 0) total += y;
  for (std::size_t i = 0; i < series.y.size() && i < data.labels.size(); ++i) {
    const double y = series.y[i];
    if (!std::isfinite(y) || y <= 0) continue;  // a slice needs a share
    const QString name = Shown(data.labels[i]);
    QPieSlice* slice = pie->append(name, y);
    slice->setLabelFont(look.font);
    slice->setLabel(QStringLiteral("%1 %2%").arg(name, ChartLocale().toString(y / total * 100, 'f', 1)));
    shares.push_back(y);
  }
  // More labels would only cover each other; the legend names every slice.
  std::vector<double> largest = shares;
  std::sort(largest.begin(), largest.end(), std::greater<>());
  const double least = largest.size() > kLabelledSlices ? largest[kLabelledSlices - 1] : 0;
  std::size_t labelled = 0;
  for (qsizetype i = 0; i < pie->slices().size(); ++i) {
    const bool shown = shares[static_cast<std::size_t>(i)] >= least && labelled < kLabelledSlices;
    labelled += shown;
    pie->slices()[i]->setLabelVisible(shown);
  }
  chart.addSeries(pie);
  chart.legend()->setAlignment(Qt::AlignRight);
  // The legend shows the slice's name alone.
  const QList<QLegendMarker*> markers = chart.legend()->markers(pie);
  for (qsizetype i = 0; i < markers.size() && i < pie->slices().size(); ++i)
    markers[i]->setLabel(pie->slices()[i]->label().section(QChar(' '), 0, -2));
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
               const ChartLook& look, AxisFitting& fitting) {
  QAbstractAxis* x = XAxis(data, points, look, fitting);
  Range range;
  for (const auto& series : points)
    for (const ChartPoint& p : series) range.Add(p.y);
  if (data.kind == ChartKind::Area) range.Add(0);  // an area is filled down to zero
  QCategoryAxis* y = YAxis(data, range, false, look, fitting);
  chart.addAxis(x, Qt::AlignBottom);
  chart.addAxis(y, Qt::AlignLeft);
  const auto tip = [&fitting, categories = data.axis == ChartAxis::Category](const QPointF& point, bool state) {
    if (!categories) return;
    if (state)
      QToolTip::showText(QCursor::pos(), fitting.LabelAt(static_cast<int>(std::lround(point.x()))));
    else
      QToolTip::hideText();
  };
  for (std::size_t i = 0; i < data.series.size() && i < points.size(); ++i) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points[i].size()));
    for (const ChartPoint& p : points[i]) list.append(QPointF(p.x, p.y));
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
      QObject::connect(area, &QAreaSeries::hovered, &fitting, tip);
      xy = upper;
      added = area;
    } else {
      xy = new QLineSeries;
      added = xy;
    }
    if (added == xy) QObject::connect(xy, &QXYSeries::hovered, &fitting, tip);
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
  auto* fitting = new AxisFitting(chart.get(), look.font);
  switch (data.kind) {
    case ChartKind::Bar:
    case ChartKind::HBar:
      AddBars(*chart, data, look, *fitting);
      break;
    case ChartKind::Pie:
      AddPie(*chart, data, look);
      break;
    case ChartKind::Line:
    case ChartKind::Area:
    case ChartKind::Scatter:
      AddPoints(*chart, data, points, look, *fitting);
      break;
  }
  // One series needs no legend: the value axis carries its name.
  chart->legend()->setVisible(data.kind == ChartKind::Pie || data.series.size() > 1);
  // A chart shown in a view is laid out again once its size settles after each change.
  QChart* shown = chart.get();
  QObject::connect(chart.get(), &QGraphicsWidget::geometryChanged, fitting, [shown, fitting] {
    if (shown->size() != fitting->Fitted())
      QTimer::singleShot(0, fitting, [shown, fitting] {
        if (shown->size() != fitting->Fitted()) fitting->Fit(*shown);
      });
  });
  fitting->Fit(*chart);
  return chart;
}

void FitChartLabels(QChart& chart) {
  if (AxisFitting* fitting = AxisFitting::Of(chart)) fitting->Fit(chart);
}

const AxisLabelLayout* FittedLabels(const QChart& chart, const QAbstractAxis* axis) {
  const AxisFitting* fitting = AxisFitting::Of(chart);
  const AxisFitting::Axis* found = fitting ? fitting->Find(axis) : nullptr;
  return found ? &found->shown : nullptr;
}

}  // namespace vintrel
