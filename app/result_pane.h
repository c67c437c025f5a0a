// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result's side of the window: a line naming the query whose rows the grid shows, with
// their count; the filter box (Ctrl+F opens it, Esc closes it and shows every row again; F3 and
// Shift+F3 move to the next and previous cell holding its text); and the grid.
#include <QWidget>

class QLabel;
class QLineEdit;

namespace vintrel {

class ResultGrid;

class ResultPane : public QWidget {
  Q_OBJECT

 public:
  explicit ResultPane(QWidget* parent = nullptr);

  ResultGrid* grid() const { return grid_; }
  QLabel* resultLine() const { return line_; }
  QLineEdit* filterBox() const { return filter_; }

  // The title of the query that produced the result shown, as the title list shows it: the line
  // names it with the count, and the exports are named after it, even when another query has
  // been selected since.
  void SetResultTitle(const QString& title);
  const QString& resultTitle() const { return title_; }
  // A run after the shown result failed or was cancelled: the result stays, and the line says
  // that it is the one before, until the next result is shown.
  void MarkLastRunFailed();

  void OpenFilter();
  void CloseFilter();
  // Moves the current cell to the next (or previous) cell holding the filter box's text.
  void FindNext(bool forward);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateResultLine();

  QLabel* line_;
  QWidget* filterBar_;
  QLineEdit* filter_;
  ResultGrid* grid_;
  QString title_;
  bool lastRunFailed_ = false;
};

}  // namespace vintrel
