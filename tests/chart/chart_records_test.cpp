// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_series.h"

namespace vintrel {
namespace {

using Cell = std::optional<std::string>;  // nullopt: NULL

// Checks that a chart's columns are collected from a result that arrives in batches. Each test
// parses a definition, constructs ChartRecords from it, adds stores made by Batch, and then reads
// status() and store(). The first test also charts the same rows unsplit and compares the two
// outcomes; the second asks for a column that is not among these fields and expects a refusal.
const std::vector<FieldInfo> kFields{{"ID", -1, ValueKind::Integer},
                                     {"部署", -1, ValueKind::Text},
                                     {"備考", -1, ValueKind::Text},
                                     {"月給", -1, ValueKind::Dynamic}};

ResultStore Batch(const std::vector<std::vector<Cell>>& rows) {
  ResultStore store;
  store.SetFields(kFields);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Column 3 is declared Dynamic, so its kind travels with each value; the Kind check in the
      // first test depends on this.
      if (!row[c])
        store.AppendNull();
      else if (c == 3)
        store.AppendValue(*row[c], ValueKind::Integer);
      else
        store.AppendValue(*row[c]);
    }
  return store;
}

// A run handed on in two batches is charted as the whole result is, from the chart's columns alone.
TEST(ChartRecords, BatchesKeepTheChartsColumnsAndChartAsTheWholeResult) {
  ChartDefinition definition;
  ASSERT_TRUE(ParseChartDefinitionUtf8("bar+sum:部署:月給", definition));
  const std::vector<std::vector<Cell>> first{{"1", "営業", "長い備考", "300"}, {"2", std::nullopt, "", "100"}};
  const std::vector<std::vector<Cell>> second{{"3", "営業", "x", "200"}, {"4", "総務", std::nullopt, std::nullopt}};

  ChartRecords records(definition);
  records.Add(Batch(first));
  records.Add(Batch(second));
  ASSERT_TRUE(records.status());
  // Two of the four fields remain, so 部署 is now column 0 and 月給 column 1.
  ASSERT_EQ(records.store().FieldCount(), 2u);
  EXPECT_EQ(records.store().Field(0).name, "部署");
  // Record 2 opens the second batch, so this shows that a value's own kind survives a later Add.
  EXPECT_EQ(records.store().Kind(2, 1), ValueKind::Integer);
  EXPECT_TRUE(records.store().IsNull(1, 0));

  std::vector<std::vector<Cell>> all = first;
  all.insert(all.end(), second.begin(), second.end());
  ChartData fromBatches, fromWhole;
  ASSERT_TRUE(BuildChartData(records.store(), definition, fromBatches));
  ASSERT_TRUE(BuildChartData(Batch(all), definition, fromWhole));
  EXPECT_EQ(fromBatches.labels, fromWhole.labels);
  ASSERT_EQ(fromBatches.series[0].y.size(), 2u);
  // 営業 has 300 in the first batch and 200 in the second; 500 needs the sum to cross the batches.
  EXPECT_EQ(fromBatches.series[0].y[0], 500);
  EXPECT_TRUE(std::isnan(fromBatches.series[0].y[1]));  // 総務's only pay is NULL
  EXPECT_EQ(fromWhole.labels, (std::vector<std::string>{"営業", "総務"}));
  // The record with ID 2 has no 部署 to stand under. A NULL 月給, as in ID 4, does not count as
  // skipped.
  EXPECT_EQ(fromBatches.skippedRecords, 1u);
}

TEST(ChartRecords, AColumnTheResultLacksIsRefusedAndNothingKept) {
  ChartDefinition definition;
  ASSERT_TRUE(ParseChartDefinitionUtf8("line:部署:賞与", definition));
  ChartRecords records(definition);
  records.Add(Batch({{"1", "営業", "", "300"}}));
  // A second Add after the refusal must neither clear the status nor begin to collect records.
  records.Add(Batch({{"2", "営業", "", "300"}}));
  EXPECT_EQ(records.status().kind(), StatusKind::Refused);
  EXPECT_NE(records.status().message().find("「賞与」"), std::string::npos);
  EXPECT_EQ(records.store().RecordCount(), 0u);
}

}  // namespace
}  // namespace vintrel
