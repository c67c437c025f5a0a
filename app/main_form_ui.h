// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's controls and their layout: the panes from the top of the window down, the
// menus, the F5 key and the font dialog, each with its object name, made by one SetupUi(). It
// connects nothing to the window's handlers: TMainForm does that.
#include <QString>
#include <utility>
#include <vector>

#include "app/result_grid.h"
#include "app/result_pane.h"
#include "export/export_format.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFontDialog;
class QLabel;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QSplitterHandle;
class QStatusBar;
class QWidget;

namespace vintrel {

class ChartPane;
class ParamGrid;
class QueryTextPane;

// Pane sizes of the first showing, in pixels.
namespace main_form_layout {
constexpr int kClientWidth = 992;
constexpr int kClientHeight = 694;  // below the menu bar
constexpr int kSplitterWidth = 6;
constexpr int kQueryTextHeight = 129;
// The chart pane: at least wide enough for its choices, half the result's side at first.
constexpr int kChartMinWidth = 240;
constexpr int kChartWidth = (kClientWidth - kSplitterWidth) / 2;
}  // namespace main_form_layout

class TMainFormUi {
 public:
  // Makes every control inside `form`, laid out as at the first showing, with the window's
  // caption, font and size.
  void SetupUi(QMainWindow* form);

  // The File menu's item of `format`.
  QAction* ExportItem(ExportFormat format) const;

  // The status text shown across the status bar.
  void SetStatusText(const QString& text);
  QString StatusText() const;

  // Panes, from the top of the window down.
  QWidget* Panel7 = nullptr;
  QWidget* Panel8 = nullptr;  // the lists and the usage note, widened with Splitter3
  QSplitterHandle* Splitter3 = nullptr;
  QWidget* Panel9 = nullptr;
  QComboBox* ComboBox1 = nullptr;    // categories
  QComboBox* ComboBox2 = nullptr;    // query titles
  QPlainTextEdit* Memo2 = nullptr;   // usage note
  ParamGrid* StringGrid1 = nullptr;  // parameters
  QSplitterHandle* Splitter1 = nullptr;
  QSplitter* Panel1 = nullptr;
  QueryTextPane* Memo1 = nullptr;  // the composed SQL text
  QSplitterHandle* Splitter2 = nullptr;
  QSplitter* ResultSplitter = nullptr;  // the result grid, and the chart right of it when shown
  // The line above the grid (naming the query whose rows the grid shows), the filter box and
  // the grid.
  ResultPane* ResultPane1 = nullptr;
  ResultGrid* PubGrid = nullptr;    // the result
  ChartPane* ChartPane1 = nullptr;  // the chart of the records the grid shows
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusLabel = nullptr;  // the status text, across the whole of StatusBar1

  // Menus.
  QMenu* FileOpen = nullptr;
  // The save items, one per export format in the table's order; these four are its first rows.
  QAction* CSV = nullptr;
  QAction* Excel = nullptr;
  QAction* Xlsx = nullptr;
  QAction* CsvUtf8 = nullptr;
  std::vector<std::pair<ExportFormat, QAction*>> ExportItems;
  QAction* CloseWithoutSaving = nullptr;
  QMenu* ViewConfig = nullptr;
  QAction* FontSet = nullptr;
  QAction* ViewQuery = nullptr;
  QAction* DBC1 = nullptr;
  QAction* GraphView = nullptr;   // shows and hides ChartPane1; also in the result grid's context menu
  QAction* DigitGroup = nullptr;  // numbers in the result grid grouped as amounts, or as the database wrote them
  QMenu* N1 = nullptr;
  QAction* U1 = nullptr;
  QMenu* N2 = nullptr;
  QActionGroup* TimeOutGroup = nullptr;  // N501, N1011, N121, N531, N01; the tag (data) is the seconds
  QAction* N501 = nullptr;
  QAction* N1011 = nullptr;
  QAction* N121 = nullptr;
  QAction* N531 = nullptr;
  QAction* N01 = nullptr;
  QAction* DoQuery = nullptr;
  QAction* CloseForm = nullptr;

  QFontDialog* FontDialog1 = nullptr;

 private:
  void SetupPanes(QMainWindow* form);
  void SetupMenus(QMainWindow* form);
};

}  // namespace vintrel
