// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user is told after a run and the save of its records, composed once for the window
// and vintrel-batch: one note per thing to say, each with its severity and its Japanese text,
// always in this order: the save's failure, the run's failure, the chart left out of the
// workbook, characters written as '?', texts cut to what a cell holds, a sheet filled only in
// part. A failed save or run is said alone: nothing after it was saved.
#include <string>
#include <vector>

#include "base/status.h"
#include "export/export_format.h"
#include "report/run_workflow.h"

namespace vintrel {

// As the window's boxes show it.
enum class NoteSeverity {
  Information,  // a cancel the user asked for
  Warning,      // a refusal of the run, its failure, or a file saved all the same
  Error,        // the file is not saved, or not as asked for
};

enum class NoteSubject { SaveFailed, RunFailed, ChartLeftOut, CharactersReplaced, TextsCut, SheetPartFilled };

struct OutcomeNote {
  NoteSeverity severity = NoteSeverity::Warning;
  NoteSubject subject = NoteSubject::RunFailed;
  // The failure's kind, which a program's exit status follows; Ok for a file saved all the same.
  StatusKind kind = StatusKind::Ok;
  std::string text;  // UTF-8, lines broken with CR

  bool operator==(const OutcomeNote&) const = default;
};

// Who reads the notes: the two word a run's failure differently.
enum class NoteReader {
  // The data layer's failure (and an unreadable text) inside the run-error text, a time-out
  // with where to change it; nothing for a blank text or blank parameters, which the user left
  // so and declined to run.
  Window,
  // The failure's own text; blank parameters named, with the option that runs anyway.
  CommandLine,
};

// The notes on `run` and on `saved`, each given when there was one. `blankParameters`: the
// blank parameters' names (UTF-8), for the command line's refusal of them.
std::vector<OutcomeNote> OutcomeNotes(const RunOutcome* run, const ExportOutcome* saved, NoteReader reader,
                                      const std::vector<std::string>& blankParameters = {});

}  // namespace vintrel
