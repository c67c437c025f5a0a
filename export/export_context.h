// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a save knows about the result it writes, besides its records: every format's writer is
// given it and takes what the format can hold (the xlsx sheet's name, its chart), ignoring the rest.
#include <optional>
#include <string>
#include <utility>

#include "chart/chart_definition.h"

namespace vintrel {

struct ExportContext {
  // A title alone converts: most saves know nothing more.
  ExportContext(std::string queryTitle = {}, std::optional<ChartDefinition> queryChart = std::nullopt)
      : title(std::move(queryTitle)), chart(std::move(queryChart)) {}

  std::string title;                     // the query's (UTF-8): the xlsx sheet and chart are named after it
  std::optional<ChartDefinition> chart;  // the chart to add, in the formats that hold one
};

}  // namespace vintrel
