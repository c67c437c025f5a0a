// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/query_run.h"

#include "app/message_boxes.h"
#include "app/run_dialog.h"
#include "report/outcome_notes.h"

namespace vintrel {

// Joins the run workflow to the window. RunQuery hands ExecuteRun callbacks that ask, show
// progress and wait behind the run dialog; ReportRunFailure then turns the outcome into message
// boxes.
RunOutcome RunQuery(QWidget* parent, Connection& connection, const RunRequest& request) {
  RunCallbacks callbacks;
  callbacks.confirmBlankParameters = [parent] {
    return ConfirmBox(parent, QString::fromUtf8(kBlankParameterQuestion.data(),
                                                static_cast<qsizetype>(kBlankParameterQuestion.size())));
  };
  // The dialog is looked up at each call, so a count that arrives while none is open is dropped.
  callbacks.progress = [](std::size_t records) {
    if (RunDialog* dialog = RunDialog::Current()) dialog->ShowRecordsFetched(records);
  };
  // The workflow passes tick before cancel, but RunDialog::Run takes cancel before tick: mind the
  // swap.
  callbacks.wait = [parent](const std::function<void()>& work, const std::function<void()>& tick,
                            const std::function<void()>& cancel) { RunDialog::Run(parent, work, cancel, tick); };
  return ExecuteRun(connection, request, callbacks);
}

bool ReportRunFailure(QWidget* parent, const RunOutcome& run) {
  for (const OutcomeNote& note : OutcomeNotes(&run, nullptr, NoteReader::Window)) NoteBox(parent, note);
  return !run.status;
}

}  // namespace vintrel
