// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_series.h"
#include "tests/chart/result_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace vintrel {
namespace {

using test::Cell;
using test::ResultRows;

// Staff by department, in fetch order; the grid shows records 5, 0, 1, 2, 3 (4 filtered out).
ResultStore Staff() {
  ResultStore store = ResultRows({{"部署", -1, ValueKind::Text},
                                  {"月給", -1, ValueKind::Integer},
                                  {"賞与", -1, ValueKind::Decimal},
                                  {"入社日", -1, ValueKind::Date},
                                  {"氏名", -1, ValueKind::Text}},
                                 {{"営業", "300", "10.5", "2024-03-01", "山田"},
                                  {"総務", "250", std::nullopt, "2024-01-15", "佐藤"},
                                  {"営業", "200", "5", "2024-03-01", "鈴木"},
                                  {std::nullopt, "100", "1", "2023-12-31", "高橋"},
                                  {"開発", "999", "9", "2024-02-01", "伊藤"},
                                  {"開発", "400", "2.25", std::nullopt, "渡辺"}});
  store.ShowRecords({5, 0, 1, 2, 3});
  return store;
}

constexpr double kDay = 86400000.0;
// Days since 1970-01-01 of the days above.
constexpr double k20231231 = 19722 * kDay, k20240115 = 19737 * kDay, k20240301 = 19783 * kDay;

struct Expected {
  ChartAxis axis;
  std::vector<std::string> labels;
  std::vector<double> x;
  std::vector<std::vector<double>> y;  // NaN written as NAN
  std::size_t skipped = 0;
};

void ExpectSameValues(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << i;
    else
      EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
  }
}

TEST(BuildChartData, PointsOfTheShownRecords) {
  struct Case {
    ChartDefinition definition;
    Expected expected;
  };
  const Case cases[] = {
      // Categories in the order shown; a NULL Y is a gap, a NULL X leaves its record out.
      {{ChartKind::Bar, false, "部署", {"月給", "賞与"}},
       {ChartAxis::Category,
        {"開発", "営業", "総務", "営業"},
        {0, 1, 2, 3},
        {{400, 300, 250, 200}, {2.25, 10.5, NAN, 5}},
        1}},
      // Summed by category in the order each first shows; a sum of only NULL stays NULL.
      {{ChartKind::Pie, true, "部署", {"賞与"}},
       {ChartAxis::Category, {"開発", "営業", "総務"}, {0, 1, 2}, {{2.25, 15.5, NAN}}, 1}},
      // A date X is a time axis in date order; a NULL X is left out; equal dates keep the shown order.
      {{ChartKind::Line, false, "入社日", {"月給"}},
       {ChartAxis::Time, {}, {k20231231, k20240115, k20240301, k20240301}, {{100, 250, 300, 200}}, 1}},
      {{ChartKind::Area, true, "入社日", {"月給"}},
       {ChartAxis::Time, {}, {k20231231, k20240115, k20240301}, {{100, 250, 500}}, 1}},
      // A number X in number order, not text order.
      {{ChartKind::Scatter, false, "月給", {"賞与"}},
       {ChartAxis::Number, {}, {100, 200, 250, 300, 400}, {{1, 5, NAN, 10.5, 2.25}}}},
      // A line over text keeps the shown order.
      {{ChartKind::Line, false, "部署", {"月給"}},
       {ChartAxis::Category, {"開発", "営業", "総務", "営業"}, {0, 1, 2, 3}, {{400, 300, 250, 200}}, 1}},
  };
  const ResultStore store = Staff();
  for (const Case& c : cases) {
    SCOPED_TRACE(ChartDefinitionText(c.definition));
    ChartData data;
    ASSERT_TRUE(BuildChartData(store, c.definition, data));
    EXPECT_EQ(data.axis, c.expected.axis);
    EXPECT_EQ(data.labels, c.expected.labels);
    ExpectSameValues(data.x, c.expected.x);
    ASSERT_EQ(data.series.size(), c.expected.y.size());
    for (std::size_t s = 0; s < data.series.size(); ++s) {
      EXPECT_EQ(data.series[s].name, c.definition.y[s]);
      ExpectSameValues(data.series[s].y, c.expected.y[s]);
    }
    EXPECT_EQ(data.skippedRecords, c.expected.skipped);
    EXPECT_FALSE(data.others);
  }
}

