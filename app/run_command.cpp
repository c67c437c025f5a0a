// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_command.h"

#include <QAction>
#include <QComboBox>
#include <QStringList>
#include <cstdint>
#include <utility>

#include "app/catalogue_session.h"
#include "app/chart_pane.h"
#include "app/cp932_text.h"
#include "app/main_form_ui.h"
#include "app/param_lists.h"
#include "app/query_choice.h"
#include "app/query_run.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "app/window_placement.h"
#include "app/window_settings.h"
#include "query/connection.h"
#include "workspace/param_type.h"
#include "workspace/run_checks.h"

namespace vintrel {
namespace {

QStringList ColumnNames(const ResultGrid& grid) {
  const ResultModel& model = *grid.resultModel();
  QStringList names;
  for (int c = 0; c < model.columnCount(); ++c)
    names << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return names;
}

}  // namespace

void RunCommand::Run() {
  // As if the editor had closed: a date or number typed in another shape runs in its normal form.
  choice_.NormaliseValues();
  const QPRec& query = choice_.Selected();
  RunOutcome run =
      RunQuery(&window_, connection_,
               {query.Connect, ui_.Memo1->Text(), HasBlankParameter(query), TypeRefusal(query, lists_.Filled())});
  // The widths set by hand on the result about to go.
  if (run.status) KeepColumnWidths();
  // The shown result is held on this side, apart from the connection closed for the run: it
  // stays, with its chart, and says that the run after it failed.
  if (!run.status && run.started()) ui_.ResultPane1->MarkLastRunFailed();
  if (ReportRunFailure(&window_, run)) return;
  const auto records = static_cast<std::int64_t>(run.result.RecordCount());
  ui_.ResultPane1->SetResultTitle(ShowCp932(query.Title));
  ui_.ChartPane1->SetTitle(ShowCp932(query.Title));
  // A query that names its chart shows it with its rows.
  ui_.ChartPane1->ExpectQueryChart(query.ChartLines);
  if (!query.ChartLines.empty() && ui_.ChartPane1->isHidden()) placement_.ShowOrHideChart();
  ui_.PubGrid->ShowResult(std::move(run.result));
  ui_.SetStatusText(QString::fromUtf8(RunSummary(records, run.elapsed)));
  ui_.PubGrid->ApplyDefaultWidths();
  ui_.PubGrid->NarrowColumns();
  shownQuery_ = QueryKey{session_.Path(), ui_.ComboBox1->currentText(), ui_.ComboBox2->currentText()};
  if (const auto widths = ReadColumnWidths(WindowSettingsPath(), *shownQuery_, ColumnNames(*ui_.PubGrid)))
    ui_.PubGrid->SetColumnWidths(*widths);
}

void RunCommand::KeepColumnWidths() {
  ResultGrid& grid = *ui_.PubGrid;
  if (!shownQuery_ || !grid.WidthsSetByHand()) return;
  grid.ClearWidthsSetByHand();
  // A settings file that cannot be written costs only the widths next time: not worth a box.
  static_cast<void>(WriteColumnWidths(WindowSettingsPath(), *shownQuery_, ColumnNames(grid), grid.ColumnWidths()));
}

void RunCommand::SetTimeOut(QAction& item) {
  const int seconds = item.data().toInt();
  // The result already fetched stays shown and exportable: it lives on this side.
  connection_.Close();
  connection_.SetTimeouts(seconds, seconds);
  lists_.SetTimeouts(seconds);
  item.setChecked(true);
}

}  // namespace vintrel
