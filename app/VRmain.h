// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMainForm, the one window: the query lists, the usage note, the parameter grid, the query
// text pane, the result grid and the status text, with the menus. It owns the catalogue and
// the catalogue file, the database connection and its result, and the save dialogs; its
// handlers are thin glue over the catalogue, workspace, query and export functions. Its size,
// position, splitters, font, export folder and query text pane are kept for the user from one
// start to the next (app/window_settings.h); F5 runs the query as the run command does.
#include <QMainWindow>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/export_dialogs.h"
#include "app/focus_frame.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "app/result_saver.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/model.h"
#include "catalogue_tools/load_concerns.h"
#include "opener/file_opener.h"
#include "query/connection.h"
#include "report/export_workflow.h"

class QAction;
class QActionGroup;
class QCloseEvent;
class QComboBox;
class QFileDialog;
class QFontDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QSplitterHandle;
class QStatusBar;

namespace vintrel {

class ChartPane;
class ParamGrid;
class ParamLists;
class QueryTextPane;

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // `file` is where the catalogue is loaded from and saved to; the program uses VRstartup.txt
  // in the current directory.
  explicit TMainForm(CatalogueFile file = CatalogueFile::InCurrentDirectory(), QWidget* parent = nullptr);
  ~TMainForm() override;

  // Panes, from the top of the window down.
  QWidget* Panel7;
  QWidget* Panel8;  // the lists and the usage note, widened with Splitter3
  QSplitterHandle* Splitter3;
  QWidget* Panel9;
  QComboBox* ComboBox1;    // categories
  QComboBox* ComboBox2;    // query titles
  QPlainTextEdit* Memo2;   // usage note
  ParamGrid* StringGrid1;  // parameters
  QSplitterHandle* Splitter1;
  QSplitter* Panel1;
  QueryTextPane* Memo1;  // the composed SQL text
  QSplitterHandle* Splitter2;
  QSplitter* ResultSplitter;  // the result grid, and the chart right of it when shown
  ResultGrid* PubGrid;        // the result
  ChartPane* ChartPane1;      // the chart of the records the grid shows
  QStatusBar* StatusBar1;
  QLabel* StatusLabel;  // the status text, across the whole of StatusBar1

  // Menus.
  QMenu* FileOpen;
  // The save items, one per export format in the table's order; these four are its first rows.
  QAction* CSV;
  QAction* Excel;
  QAction* Xlsx;
  QAction* CsvUtf8;
  QAction* CloseWithoutSaving;
  QMenu* ViewConfig;
  QAction* FontSet;
  QAction* ViewQuery;
  QAction* DBC1;
  QAction* GraphView;  // shows and hides ChartPane1; also in the result grid's context menu
  QMenu* N1;
  QAction* U1;
  QMenu* N2;
  QActionGroup* TimeOutGroup;  // N501, N1011, N121, N531, N01; the tag (data) is the seconds
  QAction* N501;
  QAction* N1011;
  QAction* N121;
  QAction* N531;
  QAction* N01;
  QAction* DoQuery;
  QAction* CloseForm;

  QFontDialog* FontDialog1;

  // The database connection; its result lives in PubGrid's model.
  Connection ADOConnection1;

  // Where KanrenBoot hands a saved file; the desktop's opener unless set otherwise.
  void SetFileOpener(std::unique_ptr<FileOpener> opener);
  // The folder the save dialogs open in next.
  QString ExportFolder() const { return exports_.folder(); }

  // The status text shown across the status bar.
  void SetStatusText(const QString& text);
  QString StatusText() const;

  const QPCatalogue& Catalogue() const { return catalogue_; }
  // The query at the two lists' selected entries.
  QPRec& SelectedQuery();

  // Handlers.
  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void ComboBox1Change(QObject* Sender);
  void ComboBox2Change(QObject* Sender);
  void QueryView();
  void StringGrid1SelectCell(QObject* Sender, int ACol, int ARow, bool& CanSelect);
  void StringGrid1SetEditText(QObject* Sender, int ACol, int ARow, const std::string& Value);
  void DBC1Click(QObject* Sender);
  void U1Click(QObject* Sender);
  void FontSetClick(QObject* Sender);
  void ViewQueryClick(QObject* Sender);
  void GraphViewClick(QObject* Sender);
  // "画像として保存(&S)" of the chart: its save dialog and the file.
  void ChartSaveClick(QObject* Sender);
  void CloseFormClick(QObject* Sender);
  void DoQueryClick(QObject* Sender);
  void TimeOutClick(QObject* Sender);
  // A save item: the format's limits, its save dialog, the file, the closing steps.
  void ExportClick(ExportFormat format);
  // The File menu's item of `format`.
  QAction* ExportItem(ExportFormat format) const;
  // Opens a saved file (full path) with the program the desktop associates with its type.
  void KanrenBoot(const QString& FileName);

 protected:
  void showEvent(QShowEvent* event) override;
  // Remembers the window's settings for the next start, whichever way it is closed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildPanes();
  void BuildMenus();
  void BuildKeys();
  void RestoreSettings();
  void SaveSettings();
  // The font command's font on the panes, with rows to fit it.
  void ApplyFont(const QFont& font);
  // Offers to undo the saves that were cut off (the catalogue's and any other file's), before
  // the catalogue is loaded.
  void OfferRestore();
  void DataRead();
  // Loads the catalogue file, judging what it looks like; `original` receives its bytes when
  // converting them is what the file needs.
  CatalogueFile::LoadResult LoadCatalogue(std::string* original);
  // Offers to convert a catalogue written as UTF-8 or with LF line ends, keeping the original
  // beside it, and loads the converted file; asks again when the file changed while the
  // question was open.
  void OfferConversion(std::string original);
  QString CataloguePath() const;
  void CentreOnScreen();
  // Selects the category and title last chosen with this catalogue, where they still exist.
  void SelectLastChoice();
  QString ProposedName(std::string_view extension) const;
  // The steps after a file is saved: the status text, the '?' and cut-text warnings, the
  // question, and the grid attached again on the last record.
  void EndExport(const QString& path, std::size_t replaced, std::size_t cut);

  // Loads the list of row `ARow`'s "query:" type for the grid's drop-down.
  void LoadList(int ARow, bool refresh);
  // Values typed as dates and numbers in their normal forms, the grid and the SQL text after them.
  void NormaliseValues();

  QPCatalogue catalogue_;
  // The database lists of the selected query's parameters.
  ParamLists* lists_;
  // The line above the grid (naming the query whose rows the grid shows), the filter box and
  // the grid.
  ResultPane* resultPane_;
  CatalogueFile file_;
  LoadConcerns loadConcerns_;
  ExportDialogs exports_;
  std::vector<std::pair<ExportFormat, QAction*>> exportItems_;
  // Saves on a worker thread; one cancelled in libxlsxwriter's closing step is waited for here.
  ResultSaver saver_;
  std::unique_ptr<FileOpener> opener_;
  bool shown_ = false;
  std::optional<QPoint> restoredPosition_;
  std::optional<QFont> chosenFont_;
  int queryTextHeight_;  // the query text pane's height while it is hidden
  int chartWidth_;       // the chart pane's width while it is hidden
  // A member, so that it stops following the focus before the panes are taken down.
  FocusFrame focusFrame_;
};

}  // namespace vintrel
