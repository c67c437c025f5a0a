// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What vintrel-batch does once its command line is read: list the catalogue, or run one of its
// queries the way the window runs it and save the result to a file.
#include <atomic>
#include <string_view>

#include "batch/command_line.h"
#include "batch/exit_status.h"

namespace vintrel {

// Prints the catalogue (catalogue_listing.h) on standard output; messages go to standard error.
ExitStatus ListJob(const BatchOptions& options);

// Loads the catalogue, finds the query, sets the parameters given, moves into the catalogue's
// folder (the output path already made absolute against the caller's), runs the query with
// the window's checks and saves the result. Messages go to standard error (UTF-8), and while
// `showProgress` the progress line (progress_line.h). Once `stop` is set the run or the save is
// abandoned: no file is written.
// Reports every finding of the checker on the catalogue (catalogue_tools/catalogue_check.h), one
// line each on standard output, then a summary: Written when there is none, Refused when there
// are findings, NotFound when the file cannot be read.
ExitStatus CheckJob(const BatchOptions& options);

// Converts the catalogue file to CP932 with CR LF line ends (catalogue_tools/catalogue_convert.h).
ExitStatus ConvertJob(const BatchOptions& options);

// With --chart, the query's chart is then drawn by vintrel-chart, looked for beside this
// program (`argv0` when the system cannot say where that is).
ExitStatus RunJob(const BatchOptions& options, const std::atomic<bool>& stop, bool showProgress,
                  std::string_view argv0 = {});

}  // namespace vintrel
