// SPDX-License-Identifier: GPL-3.0-or-later
// The labels of chart axes as laid out for the chart's size: whole, apart, and shown by Qt Charts
// as laid out.
#include "chart_drawing/axis_labels.h"

#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QCategoryAxis>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocumentFragment>
#include <string>
#include <vector>

#include "chart_drawing/chart_image.h"
#include "chart_drawing/chart_picture.h"
#include "tests/chart/result_rows.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ResultRows;

// The chart pane's size in a window of 1024×768, and the picture batch draws.
const QSize kPane(487, 354);
const QSize kPicture(1280, 800);

// The size is in pixels, so label widths do not follow the screen's resolution. The charts and the
// width check of cut names share this font; measuring with another one would make that limit
// meaningless.
QFont LabelFont() {
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(13);
  return font;
}

// Takes 0 to 99 and always gives two digits, as 7 gives "０７"; a larger number would index past the
// table. The digits are strings because each takes several bytes in UTF-8.
std::string FullWidthDigits(int n) {
  static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  return std::string(kDigits[n / 10]) + kDigits[n % 10];
}

// 12 companies of 10 full-width characters with large amounts, and 12 months.
ResultStore Companies() {
  std::vector<std::vector<test::Cell>> rows;
  // The numbered ending makes each name distinct while all keep the same length. The amounts run
  // from 270000 to 3240000.
  for (int i = 1; i <= 12; ++i)
    rows.push_back(
        {(i % 2 ? "有限会社東京販売" : "株式会社大阪商事") + FullWidthDigits(i), std::to_string(i * 270000)});
  return ResultRows({{"取引先", -1, ValueKind::Text}, {"売上", -1, ValueKind::Integer}}, rows);
}

// Twelve first days of months in date order, from 2024-04-01 to 2025-03-01. For i = 8 the month is
// 11 % 12 + 1 = 12, for i = 9 it is 12 % 12 + 1 = 1, and months below 4 take the later year.
ResultStore Months() {
  std::vector<std::vector<test::Cell>> rows;
  for (int i = 0; i < 12; ++i) {
    const int month = (3 + i) % 12 + 1;
    const std::string year = month >= 4 ? "2024" : "2025";
    rows.push_back({year + (month < 10 ? "-0" : "-") + std::to_string(month) + "-01", std::to_string(1000 + i * 37)});
  }
  return ResultRows({{"月", -1, ValueKind::Date}, {"件数", -1, ValueKind::Integer}}, rows);
}

// Uses EXPECT because ASSERT can only return from a function without a result. After a failure it
// therefore still goes on to make a chart, and the text in the message tells which definition was
// at fault. The caller owns the chart.
std::unique_ptr<QChart> Chart(const ResultStore& store, const std::string& text) {
  ChartDefinition definition;
  EXPECT_TRUE(ParseChartDefinitionUtf8(text, definition)) << text;
  ChartData data;
  EXPECT_TRUE(BuildChartData(store, definition, data)) << text;
  return MakeChart(data, PointsOfAllSeries(data, 1000), ChartLook{LabelFont(), QStringLiteral("売上")});
}

// The texts Qt Charts shows in `chart` now, plain.
QStringList VisibleTexts(const QChart& chart) {
  QStringList texts;
  // Walks the item tree with its own stack, as the texts may sit at any depth below the chart. The
  // order found is not the reading order, so callers should only ask whether a text is present.
  std::vector<const QGraphicsItem*> items{&chart};
  while (!items.empty()) {
    const QGraphicsItem* item = items.back();
    items.pop_back();
    for (const QGraphicsItem* child : item->childItems()) items.push_back(child);
    // In Qt an item under a hidden parent is not visible either, so this check also covers labels
    // hidden through their group.
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item); text && text->isVisible())
      texts << text->toPlainText();
  }
  return texts;
}

