#pragma once
// While a query runs on a worker thread: a small modal dialog "クエリー実行中" with the elapsed
// time, the records fetched so far and a "キャンセル" button. The window stays painted, takes no other command, and shows
// the busy pointer everywhere but over the dialog.
#include <QDialog>
#include <QElapsedTimer>
#include <cstddef>
#include <functional>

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
  static void Run(QWidget* parent, const std::function<void()>& work, const std::function<void()>& cancel,
                  const std::function<void()>& tick = {});

  // Shows "N 件取得" beside the elapsed time.
  void ShowRecordsFetched(std::size_t records);

  // The dialog showing while a run is under way, if any.
  static RunDialog* Current();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  RunDialog(QWidget* parent, std::function<void()> cancel, std::function<void()> tick);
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
