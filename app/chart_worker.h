// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Computes a chart of a held result on a worker thread, one at a time: a new one stops the one
// before, so that the window stays responsive however many records the chart reads.
#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/status.h"
#include "chart/chart_series.h"

namespace vintrel {

// What a chart came to: its data and the points to draw, or why there is none.
struct ComputedChart {
  Status status = Status::Ok();
  ChartData data;
  std::vector<std::vector<ChartPoint>> points;
};

class ChartWorker : public QObject {
  Q_OBJECT

 public:
  using Done = std::function<void(ComputedChart chart)>;

  explicit ChartWorker(QObject* parent = nullptr) : QObject(parent) {}
  ~ChartWorker() override { Stop(); }
  ChartWorker(const ChartWorker&) = delete;
  ChartWorker& operator=(const ChartWorker&) = delete;

  // The chart of `definition` over the records `store` shows, its long lines reduced to about
  // `target` points; `done` gets it on this object's thread, unless Stop or another Start comes
  // first. `store` must not change until then (the caller stops the worker before it does).
  void Start(const ResultStore& store, ChartDefinition definition, std::size_t target, Done done);
  // Stops the chart under way, if any, and waits for its thread.
  void Stop();
  bool Running() const { return running_; }

 private:
  void Deliver(std::uint64_t generation);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::uint64_t generation_ = 0;
  bool running_ = false;
  Done done_;
  std::mutex mutex_;  // guards computed_, which the worker fills
  std::optional<ComputedChart> computed_;
};

}  // namespace vintrel
