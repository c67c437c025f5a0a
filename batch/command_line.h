// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// vintrel-batch's command line, read as bytes: names and values stay UTF-8 here, whatever the
// locale, and become CP932 only when they meet the catalogue.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "chart/chart_image_size.h"
#include "report/export_workflow.h"

namespace vintrel {

enum class BatchMode { Run, List, Check, Convert, Help, Version };

struct ParamArgument {
  std::string name;   // UTF-8
  std::string value;  // UTF-8
};

struct BatchOptions {
  BatchMode mode = BatchMode::Run;
  std::string catalogue = "VRstartup.txt";  // also the file --check reads and --convert's IN
  std::string convertedTo;                  // --convert's OUT
  std::string category;                     // UTF-8
  std::string title;                        // UTF-8
  std::vector<ParamArgument> params;        // in the order given: a later one for the same name wins
  ExportFormat format = ExportFormat::Csv;
  std::string output;        // the file to write, as given; empty with a chart alone
  std::string chart;         // --chart: the picture of the query's chart (.png or .svg), as given
  ChartImageSize chartSize;  // --chart-size
  int timeoutSeconds = 180;  // both time-outs; 0 = none
  bool allowBlank = false;
  bool quiet = false;
};

// The largest --timeout: PostgreSQL keeps its statement time-out in milliseconds in 32 bits.
inline constexpr int kMaxTimeoutSeconds = 2147483;

// Reads the arguments after the program's name. A failure is a usage error; its message says
// what is wrong (UTF-8, Japanese).
Status ParseCommandLine(std::span<const std::string_view> args, BatchOptions& options);

// The usage lines, then what every option does and the exit statuses (UTF-8).
std::string HelpText();
// The usage lines alone, for a usage error.
std::string UsageText();

}  // namespace vintrel
