// SPDX-License-Identifier: GPL-3.0-or-later
// A chart of 1,000,000 records as the window shows it: the points computed (the chart pane's
// worker), the Qt chart made of them and a 1280x800 view of it painted, on the offscreen
// platform. Prints each figure beside the aim: the chart within 1 s. Then a chart of 1,000
// categories of long names, its labels measured and laid out for 1280x800: within 100 ms.
#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_clock.h"
#include "bench/sales_records.h"
#include "chart_drawing/chart_picture.h"
#include "records/result_store.h"

namespace {

using vintrel::ChartData;
using vintrel::ChartDefinition;
using vintrel::ChartKind;
using vintrel::bench::BestOf;
using vintrel::bench::Clock;
using vintrel::bench::Ms;

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  constexpr std::size_t kRecords = 1000000;
  const vintrel::ResultStore store = vintrel::bench::Sales(kRecords);
  struct Chart {
    const char* what;
    ChartDefinition definition;
  };
  const Chart charts[] = {
      {"line over dates", {ChartKind::Line, false, "日付", {"売上"}}},
      {"area over dates, two series", {ChartKind::Area, false, "日付", {"売上", "件数"}}},
      {"bar summed by department", {ChartKind::Bar, true, "部署", {"売上"}}},
      {"scatter of count against sales", {ChartKind::Scatter, false, "件数", {"売上"}}},
  };
  QChartView view;
  view.resize(1280, 800);
  QImage screen(view.size(), QImage::Format_ARGB32_Premultiplied);
  for (const Chart& c : charts) {
    double computed = 0, made = 0, painted = 0;
    const double total = BestOf(3, [&] {
      const auto t0 = Clock::now();
      ChartData data;
      if (!vintrel::BuildChartData(store, c.definition, data)) std::abort();
      const auto points = vintrel::PointsOfAllSeries(data, 2 * 1280);
      const auto t1 = Clock::now();
      std::unique_ptr<QChart> chart = vintrel::MakeChart(data, points, {QApplication::font(), QString()});
      QChart* old = view.chart();
      view.setChart(chart.release());
      delete old;
      const auto t2 = Clock::now();
      QPainter painter(&screen);
      view.render(&painter);
      const auto t3 = Clock::now();
      computed = Ms(t1 - t0);
      made = Ms(t2 - t1);
      painted = Ms(t3 - t2);
    });
    std::printf("chart of %zu records, %s: %.0f ms (aim < 1000 ms): points %.0f ms, chart %.0f ms, painted %.0f ms\n",
                kRecords, c.what, total, computed, made, painted);
  }
  // 1,000 categories of 10 full-width characters: every label measured, the layout chosen.
  constexpr int kCategories = 1000;
  vintrel::ResultStore named;
  named.SetFields({{"取引先", -1, vintrel::ValueKind::Text}, {"売上", -1, vintrel::ValueKind::Integer}});
  const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  for (int i = 0; i < kCategories; ++i) {
    named.AppendValue(std::string("株式会社取引先") + digits[i / 100 % 10] + digits[i / 10 % 10] + digits[i % 10]);
    named.AppendValue(std::to_string((i * 7919) % 100000 * 100));
  }
  const ChartDefinition line{ChartKind::Line, false, "取引先", {"売上"}};
  double made = 0, painted = 0;
  const double total = BestOf(3, [&] {
    const auto t0 = Clock::now();
    ChartData data;
    if (!vintrel::BuildChartData(named, line, data)) std::abort();
    std::unique_ptr<QChart> chart =
        vintrel::MakeChart(data, vintrel::PointsOfAllSeries(data, 2 * 1280), {QApplication::font(), QString()});
    QChart* old = view.chart();
    view.setChart(chart.release());
    delete old;
    vintrel::FitChartLabels(*view.chart());
    const auto t1 = Clock::now();
    QPainter painter(&screen);
    view.render(&painter);
    const auto t2 = Clock::now();
    made = Ms(t1 - t0);
    painted = Ms(t2 - t1);
  });
  std::printf(
      "chart of %d categories, labels measured and laid out: %.0f ms (aim < 100 ms): chart %.0f ms, painted %.0f ms\n",
      kCategories, total, made, painted);
  return 0;
}
