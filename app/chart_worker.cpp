// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_worker.h"

#include "chart_drawing/chart_picture.h"

namespace vintrel {

// Runs the computation as a background job; the task owns its definition but only refers to the
// store.
void ChartWorker::Start(const ResultStore& store, ChartDefinition definition, std::size_t target, Done done) {
  job_.Start(
      [&store, definition = std::move(definition),
       target](const std::atomic<bool>& stop) -> std::optional<ComputedChart> {
        ComputedChart computed;
        computed.status = BuildChartData(store, definition, computed.data, &stop);
        if (computed.status.kind() == StatusKind::Cancelled) return std::nullopt;
        // A failure other than cancelling is still returned, its status giving the reason and its
        // points left empty.
        if (computed.status) computed.points = PointsOfAllSeries(computed.data, target);
        return computed;
      },
      std::move(done));
}

}  // namespace vintrel
