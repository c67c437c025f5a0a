// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_command.h"

#include <QChartView>
#include <QFile>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/busy_cursor.h"
#include "app/chart_pane.h"
#include "app/chart_size_dialog.h"
#include "app/main_form_ui.h"
#include "app/message_boxes.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "export/proposed_name.h"
#include "opener/xdg_file_opener.h"
#include "report/outcome_notes.h"
#include "report/progress_text.h"

namespace vintrel {
namespace {

const QString kSavedTo = QStringLiteral("保存先 ");
const QString kSaveCancelled = QStringLiteral("保存を中止しました");
const QString kOpenSavedFile = QStringLiteral("保存作業が終了しました、ファイルを開きますか？");

// "表示中の 1,234 件": the records a sort or a filter shows, which a save writes.
QString ShownRecordsText(const ResultModel& result) {
  return QStringLiteral("表示中の ") + QString::fromStdString(GroupedCount(result.result().RecordCount())) +
         QStringLiteral(" 件");
}

}  // namespace

ExportCommand::ExportCommand(QWidget& window, TMainFormUi& ui)
    : window_(window), ui_(ui), dialogs_(&window), opener_(std::make_unique<XdgFileOpener>()) {}

QString ExportCommand::ProposedName(std::string_view extension) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return QString::fromStdString(ProposedFileName(ui_.ResultPane1->resultTitle().toStdString(), local, extension));
}

void ExportCommand::SaveChartImage() {
  if (!ui_.ChartPane1->ShowsChart()) {
    NoticeBox(&window_, QStringLiteral("保存するグラフがありません。"));
    return;
  }
  // Drawn at the size chosen, not grabbed from the pane.
  const QSize pane = ui_.ChartPane1->chartView()->size();
  ChartSizeDialog sizes(pane, dialogs_.ChartSizeChoice(), &window_);
  if (sizes.exec() != QDialog::Accepted) return;
  dialogs_.SetChartSizeChoice(sizes.Choice());
  const QSize size = ChartSizeOf(sizes.Choice(), pane).value_or(pane);
  const std::optional<QString> path = dialogs_.Ask(dialogs_.ImageDialog(), ProposedName(".png"));
  if (!path) return;
  Status saved = Status::Ok();
  {
    BusyCursor busy;
    saved = ui_.ChartPane1->SaveImage(QFile::encodeName(*path).toStdString(), size);
  }
  if (!saved) {
    ErrorReportBox(&window_, QString::fromUtf8(saved.message()));
    return;
  }
  ui_.SetStatusText(kSavedTo + *path);
}

void ExportCommand::Export(ExportFormat format) {
  ResultModel& result = *ui_.PubGrid->resultModel();
  if (!result.HasResult()) return;
  result.SettleFilter();
  if (const Status fits = CheckExportLimits(result.result(), format); !fits) {
    WarningBox(&window_, QString::fromUtf8(fits.message()));
    return;
  }
  // A sort or a filter saves the records shown, and the dialog says so.
  const QString caption =
      result.result().ShowsAllRecords() ? QString() : ShownRecordsText(result) + QStringLiteral("を保存");
  const std::optional<QString> path =
      dialogs_.Ask(dialogs_.Dialog(format), ProposedName(FormatInfo(format)->extension), caption);
  if (!path) return;
  const DetachedGrid detached(*ui_.PubGrid);
  // The workbook carries the chart shown beside the grid, else the one the query names.
  const std::optional<ChartDefinition> chart =
      ui_.ChartPane1->isHidden() ? ui_.ChartPane1->QueryChart() : ui_.ChartPane1->Definition();
  const ResultSaver::Outcome saved =
      saver_.Save(&window_, result.result(), format, QFile::encodeName(*path).toStdString(),
                  {ui_.ResultPane1->resultTitle().toStdString(), chart});
  const ExportOutcome& written = saved.saved;
  if (saved.cancelled) {
    ui_.PubGrid->Attach();
    ui_.SetStatusText(kSaveCancelled);
    return;
  }
  const std::vector<OutcomeNote> notes = OutcomeNotes(nullptr, &written, NoteReader::Window);
  if (!written.status) {
    ui_.PubGrid->Attach();
    for (const OutcomeNote& note : notes) NoteBox(&window_, note);
    return;
  }
  EndExport(*path, notes);
}

void ExportCommand::EndExport(const QString& path, const std::vector<OutcomeNote>& notes) {
  ResultModel& result = *ui_.PubGrid->resultModel();
  ui_.SetStatusText(kSavedTo + path +
                    (result.result().ShowsAllRecords()
                         ? QString()
                         : QStringLiteral("（") + ShownRecordsText(result) + QStringLiteral("）")));
  // The file was saved: the warnings come before the question, an error (a sheet filled only in
  // part) once the closing steps ran.
  for (const OutcomeNote& note : notes)
    if (note.severity != NoteSeverity::Error) NoteBox(&window_, note);
  if (ConfirmBox(&window_, kOpenSavedFile)) {
    BusyCursor busy;
    OpenSaved(path);
  }
  // The grid comes back as the user left it: current cell, selection, scroll position.
  ui_.PubGrid->Attach();
  for (const OutcomeNote& note : notes)
    if (note.severity == NoteSeverity::Error) NoteBox(&window_, note);
}

void ExportCommand::OpenSaved(const QString& path) {
  const std::string file = QFile::encodeName(path).toStdString();
  const std::string message = KanrenBootMessage(opener_->Open(file), file);
  if (!message.empty()) NoticeBox(&window_, QString::fromUtf8(message));
}

}  // namespace vintrel
