// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_records.h"

#include "chart/chart_series.h"

namespace vintrel {

// Finds the chart's columns once, in the first batch, then appends those cells of the given rows
// to store_, NULLs included; after a refusal further calls do nothing.
void ChartRecords::Add(const ResultStore& batch, std::size_t first, std::size_t end) {
  if (!status_) return;
  if (columns_.empty()) {
    std::vector<std::string> names{definition_.x};
    names.insert(names.end(), definition_.y.begin(), definition_.y.end());
    std::vector<FieldInfo> fields;
    for (const std::string& name : names) {
      std::size_t col = 0;
      if (status_ = FindChartColumn(batch, name, col); !status_) return;
      columns_.push_back(col);
      fields.push_back(batch.Field(col));
    }
    // Reached only when every name was found. Later batches reuse these positions, so their
    // columns must stand in the same order.
    store_.SetFields(std::move(fields));
  }
  for (std::size_t row = first; row < end; ++row) {
    for (const std::size_t col : columns_) {
      if (batch.IsNull(row, col))
        store_.AppendNull();
      else
        store_.AppendValue(batch.Value(row, col), batch.Kind(row, col));
    }
  }
}

}  // namespace vintrel
