// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// While a query runs or a result is saved on a worker thread: a small modal dialog
// ("クエリー実行中", "保存中") with the elapsed time, the records fetched or saved so far and a
// "キャンセル" button. The window stays painted, takes no other command, and shows the busy
// pointer everywhere but over the dialog.
#include <QDialog>
#include <QElapsedTimer>
#include <cstddef>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace vintrel {

class RunDialog : public QDialog {
  Q_OBJECT

 public:
  // Runs `work` on a worker thread and returns when it has ended. A run that ends within a
  // moment shows no dialog at all. Esc, the button, or closing the dialog call `cancel` (from
  // this thread); so does the application quitting, after which this still waits for the
  // worker. `tick`, when given, is called on this thread with each update of the dialog
  // (about every 100 ms while it shows).
  // `caption` heads the dialog.
  static void Run(QWidget* parent, const std::function<void()>& work, const std::function<void()>& cancel,
                  const std::function<void()>& tick = {}, const QString& caption = QStringLiteral("クエリー実行中"));

  // Shows "N 件取得" beside the elapsed time.
  void ShowRecordsFetched(std::size_t records);
  // Shows "N 件 / M 件" beside the elapsed time.
  void ShowRecordsWritten(std::size_t written, std::size_t total);

  // The dialog showing while a run is under way, if any.
  static RunDialog* Current();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  RunDialog(QWidget* parent, std::function<void()> cancel, std::function<void()> tick, const QString& caption);
  void ShowCount(const std::string& text);
  void Tick();
  void RequestCancel();

  std::function<void()> cancel_;
  std::function<void()> tick_;
  bool finished_ = false;
  QLabel* elapsedLabel_;
  QLabel* recordsLabel_;  // hidden until a count arrives
  QPushButton* cancelButton_;
  QElapsedTimer clock_;
};

}  // namespace vintrel
