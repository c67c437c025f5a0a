// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/chart_picture.h"

#include "batch/chart_process.h"
#include "chart/chart_hand_over.h"
#include "chart/chart_series.h"

namespace vintrel {
namespace {

// As long as the drawing may take: the points of a line are reduced before they are drawn, so
// even millions of them take seconds.
constexpr std::chrono::seconds kDrawingLimit{300};

}  // namespace

Status QueryChart(const QPRec& query, std::string_view title, ChartDefinition& definition) {
  if (query.ChartLines.empty())
    return Status::Refused("クエリー「" + std::string(title) +
                           "」には [chart] 行がないため、グラフを描けません。--chart には、クエリーのブロックに "
                           "[chart] 行（例: bar:部署:月給）が必要です。");
  const Status parsed = ParseChartDefinition(query.ChartLines.front(), definition);
  if (!parsed) return Status::Refused("クエリー「" + std::string(title) + "」の [chart] 行: " + parsed.message());
  return Status::Ok();
}

Status SaveChartPicture(const ChartRecords& records, const ChartPictureRequest& request,
                        const std::atomic<bool>& stop) {
  if (!records.status()) return records.status();
  ChartHandOver handOver;
  handOver.title = request.title;
  if (Status built = BuildChartData(records.store(), records.definition(), handOver.data, &stop); !built) return built;
  if (Status fits = CheckChartHandOverSize(handOver.data); !fits) return fits;
  return DrawChartPicture(request.program, handOver, request.image, request.size, stop, kDrawingLimit);
}

}  // namespace vintrel
