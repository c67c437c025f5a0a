// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_worker.h"

#include "chart_drawing/chart_picture.h"

namespace vintrel {

void ChartWorker::Start(const ResultStore& store, ChartDefinition definition, std::size_t target, Done done) {
  Stop();
  stop_ = false;
  running_ = true;
  done_ = std::move(done);
  const std::uint64_t generation = ++generation_;
  thread_ = std::thread([this, &store, definition = std::move(definition), target, generation] {
    ComputedChart computed;
    computed.status = BuildChartData(store, definition, computed.data, &stop_);
    if (computed.status.kind() == StatusKind::Cancelled) return;
    if (computed.status) computed.points = PointsOfAllSeries(computed.data, target);
    {
      const std::lock_guard lock(mutex_);
      computed_ = std::move(computed);
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
  });
}

void ChartWorker::Deliver(std::uint64_t generation) {
  if (generation != generation_ || !running_) return;
  if (thread_.joinable()) thread_.join();
  std::optional<ComputedChart> computed;
  {
    const std::lock_guard lock(mutex_);
    computed.swap(computed_);
  }
  running_ = false;
  if (computed) done_(std::move(*computed));
}

void ChartWorker::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  ++generation_;
  running_ = false;
  const std::lock_guard lock(mutex_);
  computed_.reset();
}

}  // namespace vintrel