TEST(BuildChartData, RefusesColumnsItCannotPlotNamingThem) {
  struct Case {
    ChartDefinition definition;
    std::string message;
  };
  const Case cases[] = {
      {{ChartKind::Bar, false, "部署", {"月給", "手当"}},
       "グラフの列「手当」が結果にありません（結果の列: 部署・月給・賞与・入社日・氏名）。"},
      {{ChartKind::Bar, false, "課", {"月給"}}, "グラフの列「課」が結果にありません"},
      {{ChartKind::Bar, false, "部署", {"氏名"}}, "列「氏名」は数値の列ではないため、グラフの Y（値）には使えません。"},
      {{ChartKind::Line, false, "月給", {"入社日"}}, "列「入社日」は数値の列ではない"},
      {{ChartKind::Scatter, false, "部署", {"月給"}},
       "散布図の X の列「部署」は、数値か日付・時刻の列でなければなりません。"},
  };
  const ResultStore store = Staff();
  for (const Case& c : cases) {
    ChartData data;
    const Status s = BuildChartData(store, c.definition, data);
    EXPECT_EQ(s.kind(), StatusKind::Refused) << c.message;
    EXPECT_EQ(s.message().rfind(c.message, 0), 0u) << s.message();
  }
}

TEST(BuildChartData, FindsNamesInOtherAsciiCaseButPrefersTheExactOne) {
  const ResultStore store =
      ResultRows({{"dept", -1, ValueKind::Text}, {"Total", -1, ValueKind::Integer}, {"TOTAL", -1, ValueKind::Float}},
                 {{"a", "1", "2.5"}});
  ChartData data;
  ASSERT_TRUE(BuildChartData(store, {ChartKind::Bar, false, "DEPT", {"TOTAL", "total"}}, data));
  EXPECT_EQ(data.xName, "dept");
  EXPECT_EQ(data.series[0].y, std::vector<double>{2.5});
  EXPECT_EQ(data.series[1].y, std::vector<double>{1});
}

