// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --chart: the chart a query's block names ("[chart]"), kept from the records of its run as
// they pass and drawn as a picture by vintrel-chart once the run is over.
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "catalogue/model.h"
#include "chart/chart_image_size.h"
#include "chart/chart_records.h"
#include "records/result_store.h"

namespace vintrel {

// The chart of `query`'s first "[chart]" line; Refused, naming the query (`title`, UTF-8), when
// it has none or the line cannot be read.
Status QueryChart(const QPRec& query, std::string_view title, ChartDefinition& definition);

// The chart's columns of every batch of records a run hands on; the rest is not kept.
class ChartRecordSink : public RecordSink {
 public:
  explicit ChartRecordSink(ChartDefinition definition) : records_(std::move(definition)) {}
  void Records(ResultStore& store) override { records_.Add(store); }
  const ChartRecords& records() const { return records_; }

 private:
  ChartRecords records_;
};

struct ChartPictureRequest {
  std::filesystem::path program;  // vintrel-chart
  std::filesystem::path image;    // .png or .svg
  ChartImageSize size;
  std::string title;  // the chart's, UTF-8
};

// Draws the chart of the records kept. Refused when the result does not fit the chart (a column
// it lacks, a Y column without numbers, too many points); otherwise DrawChartPicture's status.
Status SaveChartPicture(const ChartRecords& records, const ChartPictureRequest& request, const std::atomic<bool>& stop);

}  // namespace vintrel
