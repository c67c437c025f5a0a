// SPDX-License-Identifier: GPL-3.0-or-later
// The notes after a run and its save: each alone, all in their one order, a failure said alone,
// and a run's failure as the window and the command line word it.
#include "report/outcome_notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "query/run_errors.h"

namespace vintrel {
namespace {

using Severity = NoteSeverity;
using Subject = NoteSubject;

// The expected texts are written out in full so the tests pin the wording. The counts inside them,
// 3 characters and 2 texts, have to match the numbers passed to Saved in the cases below. The
// chart and memory texts go in through a Status and must come back unchanged.
const std::string kChartLeftOut = "グラフにする行がありません。グラフなしで保存しました。";
const std::string kReplaced = "Shift-JISで表せない文字が 3 文字あったため、「?」に置き換えて保存しました。";
const std::string kCut =
    "Excelのセルに入りきらない長い文字列が 2 件あったため、32767 文字までに切り詰めて保存しました。";
const std::string kPartFilled = "メモリが不足しています";

// Builds a save that succeeded, as status keeps its default. The two optional statuses are set
// only when asked for, so a case with nothing set also shows that an untouched ExportOutcome
// yields no note.
ExportOutcome Saved(bool chartLeftOut, std::size_t replaced, std::size_t cut, bool partFilled) {
  ExportOutcome saved;
  if (chartLeftOut) saved.chartLeftOut = Status::Refused(kChartLeftOut);
  saved.replaced = replaced;
  saved.cut = cut;
  if (partFilled) saved.filled = Status::Fail(StatusKind::OutOfMemory, kPartFilled);
  return saved;
}

RunOutcome Outcome(RunStage stage, Status status) {
  RunOutcome run;
  run.stage = stage;
  run.status = std::move(status);
  return run;
}

// The three warnings carry StatusKind::Ok even though the chart's own status is Refused. Only the
// part-filled note passes on the kind of the status it came from, here OutOfMemory, and it is an
// error although the file was saved.
OutcomeNote ChartNote() { return {Severity::Warning, Subject::ChartLeftOut, StatusKind::Ok, kChartLeftOut}; }
OutcomeNote ReplacedNote() { return {Severity::Warning, Subject::CharactersReplaced, StatusKind::Ok, kReplaced}; }
OutcomeNote CutNote() { return {Severity::Warning, Subject::TextsCut, StatusKind::Ok, kCut}; }
OutcomeNote FilledNote() { return {Severity::Error, Subject::SheetPartFilled, StatusKind::OutOfMemory, kPartFilled}; }

TEST(OutcomeNotes, ASavedFilesNotesComeAloneOrTogetherInOneOrder) {
  struct Case {
    const char* name;
    ExportOutcome saved;
    std::vector<OutcomeNote> notes;
  };
  // The last case sets everything at once and so fixes the order: chart, replaced characters, cut
  // texts, part-filled sheet. The vectors are compared element by element, so a swapped pair
  // fails.
  const Case cases[] = {
      {"nothing to say", Saved(false, 0, 0, false), {}},
      {"chart left out", Saved(true, 0, 0, false), {ChartNote()}},
      {"characters replaced", Saved(false, 3, 0, false), {ReplacedNote()}},
      {"texts cut", Saved(false, 0, 2, false), {CutNote()}},
      {"sheet part-filled", Saved(false, 0, 0, true), {FilledNote()}},
      {"all", Saved(true, 3, 2, true), {ChartNote(), ReplacedNote(), CutNote(), FilledNote()}},
  };
  const RunOutcome ran = Outcome(RunStage::Ran, Status::Ok());
  for (const Case& c : cases)
    for (const NoteReader reader : {NoteReader::Window, NoteReader::CommandLine}) {
      // A null run stands for a save of a result already held. The notes on a saved file are
      // worded the same for both readers.
      EXPECT_EQ(OutcomeNotes(nullptr, &c.saved, reader), c.notes) << c.name;
      // The run that fed a streamed save adds nothing once it succeeded.
      EXPECT_EQ(OutcomeNotes(&ran, &c.saved, reader), c.notes) << c.name;
    }
}

// A failed save is said alone: the counts of a file not saved mean nothing, and the run it
// cancelled is not the cause. A failed run saved nothing either.
TEST(OutcomeNotes, AFailureIsSaidAlone) {
  // Everything that could give a note is set here, so the single expected note proves that a
  // failed status suppresses all the others.
  ExportOutcome failed = Saved(true, 3, 2, true);
  failed.status = Status::Fail("ファイル out.csv を保存できません。");
  ExportOutcome stopped;
  stopped.status = Status::Fail(StatusKind::Cancelled, "保存を中止しました。");
  // On its own this run would give a RunFailed note, as the last case of the next test shows.
  // Paired with a failed save it must give none.
  const RunOutcome cancelledForIt = Outcome(RunStage::Ran, Status::Fail(StatusKind::Cancelled, kCancelledText));
  const RunOutcome timedOut = Outcome(RunStage::Ran, Status::Fail(StatusKind::TimedOut, "時間切れです。"));
  const ExportOutcome notWritten;  // the stream had not failed when the run did
  for (const NoteReader reader : {NoteReader::Window, NoteReader::CommandLine}) {
    EXPECT_EQ(OutcomeNotes(&cancelledForIt, &failed, reader),
              std::vector<OutcomeNote>(
                  {{Severity::Error, Subject::SaveFailed, StatusKind::Failed, "ファイル out.csv を保存できません。"}}));
    // A save the user stopped is told as information, not as an error, but under the same
    // SaveFailed subject.
    EXPECT_EQ(OutcomeNotes(&cancelledForIt, &stopped, reader),
              std::vector<OutcomeNote>(
                  {{Severity::Information, Subject::SaveFailed, StatusKind::Cancelled, "保存を中止しました。"}}));
    // Here the save's status is still at its default, which counts as success, so the run's
    // failure has to be looked at too. Only subject and kind are compared because the text of a
    // timeout differs between the readers.
    const std::vector<OutcomeNote> notes = OutcomeNotes(&timedOut, &notWritten, reader);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].subject, Subject::RunFailed);
    EXPECT_EQ(notes[0].kind, StatusKind::TimedOut);
  }
}

