// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch_job.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/codepage.h"
#include "base/full_width.h"
#include "base/interrupted_writes.h"
#include "base/same_file.h"
#include "base/system_error_text.h"
#include "batch/catalogue_listing.h"
#include "batch/chart_picture.h"
#include "batch/chart_process.h"
#include "batch/closest_names.h"
#include "batch/progress_line.h"
#include "catalogue/catalogue_file.h"
#include "catalogue_tools/catalogue_check.h"
#include "catalogue_tools/catalogue_convert.h"
#include "catalogue_tools/file_bytes.h"
#include "chart/chart_definition.h"
#include "query/connection.h"
#include "query/run_errors.h"
#include "report/export_workflow.h"
#include "report/outcome_notes.h"
#include "report/run_waiter.h"
#include "report/run_workflow.h"
#include "workspace/param_type.h"
#include "workspace/run_checks.h"

namespace vintrel {
namespace {

constexpr std::string_view kUnreadableCatalogue = CatalogueFile::kUnreadableText;
constexpr std::string_view kRefusedValue =
    "の値に使用できない文字が含まれています（Shift-JIS で表せない文字、改行、0x1A）。";

void WriteFd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// One message on standard error. The shared texts break their lines with CR, as the window's
// boxes do; a terminal and a log want LF.
void Say(std::string_view text) {
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      line.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(text[i]);
    }
  }
  line.push_back('\n');
  WriteFd(STDERR_FILENO, line);
}

ExitStatus Fail(ExitStatus status, std::string_view text) {
  Say(text);
  return status;
}

std::string Quoted(std::string_view utf8) { return "「" + std::string(utf8) + "」"; }

// Loads `path` whole; otherwise says so, naming the file and the cause.
bool Load(const std::filesystem::path& path, QPCatalogue& catalogue) {
  const Status loaded = CatalogueFile(path).Load(catalogue);
  if (loaded) return true;
  Say(std::string(kUnreadableCatalogue) + "\r" + path.string() + "\r" + loaded.message());
  return false;
}

bool HasCategory(const QPCatalogue& catalogue, std::string_view name) {
  for (std::size_t c = 1; c < catalogue.size(); ++c)
    if (catalogue[c].Category == name) return true;
  return false;
}

// A value as the window's cell editor would take it: CP932, without CR, LF or 0x1A.
std::optional<std::string> ParameterValue(std::string_view utf8) {
  if (utf8.find_first_of("\r\n\x1A") != std::string_view::npos) return std::nullopt;
  return Utf8ToCp932(utf8);
}

bool HasParameter(const QPRec& query, std::string_view name) {
  for (const QPParam& param : query.Params)
    if (param.Name == name) return true;
  return false;
}

// Sets the values given; a failure's status, or nothing when all were set.
std::optional<ExitStatus> SetParameters(const BatchOptions& options, QPRec& query) {
  for (const ParamArgument& param : options.params) {
    // A name CP932 cannot hold names no parameter of the catalogue.
    const std::optional<std::string> name = Utf8ToCp932(param.name);
    if (!name || !HasParameter(query, *name))
      return Fail(ExitStatus::NotFound,
                  "クエリー" + Quoted(options.title) + "にパラメータ" + Quoted(param.name) + "がありません。");
    std::optional<std::string> value = ParameterValue(param.value);
    if (!value) return Fail(ExitStatus::Refused, "パラメータ" + Quoted(param.name) + std::string(kRefusedValue));
    SetParamValue(query, *name, std::move(*value));
  }
  // Dates and numbers as the window's editors leave them: "2024/1/5" in the date's format,
  // "２０" as "20". A value that fits no shape is refused by the run's checks.
  NormaliseValues(query);
  // As the window tints them: "２０" looks like "20" but matches nothing "20" would.
  for (const QPParam& param : query.Params) {
    const std::optional<std::string> value = Cp932ToUtf8(param.UpdateValue);
    if (value && HasFullWidthForms(*value))
      Say("パラメータ" + Quoted(Cp932ToUtf8(param.Name).value_or(std::string())) + ": " + std::string(kFullWidthHint));
  }
  return std::nullopt;
}