// The layout's labels do not cover each other; Qt Charts shows each of them whole.
void ExpectReadable(const QChart& chart, const QAbstractAxis* axis, const QStringList& whole) {
  const AxisLabelLayout* layout = FittedLabels(chart, axis);
  // Leaves only this helper when it fails; the calling test goes on with its next axis.
  ASSERT_NE(layout, nullptr);
  EXPECT_FALSE(layout->shortened);
  EXPECT_FALSE(axis->labelsTruncated());
  const QStringList shown = VisibleTexts(chart);
  std::vector<QPolygonF> boxes;
  for (qsizetype i = 0; i < layout->texts.size(); ++i) {
    const QString& text = layout->texts[i];
    // An empty text marks a label that was thinned out; its box must not take part in the overlap
    // check.
    if (text.isEmpty()) continue;
    EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
    // An empty list means the caller does not know the texts, as for amounts and dates. Otherwise
    // the names must match the layout index by index.
    if (!whole.isEmpty()) {
      EXPECT_EQ(text, whole[i]);
    }
    EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " is not shown in " << shown.join("|").toStdString();
    boxes.push_back(layout->boxes[static_cast<std::size_t>(i)]);
  }
  if (!whole.isEmpty()) {
    EXPECT_FALSE(layout->texts.front().isEmpty());
    EXPECT_FALSE(layout->texts.back().isEmpty());
  }
  // With fewer than two boxes the loops below would compare nothing and pass.
  EXPECT_GE(boxes.size(), 2u);
  // Compares each pair by polygon: the upright bounding rectangles of slanted labels can overlap
  // although the labels themselves are apart.
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(boxes[a].intersects(boxes[b])) << "labels " << a << " and " << b << " overlap";
}

// Column 0 holds the categories in Companies. Without a sum each record has its own place, so
// record order is also label order. The length is passed along because a string_view need not end
// in a zero byte.
QStringList Names(const ResultStore& store) {
  QStringList names;
  for (std::size_t r = 0; r < store.RecordCount(); ++r) {
    const std::string_view name = store.Value(r, 0);
    names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  }
  return names;
}

TEST(AxisLabels, LongCategoriesAndMonthsStayWholeAndApartInThePaneAndThePicture) {
  const ResultStore companies = Companies();
  const ResultStore months = Months();
  test::TempDir dir;
  struct Case {
    const ResultStore* store;
    const char* definition;
    bool categories;  // the X axis shows the companies
  };
  for (const QSize size : {kPane, kPicture})
    for (const Case& c : {Case{&companies, "bar:取引先:売上", true}, Case{&companies, "hbar:取引先:売上", true},
                          Case{&companies, "line:取引先:売上", true}, Case{&months, "line:月:件数", false}}) {
      SCOPED_TRACE(std::string(c.definition) + " at " + std::to_string(size.width()));
      const std::unique_ptr<QChart> chart = Chart(*c.store, c.definition);
      // The size reaches the chart only through this call, so it must come before the label
      // checks. The picture itself is not examined, and each round writes to the same path.
      ASSERT_TRUE(SaveChartImage(*chart, size, ChartImageFormat::Png, (dir / "chart.png").string()));
      for (const QAbstractAxis* axis : chart->axes()) {
        SCOPED_TRACE(axis->titleText().toStdString());
        // Only the axis of company names has known texts; the other axis of the same chart gets an
        // empty list and is checked for fit alone.
        const bool categoryAxis = c.categories && axis->titleText() == QStringLiteral("取引先");
        ExpectReadable(*chart, axis, categoryAxis ? Names(*c.store) : QStringList());
      }
    }
}

