// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_format.h"
#include "tests/export/store_fixture.h"
#include "tests/file_system.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"

namespace vintrel {
namespace {

using test::MakeTypedStore;
using test::TempDir;
using test::TypedCell;
using K = ValueKind;
using Lines = std::vector<std::string>;

ChartDefinition Chart(std::string_view line) {
  ChartDefinition definition;
  EXPECT_TRUE(ParseChartDefinitionUtf8(line, definition)) << line;
  return definition;
}

// The lines of read_xlsx_chart.py's output that start with `tag`, without it.
Lines Facts(const std::string& read, const std::string& tag) {
  Lines facts;
  std::istringstream lines(read);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(tag + "\t")) facts.push_back(line.substr(tag.size() + 1));
  return facts;
}

bool HaveOpenpyxl() { return test::HavePythonModule("openpyxl"); }

// Salaries by department, in date order; the title's quote and blank need quoting in a reference.
constexpr const char* kTitle = "社員's 給与";
constexpr const char* kSheet = "'社員''s 給与'!";

ResultStore Salaries() {
  return MakeTypedStore({{"部署", K::Text}, {"日付", K::Date}, {"月給", K::Integer}, {"手当", K::Decimal}},
                        {{"営業", "2024-01-31", "300000", "1000.5"},
                         {"開発", "2024-02-29", "350000", std::nullopt},
                         {"営業", "2024-03-31", "280000", "500"}});
}

// Saves `store` with the chart `line` and reads back its sheets and charts.
std::string SaveWithChart(const TempDir& dir, const ResultStore& store, std::string_view line,
                          ExportOutcome* outcome = nullptr) {
  const auto path = dir / "out.xlsx";
  const ExportOutcome r = ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {kTitle, Chart(line)});
  EXPECT_TRUE(r.status) << r.status.message();
  if (outcome) *outcome = r;
  return test::ReadXlsxCharts(path);
}

// The data sheet's rows as they stand: each kind's chart, its series referring to the data
// sheet's own cells (the name to the header), the query's title over it.
TEST(XlsxChart, PlainChartsReferToTheDataSheet) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  const std::string s = kSheet;
  struct Case {
    const char* line;
    const char* type;
    Lines series;
  };
  const Case cases[] = {
      {"bar:部署:月給,手当",
       "BarChart col",
       {s + "$C$1\t" + s + "$A$2:$A$4\t" + s + "$C$2:$C$4", s + "$D$1\t" + s + "$A$2:$A$4\t" + s + "$D$2:$D$4"}},
      {"hbar:部署:月給", "BarChart bar", {s + "$C$1\t" + s + "$A$2:$A$4\t" + s + "$C$2:$C$4"}},
      {"pie:部署:月給", "PieChart", {s + "$C$1\t" + s + "$A$2:$A$4\t" + s + "$C$2:$C$4"}},
      {"line:日付:手当", "LineChart", {s + "$D$1\t" + s + "$B$2:$B$4\t" + s + "$D$2:$D$4"}},
      {"area:日付:月給", "AreaChart", {s + "$C$1\t" + s + "$B$2:$B$4\t" + s + "$C$2:$C$4"}},
      {"scatter:日付:月給", "ScatterChart", {s + "$C$1\t" + s + "$B$2:$B$4\t" + s + "$C$2:$C$4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    ExportOutcome outcome;
    const std::string read = SaveWithChart(dir, Salaries(), c.line, &outcome);
    EXPECT_TRUE(outcome.chartLeftOut) << outcome.chartLeftOut.message();
    EXPECT_EQ(Facts(read, "sheets"), Lines{std::string(kTitle) + "\tグラフ"});
    EXPECT_EQ(Facts(read, "chart"), Lines{"グラフ\t" + std::string(c.type) + "\t" + kTitle});
    EXPECT_EQ(Facts(read, "series"), c.series);
    EXPECT_TRUE(Facts(read, "cell").empty());
  }
}

// A summed chart plots one point for each X: "グラフデータ" holds the sums, which the series
// refer to; dates stay dates, on an axis that shows them so.
TEST(XlsxChart, SummedOrSortedPointsGoToTheirOwnSheet) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  const std::string d = "'グラフデータ'!";
  TempDir dir;
  const std::string summed = SaveWithChart(dir, Salaries(), "bar+sum:部署:月給,手当");
  EXPECT_EQ(Facts(summed, "sheets"), Lines{std::string(kTitle) + "\tグラフ\tグラフデータ"});
  EXPECT_EQ(Facts(summed, "series"), (Lines{d + "$B$1\t" + d + "$A$2:$A$3\t" + d + "$B$2:$B$3",
                                            d + "$C$1\t" + d + "$A$2:$A$3\t" + d + "$C$2:$C$3"}));
  EXPECT_EQ(Facts(summed, "cell"), (Lines{"グラフデータ\tA1\tGeneral\t部署", "グラフデータ\tB1\tGeneral\t月給",
                                          "グラフデータ\tC1\tGeneral\t手当", "グラフデータ\tA2\tGeneral\t営業",
                                          "グラフデータ\tB2\tGeneral\t580000", "グラフデータ\tC2\tGeneral\t1500.5",
                                          "グラフデータ\tA3\tGeneral\t開発", "グラフデータ\tB3\tGeneral\t350000"}));

  // Dates out of order: the line runs through them sorted.
  const ResultStore unsorted = MakeTypedStore({{"日付", K::Date}, {"件数", K::Integer}},
                                              {{"2024-03-01", "3"}, {"2024-01-01", "1"}, {"2024-02-01", "2"}});
  const std::string sorted = SaveWithChart(dir, unsorted, "line:日付:件数");
  EXPECT_EQ(Facts(sorted, "series"), Lines{d + "$B$1\t" + d + "$A$2:$A$4\t" + d + "$B$2:$B$4"});
  EXPECT_EQ(Facts(sorted, "xaxis"), Lines{"TextAxis\tyyyy-mm-dd"});
  EXPECT_EQ(Facts(sorted, "cell"),
            (Lines{"グラフデータ\tA1\tGeneral\t日付", "グラフデータ\tB1\tGeneral\t件数",
                   "グラフデータ\tA2\tyyyy-mm-dd\t2024-01-01 00:00:00", "グラフデータ\tB2\tGeneral\t1",
                   "グラフデータ\tA3\tyyyy-mm-dd\t2024-02-01 00:00:00", "グラフデータ\tB3\tGeneral\t2",
                   "グラフデータ\tA4\tyyyy-mm-dd\t2024-03-01 00:00:00", "グラフデータ\tB4\tGeneral\t3"}));
}

