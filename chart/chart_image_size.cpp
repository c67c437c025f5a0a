// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_image_size.h"

#include <algorithm>

#include "base/ascii_case.h"

namespace vintrel {
namespace {

// Reads a picture size and a picture format out of text, and answers nullopt for text it cannot
// take; both sides of a size pass the same check.
std::optional<int> Side(std::string_view digits) {
  // Five digits at most keep `value` at 99999 or below, so the int cannot overflow before the
  // range check.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < kMinChartImageSide || value > kMaxChartImageSide) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ChartImageSize> ParseChartImageSize(std::string_view text) {
  // Only the first x splits: "1280x800x2" leaves "800x2" as the height, which its x makes invalid.
  const std::size_t split = text.find_first_of("xX");
  if (split == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = Side(text.substr(0, split));
  const std::optional<int> height = Side(text.substr(split + 1));
  if (!width || !height) return std::nullopt;
  return ChartImageSize{*width, *height};
}

std::optional<ChartImageFormat> ChartImageFormatFor(std::string_view path) {
  if (EndsWithAsciiNoCase(path, ".png")) return ChartImageFormat::Png;
  if (EndsWithAsciiNoCase(path, ".svg")) return ChartImageFormat::Svg;
  return std::nullopt;
}

}  // namespace vintrel
