// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the run command: the workflow's run (report/run_workflow.h) with the blank-
// parameter question in the window's box, waiting behind the run dialog, which shows the
// records fetched so far.
#include <QWidget>

#include "query/connection.h"
#include "report/run_workflow.h"

namespace vintrel {

RunOutcome RunQuery(QWidget* parent, Connection& connection, const RunRequest& request);

}  // namespace vintrel
