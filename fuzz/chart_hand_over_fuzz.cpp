// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the text vintrel-chart reads: the reader never crashes, hangs or allocates beyond
// what it was given, and what it accepts is written back to a text it reads the same way.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chart/chart_hand_over.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vintrel::ChartHandOver handOver;
  if (!vintrel::ReadChartHandOver(in, handOver)) return 0;
  Check(static_cast<bool>(vintrel::CheckChartHandOverSize(handOver.data)));
  const std::string text = vintrel::ChartHandOverText(handOver);
  std::istringstream again(text);
  vintrel::ChartHandOver back;
  Check(static_cast<bool>(vintrel::ReadChartHandOver(again, back)));
  Check(vintrel::ChartHandOverText(back) == text);
  return 0;
}
