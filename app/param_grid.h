// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter grid: a table of three columns whose first row (the headings) and first column
// (the parameter names) are fixed. Positions are those of the user's grid: row 0 is the heading
// row, so the first parameter is row 1. Cells hold CP932 bytes and show them decoded.
// In the value column the editor is always open and typing replaces the value; Esc puts back
// the value it opened with; Enter commits and moves down; Up and Down move between the rows;
// Tab and Shift+Tab move between the value cells and leave the grid past the last or the first.
#include <QTableWidget>
#include <map>
#include <string>
#include <vector>

#include "report/param_list.h"
#include "workspace/param_type.h"

class QKeyEvent;
class QPainter;
class QRect;
class QStyleOptionViewItem;

namespace vintrel {

class ParamGrid : public QTableWidget {
  Q_OBJECT
 public:
  // Editing: the current cell's editor opens at once and typing edits it. Viewing: no editor.
  enum class Options { Editing, Viewing };

  explicit ParamGrid(QWidget* parent = nullptr);

  // Rows including the heading row; at least 2.
  int RowCount() const { return rowCount() + 1; }
  void SetRowCount(int rows);
  void SetHeading(int ACol, const QString& text);
  QString Heading(int ACol) const;
  // A cell below the heading row (ARow >= 1). Filling a cell from code raises no edit event; an
  // open editor on it shows the new text.
  void SetCell(int ACol, int ARow, const std::string& bytes);
  std::string Cell(int ACol, int ARow) const;
  QString ShownCell(int ACol, int ARow) const;

  // The types of the parameters, the first one's for row 1: each row's editor follows its type.
  void SetTypes(std::vector<ParamType> types);
  // The database list of a row typed "query:"; an open drop-down shows it at once.
  void SetList(int ARow, const ParamList& list);

  void SetOptions(Options options);
  Options options() const { return options_; }
  // The height of every row; the heading row is as high, or higher where its font needs it.
  void SetDefaultRowHeight(int pixels);
  int DefaultRowHeight() const;

  // Whether a cell editor is open.
  bool EditorShown() const { return state() == EditingState; }
  // The current cell as the user's grid counts it.
  int Col() const { return currentColumn(); }
  int Row() const { return currentRow() + 1; }

 signals:
  // The current cell moved to (ACol, ARow).
  void selectCell(int ACol, int ARow);
  // The open editor's text changed (every keystroke, paste or cut, and once more when it
  // closes); the cell already holds `value`.
  void setEditText(int ACol, int ARow, const std::string& value);
  // The editor refused a character that the cell cannot hold.
  void editRefused();
  // The drop-down of a row typed "query:" is opening (`refresh`: F5 asked for it again).
  void listWanted(int ARow, bool refresh);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void focusInEvent(QFocusEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // Typing never moves the current cell to a row whose text starts with the typed letters.
  void keyboardSearch(const QString&) override {}
  bool focusNextPrevChild(bool next) override;

 private:
  friend class ParamCellDelegate;
  // Called by the delegate when the editor at `index` changed the value.
  void EditorChanged(const QModelIndex& index, const std::string& bytes);
  // A key pressed in the open `editor` with no list of its open: Esc puts back the value the
  // editor opened with, Enter commits and moves down, Up and Down move between the rows.
  // Whether the key was taken.
  bool EditorKey(QWidget& editor, const QKeyEvent& key);
  // Makes row ARow's value cell current; the editor there commits as it closes.
  void MoveToValue(int ARow);
  void ShowEditorIfFocused();
  // Widens the headings' row and the first column where the font needs it, so that no heading is cut.
  void FitHeadings();
  const ParamType& TypeOf(const QModelIndex& index) const;
  QTableWidgetItem* ItemAt(int ACol, int ARow);

  Options options_ = Options::Editing;
  std::vector<ParamType> types_;
  std::map<int, ParamList> lists_;  // by row
  // The focus passes through the grid on its way back out of it: no editor opens meanwhile.
  bool leavingBackwards_ = false;
  // The value of the cell as its editor opened (or as code last set it): what Esc restores.
  std::string openedValue_;
};

// Paints one cell of the grid: the whole rectangle, column 2 always in the button-face colour,
// the text from the rectangle's top-left corner without margin, clipped, with '&' drawn as a
// mnemonic (the next character underlined, "&&" as one '&').
void StringGrid1DrawCell(QPainter& painter, int ACol, int ARow, const QRect& Rect, const QString& text,
                         const QStyleOptionViewItem& State, bool fixed);

}  // namespace vintrel
