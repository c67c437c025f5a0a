// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMainForm, the one window: the query lists, the usage note, the parameter grid, the query
// text pane, the result grid and the status text, with the menus; its controls are those of
// TMainFormUi (app/main_form_ui.h). The handlers forward to the catalogue's life
// (app/catalogue_session.h), the window's place, panes and font kept from one start to the
// next (app/window_placement.h), the chosen query and its values (app/query_choice.h), the run
// (app/run_command.h) and the saves (app/export_command.h). F5 runs the query as the run
// command does.
#include <QMainWindow>
#include <memory>
#include <string>

#include "app/catalogue_session.h"
#include "app/export_command.h"
#include "app/focus_frame.h"
#include "app/main_form_ui.h"
#include "app/query_choice.h"
#include "app/run_command.h"
#include "app/window_placement.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/model.h"
#include "opener/file_opener.h"
#include "query/connection.h"

class QAction;
class QCloseEvent;
class QEvent;
class QObject;
class QShowEvent;

namespace vintrel {

class ParamLists;

class TMainForm : public QMainWindow, public TMainFormUi {
  Q_OBJECT
 public:
  // `file` is where the catalogue is loaded from and saved to; the program uses VRstartup.txt
  // in the current directory.
  explicit TMainForm(CatalogueFile file = CatalogueFile::InCurrentDirectory(), QWidget* parent = nullptr);
  ~TMainForm() override;

  // The database connection; its result lives in PubGrid's model.
  Connection ADOConnection1;

  // Where KanrenBoot hands a saved file; the desktop's opener unless set otherwise.
  void SetFileOpener(std::unique_ptr<FileOpener> opener);
  // The folder the save dialogs open in next.
  QString ExportFolder() const;

  const QPCatalogue& Catalogue() const { return session_.catalogue(); }

  // Shows and hides the query text pane ("クエリー表示(&Q)").
  void ViewQueryClick();
  // Opens a saved file (full path) with the program the desktop associates with its type.
  void KanrenBoot(const QString& FileName);

 protected:
  void showEvent(QShowEvent* event) override;
  // The window placed again once its frame is known.
  bool event(QEvent* event) override;
  // Remembers the window's settings for the next start, whichever way it is closed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  void FormCreate();
  void FormShow();

  // Handlers.
  void ComboBox1Change();
  void ComboBox2Change();
  void StringGrid1SelectCell(int ACol);
  void StringGrid1SetEditText(int ACol, int ARow, const std::string& Value);
  void DBC1Click();
  void U1Click();
  void FontSetClick();
  void GraphViewClick();
  // "画像として保存(&S)" of the chart: its save dialog and the file.
  void ChartSaveClick();
  void CloseFormClick();
  void DoQueryClick();
  void TimeOutClick(QAction* Sender);
  // A save item: the format's limits, its save dialog, the file, the closing steps.
  void ExportClick(ExportFormat format);

  CatalogueSession session_;
  // The database lists of the selected query's parameters.
  ParamLists* lists_;
  ExportCommand exports_;
  WindowPlacement placement_;
  QueryChoice choice_;
  RunCommand run_;
  // A member, so that it stops following the focus before the panes are taken down.
  FocusFrame focusFrame_;
};

}  // namespace vintrel
