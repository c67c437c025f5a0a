// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "chart_drawing/chart_image.h"
#include "chart_drawing/chart_picture.h"
#include "tests/chart/result_rows.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::ResultRows;

// Follows a result store to a drawn chart: a definition text is parsed, chart data is built from
// it, the points are thinned, and the chart is saved as PNG or SVG. Three of the tests share one
// small payroll store, and the outcome is judged from the saved pixels or text, the number of
// points, or the returned status. Charts need a running QApplication, so main creates it before
// the tests start.
ResultStore Payroll() {
  return ResultRows({{"部署", -1, ValueKind::Text}, {"月給", -1, ValueKind::Integer}, {"入社日", -1, ValueKind::Date}},
                    {{"営業", "1200000", "2024-03-01"},
                     {"総務", "850000", "2024-01-15"},
                     {"営業", "300000", "2024-02-01"},
                     {"開発", "2400000", "2023-12-31"}});
}

// ASSERT macros cannot be used in a function that returns a value, so a failed parse or build is
// only recorded, with its definition, and the caller goes on.
ChartData Data(const ResultStore& store, const std::string& definitionText) {
  ChartDefinition definition;
  EXPECT_TRUE(ParseChartDefinitionUtf8(definitionText, definition)) << definitionText;
  ChartData data;
  EXPECT_TRUE(BuildChartData(store, definition, data)) << definitionText;
  return data;
}

std::unique_ptr<QChart> Chart(const ChartData& data) {
  return MakeChart(data, PointsOfAllSeries(data, 1000), ChartLook{QFont(QStringLiteral("IPAPGothic"), 10), "月給"});
}

// Every kind draws into an image of the size asked for, with more than its background in it.
TEST(ChartImage, EveryKindDrawsAPngOfTheSizeAsked) {
  const ResultStore store = Payroll();
  test::TempDir dir;
  for (const char* text : {"bar+sum:部署:月給", "hbar:部署:月給", "line:入社日:月給", "area:入社日:月給",
                           "pie+sum:部署:月給", "scatter:入社日:月給"}) {
    SCOPED_TRACE(text);
    const std::unique_ptr<QChart> chart = Chart(Data(store, text));
    const std::string path = (dir / "chart.png").string();
    ASSERT_TRUE(SaveChartImage(*chart, QSize(480, 300), ChartImageFormat::Png, path));
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(480, 300));
    // Counts the pixels that are not pure white. The bound is 2% of the image, 2,880 of 144,000,
    // so a blank picture of the right size fails.
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 480 * 300 / 50);
  }
}

// The SVG holds its texts: Japanese names, amounts in 万 named in the axis's title, shares,
// dates as month and day.
TEST(ChartImage, SvgShowsJapaneseNamesGroupedNumbersAndDates) {
  const ResultStore store = Payroll();
  test::TempDir dir;
  struct Case {
    const char* definition;
    std::vector<std::string> texts;
  };
  // Shares come from the sums: 営業 has 1,200,000 + 300,000 = 1,500,000 of 4,750,000, or 31.6%. In 万
  // the bars reach 150, 85 and 240, hence labels at 100 and 200. The angle brackets tie a match to
  // a whole text element, so digits within coordinates do not count.
  const std::vector<Case> cases{
      {"bar+sum:部署:月給", {"営業", "総務", "開発", "月給（単位：万）", ">100<", ">200<"}},
      {"pie+sum:部署:月給", {"営業 31.6%", "総務 17.9%", "開発 50.5%"}},
      {"line:入社日:月給", {">1/1<", ">2/1<", ">3/1<", "入社日", "月給（単位：万）"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    const std::unique_ptr<QChart> chart = Chart(Data(store, c.definition));
    ASSERT_TRUE(SaveChartImage(*chart, QSize(800, 500), ChartImageFormat::Svg, (dir / "chart.svg").string()));
    const std::string svg = test::ReadAll(dir / "chart.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    for (const std::string& text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
}

// What Qt Charts is given of a long series: a line reduced to the target, an area to a quarter
// of it, a scatter to a grid of at most kMaxScatterCells a side.
TEST(ChartPicture, LongSeriesAreCutToWhatTheChartDrawsQuickly) {
  std::vector<std::vector<test::Cell>> rows;
  // 7919 and 1000 have no common factor, so y takes each value from 0 to 999 once in every 1,000
  // rows.
  for (int i = 0; i < 40000; ++i) rows.push_back({std::to_string(i), std::to_string((i * 7919) % 1000)});
  const ResultStore store = ResultRows({{"x", -1, ValueKind::Integer}, {"y", -1, ValueKind::Integer}}, rows);
  struct Case {
    const char* definition;
    std::size_t most;
  };
  for (const Case c :
       {Case{"line:x:y", 2560}, Case{"area:x:y", 640}, Case{"scatter:x:y", kMaxScatterCells * kMaxScatterCells}}) {
    SCOPED_TRACE(c.definition);
    const std::vector<std::vector<ChartPoint>> points = PointsOfAllSeries(Data(store, c.definition), 2560);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_LE(points[0].size(), c.most);
    // The lower bound catches thinning that goes too far: the line must keep more than 640 points.
    EXPECT_GT(points[0].size(), c.most / 4);
  }
}

TEST(ChartImage, AFailedSaveSaysWhy) {
  const std::unique_ptr<QChart> chart = Chart(Data(Payroll(), "bar:部署:月給"));
  test::TempDir dir;
  const Status saved =
      SaveChartImage(*chart, QSize(200, 100), ChartImageFormat::Png, (dir / "無い/chart.png").string());
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.message().empty());
}

}  // namespace
}  // namespace vintrel

int main(int argc, char** argv) {
  // QApplication removes the arguments Qt knows from argc and argv, so GoogleTest parses what is
  // left.
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
