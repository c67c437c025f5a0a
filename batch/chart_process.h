// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program that draws a chart as a picture (vintrel-chart), run as a child of vintrel-batch:
// vintrel-batch links no Qt Gui, so the drawing happens in a process of its own, installed in
// the same folder. It reads the chart's text (chart/chart_hand_over.h) on its standard input and
// says what went wrong on the standard error it shares with vintrel-batch.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "chart/chart_hand_over.h"
#include "chart/chart_image_size.h"

namespace vintrel {

inline constexpr std::string_view kChartProgramName = "vintrel-chart";

// vintrel-chart in the folder of the running program (/proc/self/exe), else in that of `argv0`.
std::filesystem::path ChartProgramBeside(std::string_view argv0);

// Runs `program` to write `handOver`'s chart (within the hand-over's limits) to `image` at `size`. Failed, with a
// Japanese message, when it cannot be started or does not succeed; TimedOut once `limit` has passed and Cancelled once
// `stop` is set (the child is then killed).
Status DrawChartPicture(const std::filesystem::path& program, const ChartHandOver& handOver,
                        const std::filesystem::path& image, ChartImageSize size, const std::atomic<bool>& stop,
                        std::chrono::seconds limit);

}  // namespace vintrel
