// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the run command: the workflow's run (report/run_workflow.h) with the blank-
// parameter question in the window's box, waiting behind the run dialog, which shows the
// records fetched so far; and the boxes that report a run that failed.
#include <QWidget>

#include "query/connection.h"
#include "report/run_workflow.h"

namespace vintrel {

RunOutcome RunQuery(QWidget* parent, Connection& connection, const RunRequest& request);

// Shows in the window's boxes why `run` ended without a result: a refusal of the checks, a
// cancel, a time-out with where to change it, the data layer's error; the blank text and the
// blank parameters the user declined pass without a word. Whether it ended without a result.
bool ReportRunFailure(QWidget* parent, const RunOutcome& run);

}  // namespace vintrel