TEST(OutcomeNotes, ARunsFailureAsTheWindowAndTheCommandLineWordIt) {
  // Only the window adds this hint, and only to a timeout, since it points to a menu. The texts
  // break lines with a bare \r.
  const std::string hint =
      "\r時間切れまでの時間は、メニューの「設定」→「時間切れ設定」で変えられます（5秒・30秒・3分・10分・無制限）。";
  // Stage, kind and text go into the run; window, commandLine and severity are what must come out.
  struct Case {
    RunStage stage;
    StatusKind kind;
    std::string text;
    std::optional<std::string> window;  // nullopt: the window says nothing
    std::string commandLine;
    Severity severity;
  };
  // The window puts the text in its error frame for an unreadable text and for failures of the run
  // itself, shows a forbidden word, a wrong value or a cancel as it is, and keeps silent on
  // blanks. The command line gives the plain text, adding the blank names and the option only for
  // blank parameters.
  const Case cases[] = {
      {RunStage::BlankText, StatusKind::Refused, std::string(kBlankSqlText), std::nullopt, std::string(kBlankSqlText),
       Severity::Warning},
      {RunStage::BlankParameters, StatusKind::Refused, std::string(kBlankParameterRefusal), std::nullopt,
       std::string(kBlankParameterRefusal) +
           "\r空欄のパラメータ: 「開始日」、「担当」\r空欄のままでも実行するには --allow-blank を付けてください。",
       Severity::Warning},
      {RunStage::ForbiddenWord, StatusKind::Refused, std::string(kForbiddenWordText), std::string(kForbiddenWordText),
       std::string(kForbiddenWordText), Severity::Warning},
      {RunStage::WrongValue, StatusKind::Refused, "「件数」は数値ではありません。", "「件数」は数値ではありません。",
       "「件数」は数値ではありません。", Severity::Warning},
      {RunStage::Unreadable, StatusKind::Refused, std::string(kUnreadableSqlText),
       "実行時にエラーが発生しました。\rエラー内容[" + std::string(kUnreadableSqlText) + "]",
       std::string(kUnreadableSqlText), Severity::Warning},
      {RunStage::Ran, StatusKind::Refused, kSeveralStatementsText,
       "実行時にエラーが発生しました。\rエラー内容[" + std::string(kSeveralStatementsText) + "]",
       kSeveralStatementsText, Severity::Warning},
      {RunStage::Ran, StatusKind::Failed, "no such table: t",
       "実行時にエラーが発生しました。\rエラー内容[no such table: t]", "no such table: t", Severity::Warning},
      {RunStage::Ran, StatusKind::TimedOut, "時間切れです。",
       "実行時にエラーが発生しました。\rエラー内容[時間切れです。]" + hint, "時間切れです。", Severity::Warning},
      {RunStage::Ran, StatusKind::Cancelled, kCancelledText, kCancelledText, kCancelledText, Severity::Information},
  };
  for (const Case& c : cases) {
    const RunOutcome run = Outcome(c.stage, Status::Fail(c.kind, c.text));
    const std::vector<OutcomeNote> window = OutcomeNotes(&run, nullptr, NoteReader::Window);
    // Silence means no note at all, not a note with an empty text.
    if (c.window)
      EXPECT_EQ(window, std::vector<OutcomeNote>({{c.severity, Subject::RunFailed, c.kind, *c.window}})) << c.text;
    else
      EXPECT_TRUE(window.empty()) << c.text;
    // The blank names are passed in every case, yet only the BlankParameters text may mention
    // them.
    EXPECT_EQ(OutcomeNotes(&run, nullptr, NoteReader::CommandLine, {"開始日", "担当"}),
              std::vector<OutcomeNote>({{c.severity, Subject::RunFailed, c.kind, c.commandLine}}))
        << c.text;
  }
}

}  // namespace
}  // namespace vintrel
