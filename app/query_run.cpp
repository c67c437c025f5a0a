// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/query_run.h"

#include "app/message_boxes.h"
#include "app/run_dialog.h"

namespace vintrel {
namespace {

const QString kRunError = QStringLiteral("実行時にエラーが発生しました。\rエラー内容[%1]");
// After a time-out: where the user changes it, by the menu's own words.
const QString kTimeOutHint = QStringLiteral(
    "時間切れまでの時間は、メニューの「設定」→「時間切れ設定」で変えられます（5秒・30秒・3分・10分・無制限）。");
const QString kRunCancelled = QStringLiteral("クエリーの実行をキャンセルしました。");

}  // namespace

RunOutcome RunQuery(QWidget* parent, Connection& connection, const RunRequest& request) {
  RunCallbacks callbacks;
  callbacks.confirmBlankParameters = [parent] {
    return ConfirmBox(parent, QString::fromUtf8(kBlankParameterQuestion.data(),
                                                static_cast<qsizetype>(kBlankParameterQuestion.size())));
  };
  callbacks.progress = [](std::size_t records) {
    if (RunDialog* dialog = RunDialog::Current()) dialog->ShowRecordsFetched(records);
  };
  callbacks.wait = [parent](const std::function<void()>& work, const std::function<void()>& tick,
                            const std::function<void()>& cancel) { RunDialog::Run(parent, work, cancel, tick); };
  return ExecuteRun(connection, request, callbacks);
}

bool ReportRunFailure(QWidget* parent, const RunOutcome& run) {
  switch (run.stage) {
    case RunStage::BlankText:
    case RunStage::BlankParameters:
      return true;
    case RunStage::ForbiddenWord:
    case RunStage::WrongValue:
      WarningBox(parent, QString::fromUtf8(run.status.message()));
      return true;
    case RunStage::Unreadable:
    case RunStage::Ran:
      break;
  }
  if (run.status) return false;
  if (run.status.kind() == StatusKind::Cancelled)
    InformationBox(parent, kRunCancelled);
  else if (run.status.kind() == StatusKind::TimedOut)
    WarningBox(parent, kRunError.arg(QString::fromUtf8(run.status.message())) + QLatin1Char('\r') + kTimeOutHint);
  else
    WarningBox(parent, kRunError.arg(QString::fromUtf8(run.status.message())));
  return true;
}

}  // namespace vintrel
