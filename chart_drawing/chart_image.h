// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart saved as a picture: PNG, or SVG through Qt SVG.
#include <QChart>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "chart/chart_image_size.h"

namespace vintrel {

// `chart` (in no scene, or in a view: it is drawn through a scene of its own and given back)
// drawn at `size` pixels and written to `path` (bytes of the file system's encoding) through
// the file writer, so a failed save leaves any old file whole. The chart keeps the new size.
Status SaveChartImage(QChart& chart, QSize size, ChartImageFormat format, const std::string& path);

}  // namespace vintrel