std::vector<std::string> CategoryNames(const QPCatalogue& catalogue) {
  std::vector<std::string> names;
  // The first category is the window's placeholder.
  for (std::size_t c = 1; c < catalogue.size(); ++c)
    if (std::optional<std::string> name = Cp932ToUtf8(catalogue[c].Category)) names.push_back(*name);
  return names;
}

std::vector<std::string> TitleNames(const QPCatalogue& catalogue, std::string_view categoryCp932) {
  std::vector<std::string> names;
  for (const QPData& category : catalogue.categories())
    if (category.Category == categoryCp932)
      for (const QPRec& query : category.Queries)
        if (std::optional<std::string> name = Cp932ToUtf8(query.Title)) names.push_back(*name);
  return names;
}

// After an unknown name: the closest of `names`, and where all of them are listed.
std::string Suggestions(std::string_view typed, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : ClosestNames(typed, names)) text += Quoted(name);
  if (!text.empty()) text = "\r近い名前: " + text;
  return text + "\rすべての名前は --list で表示できます。";
}

// The blank parameters' names, for their refusal.
std::vector<std::string> BlankNames(const QPRec& query) {
  std::vector<std::string> names;
  for (const std::string& name : BlankParameterNames(query)) names.push_back(Cp932ToUtf8(name).value_or(std::string()));
  return names;
}

// What a failed save of the file or of --chart's picture ends the job with (a result the chart
// cannot be made of is Refused, a check that said no).
ExitStatus SaveExit(StatusKind kind) {
  switch (kind) {
    case StatusKind::Refused:
      return ExitStatus::Refused;
    case StatusKind::Cancelled:
      return ExitStatus::Cancelled;
    default:
      return ExitStatus::NotWritten;
  }
}

// What a note ends the job with; nullopt for a file saved all the same.
std::optional<ExitStatus> NoteExit(const OutcomeNote& note) {
  switch (note.subject) {
    case NoteSubject::SaveFailed:
      return SaveExit(note.kind);
    case NoteSubject::RunFailed:
      // Every check's refusal, and a backend's own (several statements, a writing one), is Refused.
      if (note.kind == StatusKind::Cancelled) return ExitStatus::Cancelled;
      return note.kind == StatusKind::Refused ? ExitStatus::Refused : ExitStatus::RunFailed;
    // The file was saved, but with only part of the sheet: not the report that was asked for.
    case NoteSubject::SheetPartFilled:
      return ExitStatus::NotWritten;
    case NoteSubject::ChartLeftOut:
    case NoteSubject::CharactersReplaced:
    case NoteSubject::TextsCut:
      break;
  }
  return std::nullopt;
}

// Says the notes on the run and its save; the exit status of the first that ends the job.
std::optional<ExitStatus> SayNotes(const RunOutcome& run, const ExportOutcome* saved, const QPRec& query) {
  std::optional<ExitStatus> ended;
  for (const OutcomeNote& note : OutcomeNotes(&run, saved, NoteReader::CommandLine, BlankNames(query))) {
    Say(note.text);
    if (!ended) ended = NoteExit(note);
  }
  return ended;
}

// A write of `target` that was cut off earlier left it part new, part old; the old content goes
// back before the file is written again, so that this write starts from a whole file and
// leaves no copy behind. False, said, when that failed: the file is then not written.
bool RestoreInterrupted(const std::filesystem::path& target) {
  const std::vector<InterruptedWrite> writes = FindInterruptedWrites(target);
  if (writes.empty()) return true;
  if (const Status restored = RestoreInterruptedWrites(writes); !restored) {
    Say(restored.message());
    return false;
  }
  Say(writes.front().target.string() + " の保存が途中で止まっていたため、控え " + writes.front().copy.string() +
      " から元に戻しました。");
  return true;
}

