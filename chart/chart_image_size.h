// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of a chart saved as a picture, as a command line gives it ("1280x800"), and the file
// names a picture is saved under, whose extension says its format.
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

enum class ChartImageFormat { Png, Svg };

// The format a file name asks for by its extension (".png" or ".svg", any letter case).
std::optional<ChartImageFormat> ChartImageFormatFor(std::string_view path);

}  // namespace vintrel
