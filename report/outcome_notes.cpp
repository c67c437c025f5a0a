// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/outcome_notes.h"

#include <optional>
#include <string_view>

#include "query/run_errors.h"
#include "report/export_workflow.h"

namespace vintrel {
namespace {

// The window's run-error box around the data layer's text.
constexpr std::string_view kRunErrorStart = "実行時にエラーが発生しました。\rエラー内容[";
constexpr std::string_view kRunErrorEnd = "]";
// After a time-out: where the user changes it, by the menu's own words.
constexpr std::string_view kTimeOutHint =
    "時間切れまでの時間は、メニューの「設定」→「時間切れ設定」で変えられます（5秒・30秒・3分・10分・無制限）。";

std::string Quoted(std::string_view utf8) { return "「" + std::string(utf8) + "」"; }

// The refusal of blank parameters on the command line, naming them and the option that runs anyway.
std::string BlankParametersText(const std::vector<std::string>& names) {
  std::string named;
  for (const std::string& name : names) named += (named.empty() ? "" : "、") + Quoted(name);
  return std::string(kBlankParameterRefusal) + "\r空欄のパラメータ: " + named +
         "\r空欄のままでも実行するには --allow-blank を付けてください。";
}

// The run's failure as the window words it; nullopt where it says nothing.
std::optional<std::string> WindowRunText(const RunOutcome& run) {
  switch (run.stage) {
    case RunStage::BlankText:
    case RunStage::BlankParameters:
      return std::nullopt;
    case RunStage::ForbiddenWord:
    case RunStage::WrongValue:
      return run.status.message();
    case RunStage::Unreadable:
    case RunStage::Ran:
      break;
  }
  if (run.status.kind() == StatusKind::Cancelled) return std::string(kCancelledText);
  std::string text = std::string(kRunErrorStart) + run.status.message() + std::string(kRunErrorEnd);
  if (run.status.kind() == StatusKind::TimedOut) text += "\r" + std::string(kTimeOutHint);
  return text;
}

std::optional<std::string> RunText(const RunOutcome& run, NoteReader reader,
                                   const std::vector<std::string>& blankParameters) {
  if (reader == NoteReader::Window) return WindowRunText(run);
  if (run.stage == RunStage::BlankParameters) return BlankParametersText(blankParameters);
  return run.status.message();
}

OutcomeNote Note(NoteSeverity severity, NoteSubject subject, StatusKind kind, std::string text) {
  return {severity, subject, kind, std::move(text)};
}

}  // namespace

std::vector<OutcomeNote> OutcomeNotes(const RunOutcome* run, const ExportOutcome* saved, NoteReader reader,
                                      const std::vector<std::string>& blankParameters) {
  std::vector<OutcomeNote> notes;
  // A save that failed cancelled the run it was fed by: its failure is the cause.
  if (saved && !saved->status) {
    const StatusKind kind = saved->status.kind();
    notes.push_back(Note(kind == StatusKind::Cancelled ? NoteSeverity::Information : NoteSeverity::Error,
                         NoteSubject::SaveFailed, kind, saved->status.message()));
    return notes;
  }
  if (run && !run->status) {
    const StatusKind kind = run->status.kind();
    if (std::optional<std::string> text = RunText(*run, reader, blankParameters))
      notes.push_back(Note(kind == StatusKind::Cancelled ? NoteSeverity::Information : NoteSeverity::Warning,
                           NoteSubject::RunFailed, kind, std::move(*text)));
    return notes;
  }
  if (!saved) return notes;
  if (!saved->chartLeftOut)
    notes.push_back(
        Note(NoteSeverity::Warning, NoteSubject::ChartLeftOut, StatusKind::Ok, saved->chartLeftOut.message()));
  if (saved->replaced > 0)
    notes.push_back(Note(NoteSeverity::Warning, NoteSubject::CharactersReplaced, StatusKind::Ok,
                         ReplacedCharactersText(saved->replaced)));
  if (saved->cut > 0)
    notes.push_back(Note(NoteSeverity::Warning, NoteSubject::TextsCut, StatusKind::Ok, CutTextsText(saved->cut)));
  if (!saved->filled)
    notes.push_back(
        Note(NoteSeverity::Error, NoteSubject::SheetPartFilled, saved->filled.kind(), saved->filled.message()));
  return notes;
}

}  // namespace vintrel