// The layout alone, in the ways it can go: level, every k-th (the first and the last always),
// whole names before cut ones, and names no way keeps whole in the depth allowed cut in the middle.
TEST(AxisLabels, ManyOrLongLabelsAreThinnedOrCutInTheMiddle) {
  // The number at the end keeps names with the same stem apart, even after their middle is cut.
  const auto labels = [](int count, const QString& stem) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << stem + QString::number(i);
    return list;
  };
  // Puts each label at the centre of its equal share of the axis: 4 labels over 600 stand at 75,
  // 225, 375 and 525.
  const auto evenly = [](std::size_t count, double length) {
    std::vector<double> places;
    for (std::size_t i = 0; i < count; ++i)
      places.push_back((static_cast<double>(i) + 0.5) * length / static_cast<double>(count));
    return places;
  };
  struct Case {
    const char* what;
    QStringList labels;
    double length;
    bool horizontal;
    int angle;
    bool thinned;
    bool shortened;
  };
  const QString longName = QStringLiteral("株式会社とても長い名前の取引先の東京本社営業第一部");
  // The same five long names go different ways by length alone: over 700 some are left out and the
  // rest stay level and whole, while over 300 they are turned upright and cut, with none left out.
  const std::vector<Case> cases{
      {"few short", labels(4, QStringLiteral("営業")), 600, true, 0, false, false},
      {"a thousand", labels(1000, QStringLiteral("株式会社取引先")), 1100, true, 90, true, false},
      {"a thousand beside", labels(1000, QStringLiteral("株式会社取引先")), 700, false, 0, true, false},
      {"long, whole every k-th", labels(5, longName), 700, true, 0, true, false},
      {"long beyond the depth", labels(5, longName), 300, true, 90, false, true},
      {"long beyond the depth beside", labels(5, longName), 400, false, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> places = evenly(static_cast<std::size_t>(c.labels.size()), c.length);
    // The 150 is the depth allowed for the labels. The width check of cut names below uses the
    // same number, so the two must change together.
    const AxisLabelLayout layout = LayOutCategoryLabels(c.labels, places, LabelFont(), c.horizontal, 150);
    EXPECT_EQ(layout.angle, c.angle);
    EXPECT_EQ(layout.step > 1, c.thinned);
    EXPECT_EQ(layout.shortened, c.shortened);
    ASSERT_EQ(layout.texts.size(), c.labels.size());
    EXPECT_FALSE(layout.texts.front().isEmpty());
    EXPECT_FALSE(layout.texts.back().isEmpty());
    std::vector<QPolygonF> boxes;
    for (qsizetype i = 0; i < layout.texts.size(); ++i) {
      const QString& text = layout.texts[i];
      if (text.isEmpty()) continue;
      boxes.push_back(layout.boxes[static_cast<std::size_t>(i)]);
      // Shortening is a property of the whole layout here: when it is expected, each label shown
      // must be cut, and otherwise each must equal its input.
      if (!c.shortened) {
        EXPECT_EQ(text, c.labels[i]);
        continue;
      }
      // Both ends kept: "株式会…第一部0".
      EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
      EXPECT_TRUE(text.startsWith(QStringLiteral("株式"))) << text.toStdString();
      EXPECT_TRUE(text.endsWith(QString::number(i))) << text.toStdString();
      EXPECT_LE(QFontMetricsF(LabelFont()).horizontalAdvance(text), 150);
    }
    // The places ascend along the axis, so comparing neighbours is enough, even for the cases with
    // a thousand labels.
    for (std::size_t a = 1; a < boxes.size(); ++a) EXPECT_FALSE(boxes[a - 1].intersects(boxes[a])) << a;
  }
}

// Nine slices: the six largest carry their name and share, wherever they stand; the legend names
// all nine.
TEST(PieLabels, TheSixLargestSlicesAreLabelled) {
  // The values add up to 1000, so a share is the value divided by ten: 192 gives 19.2%. 四国 with 60
  // is the sixth largest and 東北 with 40 just misses a label.
  const std::vector<std::pair<std::string, int>> slices{{"北海道", 5}, {"東北", 40},  {"関東", 300},
                                                        {"中部", 120}, {"近畿", 200}, {"中国", 3},
                                                        {"四国", 60},  {"九州", 80},  {"沖縄", 192}};
  std::vector<std::vector<test::Cell>> rows;
  for (const auto& [name, value] : slices) rows.push_back({name, std::to_string(value)});
  const ResultStore store = ResultRows({{"地方", -1, ValueKind::Text}, {"店舗", -1, ValueKind::Integer}}, rows);
  const std::unique_ptr<QChart> chart = Chart(store, "pie:地方:店舗");
  ASSERT_EQ(chart->series().size(), 1);
  // The cast is unchecked and relies on the "pie" kind in the definition; the assertion above only
  // ensures that there is a series to take.
  const auto* pie = static_cast<const QPieSeries*>(chart->series().front());
  QStringList labelled;
  for (const QPieSlice* slice : pie->slices())
    if (slice->isLabelVisible()) labelled << slice->label();
  // The labels come in slice order, not by size, so 中部 with 12.0% stands before 近畿 with 20.0%.
  EXPECT_EQ(labelled, (QStringList{"関東 30.0%", "中部 12.0%", "近畿 20.0%", "四国 6.0%", "九州 8.0%", "沖縄 19.2%"}));
  QStringList legend;
  for (const QLegendMarker* marker : chart->legend()->markers()) legend << marker->label();
  EXPECT_EQ(legend.size(), 9);
  // 北海道 and 中国 are the two smallest slices and have no label of their own. The match is exact, so
  // their legend entries must be the bare names without a share.
  EXPECT_TRUE(legend.contains(QStringLiteral("北海道")));
  EXPECT_TRUE(legend.contains(QStringLiteral("中国")));
}

}  // namespace
}  // namespace vintrel