// Times from the databases' forms, on one UTC time line; what cannot be placed is left out.
TEST(BuildChartData, TimesAndNumbersOfEveryForm) {
  struct Case {
    ValueKind kind;
    std::string text;
    std::optional<double> place;
  };
  const Case cases[] = {
      {ValueKind::Timestamp, "1970-01-02 00:00:01.5", kDay + 1500},
      {ValueKind::Timestamp, "1969-12-31T23:00:00", -3600000.0},
      {ValueKind::TimestampTz, "2024-03-01 09:00:00+09", k20240301},
      {ValueKind::TimestampTz, "2024-03-01 05:30:00+05:30", k20240301},
      {ValueKind::TimestampTz, "2024-02-29 19:00:00-0500", k20240301},
      {ValueKind::Time, "13:30:15", (13 * 3600 + 30 * 60 + 15) * 1000.0},
      {ValueKind::Date, "2024-13-01", std::nullopt},
      {ValueKind::Date, "infinity", std::nullopt},
      {ValueKind::Integer, "-42", -42},
      {ValueKind::Float, "1e3", 1000},
      {ValueKind::Float, "NaN", std::nullopt},
      {ValueKind::Float, "Infinity", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ResultStore store = ResultRows({{"x", -1, c.kind}, {"y", -1, ValueKind::Integer}}, {{c.text, "1"}});
    ChartData data;
    ASSERT_TRUE(BuildChartData(store, {ChartKind::Line, false, "x", {"y"}}, data));
    EXPECT_EQ(data.skippedRecords, c.place ? 0u : 1u);
    if (c.place) {
      EXPECT_EQ(data.x, std::vector<double>{*c.place});
    }
  }
}

// A column of no declared type plots when every value it shows is a number.
TEST(BuildChartData, UndeclaredColumnsByTheirValues) {
  ResultStore store;
  store.SetFields({{"k", -1, ValueKind::Dynamic}, {"v", -1, ValueKind::Dynamic}});
  for (const auto& [k, v] : {std::pair{"2", "1.5"}, {"1", "2"}, {"x", "oops"}}) {
    store.AppendValue(k, ValueKind::Integer);
    store.AppendValue(v, v[0] == 'o' ? ValueKind::Text : ValueKind::Float);
  }
  ChartData data;
  EXPECT_EQ(BuildChartData(store, {ChartKind::Line, false, "k", {"v"}}, data).kind(), StatusKind::Refused);
  store.ShowRecords({0, 1});
  ASSERT_TRUE(BuildChartData(store, {ChartKind::Line, false, "k", {"v"}}, data));
  EXPECT_EQ(data.axis, ChartAxis::Number);
  EXPECT_EQ(data.x, (std::vector<double>{1, 2}));
  EXPECT_EQ(data.series[0].y, (std::vector<double>{2, 1.5}));
}

// Of 60 categories a bar chart keeps the 49 largest in the order shown, then "その他" with the
// sum of the other 11 in each series; ranked by the total of the series.
TEST(BuildChartData, TheLargestCategoriesThenTheOthers) {
  std::vector<std::vector<Cell>> rows;
  for (int i = 0; i < 60; ++i) {
    // a = 10 i - 1, but c7 is the largest; b = 1 on odd rows. The smallest 11 are c0 to c11 but c7.
    rows.push_back(
        {"c" + std::to_string(i), std::to_string(i == 7 ? 999 : i * 10 - 1), i % 2 ? Cell{"1"} : std::nullopt});
  }
  const ResultStore store =
      ResultRows({{"c", -1, ValueKind::Text}, {"a", -1, ValueKind::Integer}, {"b", -1, ValueKind::Integer}}, rows);
  for (const ChartKind kind : {ChartKind::Bar, ChartKind::HBar, ChartKind::Pie}) {
    SCOPED_TRACE(ChartKindWord(kind));
    const bool pie = kind == ChartKind::Pie;
    ChartData data;
    ASSERT_TRUE(BuildChartData(
        store, {kind, false, "c", pie ? std::vector<std::string>{"a"} : std::vector<std::string>{"a", "b"}}, data));
    ASSERT_EQ(data.labels.size(), kMaxCategories);
    EXPECT_TRUE(data.others);
    EXPECT_EQ(data.labels[0], "c7");
    EXPECT_EQ(data.labels[1], "c12");
    EXPECT_EQ(data.labels[48], "c59");
    EXPECT_EQ(data.labels[49], "その他");
    EXPECT_EQ(data.x.back(), 49.0);
    EXPECT_EQ(data.series[0].y[0], 999);
    EXPECT_EQ(data.series[0].y[49], 590 - 11);
    if (!pie) {
      EXPECT_EQ(data.series[1].y[49], 5);  // c1, c3, c5, c9, c11
    }
  }
  // A line chart keeps every point.
  ChartData line;
  ASSERT_TRUE(BuildChartData(store, {ChartKind::Line, false, "c", {"a"}}, line));
  EXPECT_EQ(line.labels.size(), 60u);
  EXPECT_FALSE(line.others);
}

TEST(BuildChartData, StopsWhenAsked) {
  const ResultStore store = Staff();
  const std::atomic<bool> stop{true};
  ChartData data;
  EXPECT_EQ(BuildChartData(store, {ChartKind::Bar, false, "部署", {"月給"}}, data, &stop).kind(),
            StatusKind::Cancelled);
}

// Long lines and areas are drawn from a reduction that keeps their ends.
TEST(PointsToDraw, ReducesOnlyLongLines) {
  std::vector<std::vector<Cell>> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back({std::to_string(i), i == 5 ? Cell{} : Cell{std::to_string(i % 100)}});
  const ResultStore store = ResultRows({{"x", -1, ValueKind::Integer}, {"y", -1, ValueKind::Integer}}, rows);
  struct Case {
    ChartKind kind;
    std::size_t points;
  };
  for (const Case c : {Case{ChartKind::Line, 1000}, Case{ChartKind::Area, 1000}}) {
    ChartData data;
    ASSERT_TRUE(BuildChartData(store, {c.kind, false, "x", {"y"}}, data));
    const std::vector<ChartPoint> points = PointsToDraw(data, 0, 1000);
    EXPECT_EQ(points.size(), c.points);
    EXPECT_EQ(points.front(), (ChartPoint{0, 0}));
    EXPECT_EQ(points.back(), (ChartPoint{19999, 99}));
    for (const ChartPoint& p : points) EXPECT_NE(p.x, 5.0);
  }
}

// A dense cloud keeps one point for each cell of the grid, its outliers among them.
TEST(PointsToDraw, ThinsALargeScatterToOnePointPerCell) {
  std::vector<std::vector<Cell>> rows;
  for (int i = 0; i < 200000; ++i)
    rows.push_back({std::to_string(i % 1000), std::to_string((i / 1000 * 37 + i) % 500)});
  rows.push_back({"1500", "800"});
  const ResultStore store = ResultRows({{"x", -1, ValueKind::Integer}, {"y", -1, ValueKind::Integer}}, rows);
  ChartData data;
  ASSERT_TRUE(BuildChartData(store, {ChartKind::Scatter, false, "x", {"y"}}, data));
  const std::vector<ChartPoint> points = PointsToDraw(data, 0, 100);
  EXPECT_LE(points.size(), 100u * 100u);
  EXPECT_GT(points.size(), 1000u);  // the cloud fills about two thirds of each side
  EXPECT_NE(std::find(points.begin(), points.end(), ChartPoint{1500, 800}), points.end());
  EXPECT_NE(std::find(points.begin(), points.end(), ChartPoint{0, 0}), points.end());
}

TEST(PointsToDraw, KeepsBarsWhole) {
  ChartData bars;
  ASSERT_TRUE(BuildChartData(Staff(), {ChartKind::Bar, false, "部署", {"賞与"}}, bars));
  EXPECT_EQ(PointsToDraw(bars, 0, 2), (std::vector<ChartPoint>{{0, 2.25}, {1, 10.5}, {3, 5}}));
}

}  // namespace
}  // namespace vintrel
