// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The columns a chart needs, kept from the batches of records a run hands on while it is
// written to a file (RecordSink), so that a streamed result can still be charted without
// holding its other columns.
#include <cstddef>
#include <vector>

#include "base/status.h"
#include "chart/chart_definition.h"
#include "records/result_store.h"

namespace vintrel {

class ChartRecords {
 public:
  explicit ChartRecords(ChartDefinition definition) : definition_(std::move(definition)) {}

  // Copies the chart's columns of every record `batch` shows. The first batch finds the columns
  // (as BuildChartData does); a column the result lacks leaves status() Refused and keeps nothing.
  void Add(const ResultStore& batch) { Add(batch, 0, batch.RecordCount()); }
  // The same for records `first` to `end` - 1 that `store` shows: a slice of a held result.
  void Add(const ResultStore& store, std::size_t first, std::size_t end);

  const Status& status() const { return status_; }
  // The X column, then each Y column, under their names in the result: what BuildChartData
  // reads with definition().
  const ResultStore& store() const { return store_; }
  const ChartDefinition& definition() const { return definition_; }
  // Where the chart's columns stand in the records given, X first; empty before the first.
  const std::vector<std::size_t>& columns() const { return columns_; }

 private:
  ChartDefinition definition_;
  Status status_ = Status::Ok();
  std::vector<std::size_t> columns_;  // positions in the batches, X first
  ResultStore store_;
};

}  // namespace vintrel