// What the save knows of the result: an xlsx workbook carries the chart the query's block names.
// A "[chart]" line that cannot be read is a warning, and the workbook goes without the chart.
ExportContext SaveContext(const BatchOptions& options, const QPRec& query) {
  ExportContext context(options.title);
  const ExportFormatRow* row = FormatInfo(options.format);
  if (!row || !row->carriesChart || query.ChartLines.empty()) return context;
  ChartDefinition chart;
  if (const Status read = ParseChartDefinition(query.ChartLines.front(), chart); !read)
    Say("[chart] 行を読めないため、グラフなしで保存します。" + read.message());
  else
    context.chart = std::move(chart);
  return context;
}

// A path given on the command line, against the caller's folder; nullopt, said, when that fails.
std::optional<std::filesystem::path> Absolute(const std::string& given) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(given, error);
  if (!error) return path;
  Say("ファイル " + given + " を保存できません。" + SystemErrorText(error.value()));
  return std::nullopt;
}

}  // namespace

ExitStatus ListJob(const BatchOptions& options) {
  QPCatalogue catalogue;
  if (!Load(options.catalogue, catalogue)) return ExitStatus::NotFound;
  WriteFd(STDOUT_FILENO, ListCatalogue(catalogue));
  return ExitStatus::Written;
}

ExitStatus CheckJob(const BatchOptions& options) {
  std::string bytes;
  if (const Status read = ReadFileBytes(options.catalogue, bytes); !read)
    return Fail(ExitStatus::NotFound, read.message());
  const CatalogueCheck check = CheckCatalogue(bytes);
  const std::vector<Finding>& findings = check.findings;
  std::string report;
  for (const Finding& finding : findings) report += FormatFinding(options.catalogue, finding) + "\n";
  if (const std::string notes = NotesSummary(options.catalogue, check.noteLines); !notes.empty())
    report += notes + "\n";
  report += CheckSummary(options.catalogue, findings.size()) + "\n";
  WriteFd(STDOUT_FILENO, report);
  return findings.empty() ? ExitStatus::Written : ExitStatus::Refused;
}

ExitStatus ConvertJob(const BatchOptions& options) {
  const ConvertResult result = ConvertCatalogueFile(options.catalogue, options.convertedTo);
  if (result.outcome != ConvertOutcome::Written)
    Say(result.status.message());
  else if (!options.quiet)
    WriteFd(STDOUT_FILENO, options.convertedTo + " に保存しました。\n");
  return static_cast<ExitStatus>(static_cast<int>(result.outcome));
}

