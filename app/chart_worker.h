// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Computes a chart of a held result on a worker thread, one at a time: a new one stops the one
// before, so that the window stays responsive however many records the chart reads.
#include <cstddef>
#include <functional>
#include <vector>

#include "app/background_job.h"

#include "base/status.h"
#include "chart/chart_series.h"

namespace vintrel {

// What a chart came to: its data and the points to draw, or why there is none.
struct ComputedChart {
  Status status = Status::Ok();
  ChartData data;
  std::vector<std::vector<ChartPoint>> points;
};

class ChartWorker {
 public:
  using Done = std::function<void(ComputedChart chart)>;

  // The chart of `definition` over the records `store` shows, its long lines reduced to about
  // `target` points; `done` gets it on this thread, unless Stop or another Start comes first.
  // `store` must not change until then (the caller stops the worker before it does).
  void Start(const ResultStore& store, ChartDefinition definition, std::size_t target, Done done);
  // Stops the chart under way, if any, and waits for its thread.
  void Stop() { job_.Stop(); }
  bool Running() const { return job_.Running(); }

 private:
  BackgroundJob<ComputedChart> job_;
};

}  // namespace vintrel
