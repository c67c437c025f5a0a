// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of a chart saved as a picture, as a command line gives it ("1280x800"), and the file
// names a picture is saved under.
#include <optional>
#include <string_view>

namespace vintrel {

struct ChartImageSize {
  int width = 1280;
  int height = 800;
  bool operator==(const ChartImageSize&) const = default;
};

inline constexpr int kMinChartImageSide = 16;
inline constexpr int kMaxChartImageSide = 8192;

// "WxH" (an "X" too), each side from kMinChartImageSide to kMaxChartImageSide pixels.
std::optional<ChartImageSize> ParseChartImageSize(std::string_view text);

// Whether `path` ends in ".png" or ".svg", in any letter case.
bool IsChartImageFileName(std::string_view path);

}  // namespace vintrel