namespace {

ExitStatus RunStages(const BatchOptions& options, const std::atomic<bool>& stop, bool showProgress,
                     std::string_view argv0, ExitStatus& stage) {
  // The paths against the caller's folder, before the move into the catalogue's.
  std::optional<std::filesystem::path> output, chartImage;
  if (!options.output.empty() && !(output = Absolute(options.output))) return ExitStatus::NotWritten;
  if (!options.chart.empty() && !(chartImage = Absolute(options.chart))) return ExitStatus::NotWritten;
  // The picture written over the saved file would leave only the picture.
  if (output && chartImage && SameFile(*output, *chartImage))
    return Fail(ExitStatus::Usage, "--chart と保存先のファイルが同じです: " + options.chart);
  std::error_code error;
  const std::filesystem::path cataloguePath = std::filesystem::absolute(options.catalogue, error);
  if (error) return Fail(ExitStatus::NotFound, std::string(kUnreadableCatalogue) + "\r" + options.catalogue);

  QPCatalogue catalogue;
  if (!Load(cataloguePath, catalogue)) return ExitStatus::NotFound;
  const std::optional<std::string> category = Utf8ToCp932(options.category);
  const std::optional<std::string> title = Utf8ToCp932(options.title);
  QPRec* found = category && title ? catalogue.FindQuery(*category, *title) : nullptr;
  if (!found) {
    if (!category || !HasCategory(catalogue, *category))
      return Fail(ExitStatus::NotFound, "カテゴリ" + Quoted(options.category) + "がありません。" +
                                            Suggestions(options.category, CategoryNames(catalogue)));
    return Fail(ExitStatus::NotFound, "カテゴリ" + Quoted(options.category) + "にクエリー" + Quoted(options.title) +
                                          "がありません。" +
                                          Suggestions(options.title, TitleNames(catalogue, *category)));
  }
  QPRec& query = *found;
  if (const std::optional<ExitStatus> failed = SetParameters(options, query)) return *failed;
  std::optional<ChartRecordSink> chart;
  if (chartImage) {
    ChartDefinition definition;
    if (const Status named = QueryChart(query, options.title, definition); !named)
      return Fail(ExitStatus::Refused, named.message());
    chart.emplace(std::move(definition));
  }
  // Found before the move into the catalogue's folder, where a relative argv[0] means nothing.
  const std::filesystem::path chartProgram = ChartProgramBeside(argv0);

  // Relative paths in connection strings mean the catalogue's folder, as for the window
  // started there.
  if (::chdir(cataloguePath.parent_path().c_str()) != 0)
    return Fail(ExitStatus::NotFound,
                std::string(kUnreadableCatalogue) + "\r" + cataloguePath.string() + "\r" + SystemErrorText(errno));

  // Before the first record is written: the file is written as the records come.
  if (const Status trusted = CheckInterruptedWritesFolder(); !trusted && (output || chartImage)) Say(trusted.message());
  if (output && !RestoreInterrupted(*output)) return ExitStatus::NotWritten;
  if (chartImage && !RestoreInterrupted(*chartImage)) return ExitStatus::NotWritten;
  stage = ExitStatus::RunFailed;
  ProgressLine progress(STDERR_FILENO, showProgress);
  Connection connection;
  connection.SetTimeouts(options.timeoutSeconds, options.timeoutSeconds);
  RunCallbacks callbacks;
  // Nobody is there to answer the window's question: the command line answered it.
  if (options.allowBlank) callbacks.confirmBlankParameters = [] { return true; };
  callbacks.progress = [&](std::size_t records) { progress.SetRecords(records); };
  bool finishing = false;
  callbacks.wait = [&](const std::function<void()>& work, const std::function<void()>& tick,
                       const std::function<void()>& cancel) {
    // The first wait is the run, the second the closing step of the file.
    if (finishing) progress.StartWriting();
    WaitOnWorkerThread(
        work,
        [&] {
          tick();
          progress.Draw();
        },
        cancel);
    finishing = true;
  };
  callbacks.stop = &stop;
  if (chart) callbacks.records = &*chart;
  if (output) {
    const StreamedExport done = RunAndExport(connection, MakeRunRequest(query), callbacks, options.format,
                                             output->string(), SaveContext(options, query));
    progress.Clear();
    if (const std::optional<ExitStatus> ended = SayNotes(done.run, &done.saved, query)) return *ended;
  } else {
    // The chart alone: its columns are kept as the records pass, and no other file is written.
    RunOutcome run = ExecuteRun(connection, MakeRunRequest(query), callbacks);
    progress.Clear();
    if (!run.status) return SayNotes(run, nullptr, query).value_or(ExitStatus::RunFailed);
    chart->Records(run.result);
  }
  if (!chart) return ExitStatus::Written;
  stage = ExitStatus::NotWritten;
  const ChartPictureRequest request{chartProgram, *chartImage, options.chartSize, options.title};
  if (const Status drawn = SaveChartPicture(chart->records(), request, stop); !drawn)
    return Fail(SaveExit(drawn.kind()), drawn.message());
  return ExitStatus::Written;
}

}  // namespace

ExitStatus RunJob(const BatchOptions& options, const std::atomic<bool>& stop, bool showProgress,
                  std::string_view argv0) {
  // What a lack of memory ends: the load, the run or the save, by how far the job has come.
  ExitStatus stage = ExitStatus::NotFound;
  try {
    return RunStages(options, stop, showProgress, argv0, stage);
  } catch (const std::bad_alloc&) {
    switch (stage) {
      case ExitStatus::RunFailed:
        return Fail(stage, FailureSentence(StatusKind::OutOfMemory, RunPhase::Execute, 0));
      case ExitStatus::NotWritten:
        return Fail(stage, std::string(kSaveOutOfMemoryText));
      default:
        return Fail(stage, std::string(CatalogueFile::kOutOfMemoryText));
    }
  }
}

}  // namespace vintrel
