// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vintrel-chart's command line: where the picture goes and its size.
#include <span>
#include <string>
#include <string_view>

#include "base/status.h"
#include "chart/chart_image_size.h"

namespace vintrel {

struct ChartProgramOptions {
  bool help = false;
  std::string output;  // .png or .svg
  ChartImageSize size;
};

// Reads the arguments after the program's name; a failure's message says what is wrong.
Status ParseChartCommandLine(std::span<const std::string_view> args, ChartProgramOptions& options);

// --help's text (UTF-8).
std::string ChartProgramHelp();

}  // namespace vintrel