// More categories than a bar holds: the 49 largest and "その他"; more points than a line needs:
// a reduction that keeps the first, the last and a lone spike. Both written in slices.
TEST(XlsxChart, CutAndReducedChartsKeepWhatTheyPlot) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  std::vector<std::vector<TypedCell>> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({"c" + std::to_string(i), std::to_string(i < 49 ? 100 + i : 1)});
  TempDir dir;
  const std::string cut =
      SaveWithChart(dir, MakeTypedStore({{"区分", K::Text}, {"数", K::Integer}}, rows), "pie:区分:数");
  const Lines cells = Facts(cut, "cell");
  ASSERT_EQ(cells.size(), 2u + 2 * 50);
  EXPECT_EQ(cells[cells.size() - 2], "グラフデータ\tA51\tGeneral\tその他");
  EXPECT_EQ(cells.back(), "グラフデータ\tB51\tGeneral\t11");
  EXPECT_EQ(Facts(cut, "series"), Lines{"'グラフデータ'!$B$1\t'グラフデータ'!$A$2:$A$51\t'グラフデータ'!$B$2:$B$51"});

  rows.clear();
  constexpr int kPoints = 30000;
  for (int i = 0; i < kPoints; ++i) rows.push_back({std::to_string(i), i == 12345 ? "1000" : std::to_string(i % 7)});
  const std::string reduced =
      SaveWithChart(dir, MakeTypedStore({{"x", K::Integer}, {"y", K::Integer}}, rows), "line:x:y");
  const Lines points = Facts(reduced, "cell");
  EXPECT_EQ(points.size(), 2 + 2 * kXlsxChartPoints);
  EXPECT_EQ(points[2], "グラフデータ\tA2\tGeneral\t0");
  EXPECT_EQ(points[points.size() - 2], "グラフデータ\tA2001\tGeneral\t" + std::to_string(kPoints - 1));
  EXPECT_NE(std::find(points.begin(), points.end(), "グラフデータ\tB" + std::to_string(2) + "\tGeneral\t0"),
            points.end());
  bool spike = false;
  for (const std::string& p : points) spike = spike || p.ends_with("\tGeneral\t1000");
  EXPECT_TRUE(spike);
}

// A chart the result cannot give: the workbook is saved with its data sheet alone, and the
// outcome says why.
TEST(XlsxChart, AChartTheResultCannotGiveIsLeftOutWithAWarning) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  struct Case {
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"bar:部署:売上",
       "グラフの列「売上」が結果にありません（結果の列: 部署・日付・月給・手当）。グラフなしで保存しました。"},
      {"bar:月給:部署", "列「部署」は数値の列ではないため、グラフの Y（値）には使えません。グラフなしで保存しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    ExportOutcome outcome;
    const std::string read = SaveWithChart(dir, Salaries(), c.line, &outcome);
    EXPECT_EQ(outcome.chartLeftOut.kind(), StatusKind::Refused);
    EXPECT_EQ(outcome.chartLeftOut.message(), c.warning);
    EXPECT_EQ(Facts(read, "sheets"), Lines{kTitle});
  }
  TempDir dir;
  ExportOutcome outcome;
  SaveWithChart(dir, MakeTypedStore({{"部署", K::Text}, {"月給", K::Integer}}, {}), "bar:部署:月給", &outcome);
  EXPECT_EQ(outcome.chartLeftOut.message(), "グラフにする行がありません。グラフなしで保存しました。");
}

// LibreOffice, a reader its developers did not write, opens a workbook with both chart sheets.
TEST(XlsxChart, LibreOfficeConvertsTheWorkbook) {
  REQUIRE_OR_SKIP(std::filesystem::exists("/usr/bin/soffice"), "no LibreOffice");
  TempDir dir;
  const auto path = dir / "out.xlsx";
  ASSERT_TRUE(ExportResult(Salaries(), ExportFormat::Xlsx, path.string(), nullptr, {kTitle, Chart("bar+sum:部署:月給")})
                  .status);
  const test::ProcessResult r =
      test::RunProcess({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                        "--convert-to", "pdf", "--outdir", (dir / "pdf").string(), path.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(std::filesystem::file_size(dir / "pdf" / "out.pdf"), 1000u);
}

}  // namespace
}  // namespace vintrel
