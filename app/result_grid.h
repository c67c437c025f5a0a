// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PubGrid: the read-only grid of the last run's rows, with a title row, an indicator column
// for the current record, resizable and movable columns, and several rows selectable. Tab and
// Shift+Tab move between its cells; Ctrl+Tab and Ctrl+Shift+Tab leave it for the window's next
// and previous control. Ctrl+C and the context menu copy the selected cells for a spreadsheet;
// Enter or a double-click shows a cell's value whole. Clicking a column's title sorts by it.
#include <QItemSelection>
#include <QPoint>
#include <QTableView>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/result_model.h"

namespace vintrel {

// A result column's width after a run: up to 250 pixels four fifths, truncated; wider, 200.
int NarrowedWidth(int width);

class ResultGrid : public QTableView {
  Q_OBJECT

 public:
  explicit ResultGrid(QWidget* parent = nullptr);

  ResultModel* resultModel() const { return model_; }

  // Shows a new result with its first record current.
  void ShowResult(ResultStore result);
  // Shows no result, as before the first run.
  void ClearResult();

  // Detaches the grid from its rows (it shows none) and attaches it again; attaching brings
  // back the current cell, the selection, the scroll position and the column widths (a record
  // made current meanwhile is scrolled to).
  void Detach();
  void Attach();
  bool IsAttached() const { return model() == model_; }

  // Column widths from the fields' declared sizes, or from the titles and the texts of records
  // spread over the whole result where the database declares none, with room for the narrowing
  // after a run; a number column is as wide as its widest sampled number, whatever is declared.
  void ApplyDefaultWidths();
  // The narrowing after a run (NarrowedWidth), past which a number column keeps room for its
  // widest sampled number.
  void NarrowColumns();

  // Sets the widths of the columns from the first, as the user's own (they are not "set by
  // hand" for WidthsSetByHand); a width missing leaves its column as it is.
  void SetColumnWidths(const std::vector<int>& widths);
  std::vector<int> ColumnWidths() const;
  // Multiplies every column's width by `factor` (a zoom), not as the user's own.
  void ScaleColumnWidths(double factor);
  // Whether the user resized a column since the result was shown or this was cleared.
  bool WidthsSetByHand() const { return widthsByHand_; }
  void ClearWidthsSetByHand() { widthsByHand_ = false; }

  // Runs `change` (a change of the records shown) and keeps the current record at the height
  // of the screen it had, where it is still shown.
  void KeepCurrentRowPlace(const std::function<void()>& change);

  // Shows numbers grouped as amounts or as the database's text (ResultModel::SetGroupDigits);
  // a number column widens where its widest sampled number would no longer fit.
  void SetGroupDigits(bool on);

  // Puts the selected cells on the clipboard as tab-separated text and as an HTML table: the
  // records that hold a selected cell, by the columns that hold one, in the order shown;
  // `withNames` adds a first row of the column names. Nothing selected copies nothing.
  void CopySelection(bool withNames);

  // Shows the value at `index` whole in a read-only dialog (Enter or a double-click on a cell).
  void ShowValue(const QModelIndex& index);

  // Sorts by the column at `column` (a click on its title): ascending, descending, then the
  // database's order; the title shows the arrow.
  void SortByColumn(int column);
  // Makes the next (or previous) cell holding `folded` (browse/search_text.h) current; false
  // when no cell shown holds it.
  bool FindNext(const std::string& folded, bool forward);

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Bind();
  void ShowCurrentRecord();
  // Widths set by this code, not by the user, for as long as it lives.
  class OwnWidths;
  void OnSectionMoved(int logical, int oldVisual, int newVisual);
  void FitRowHeight();
  // The widest of the numbers of `sampled` records in column `col` as shown, margin included;
  // 0 when it holds none.
  int NumberWidth(std::size_t col, const std::vector<std::size_t>& sampled) const;

  ResultModel* model_;
  std::vector<int> detachedWidths_;
  // What Detach keeps for Attach: the current record and cell's column, the selection, the
  // scroll values.
  int detachedCurrent_ = -1;
  int detachedColumn_ = 0;
  QItemSelection detachedSelection_;
  QPoint detachedScroll_;
  int ownWidths_ = 0;  // above 0 while this code sets widths
  bool widthsByHand_ = false;
  std::vector<int> numberWidths_;  // per column, the widest sampled number's width; 0 for none
};

// Detaches the grid for as long as it lives. A normal way out leaves attaching to the caller
// (after its questions); an exception brings the grid back on its way out.
class DetachedGrid {
 public:
  explicit DetachedGrid(ResultGrid& grid) : grid_(grid) { grid_.Detach(); }
  ~DetachedGrid() {
    if (std::uncaught_exceptions() > exceptions_) grid_.Attach();
  }
  DetachedGrid(const DetachedGrid&) = delete;
  DetachedGrid& operator=(const DetachedGrid&) = delete;

 private:
  ResultGrid& grid_;
  int exceptions_ = std::uncaught_exceptions();
};

}  // namespace vintrel
