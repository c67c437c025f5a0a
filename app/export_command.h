// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's saves: a save item's format limits, its save dialog, the file written on the
// saver's worker, the messages after it and the question whether to open the file, which goes
// to the desktop's opener; and the chart's picture with its own dialog. The records saved are
// those the result grid shows; the files are named after the query whose rows they are.
#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "app/export_dialogs.h"
#include "app/result_saver.h"
#include "export/export_format.h"
#include "opener/file_opener.h"
#include "report/outcome_notes.h"

class QWidget;

namespace vintrel {

class TMainFormUi;

class ExportCommand {
 public:
  // The dialogs are `window`'s; the grid, the chart and the status text are `ui`'s.
  ExportCommand(QWidget& window, TMainFormUi& ui);

  // A save item: the format's limits, its save dialog, the file, the closing steps.
  void Export(ExportFormat format);
  // "画像として保存(&S)" of the chart: the size it is drawn at (the pane's, 1280×800, 1920×1080
  // or typed; the choice remembered), its save dialog and the file.
  void SaveChartImage();
  // Opens a saved file (full path) with the program the desktop associates with its type,
  // explaining a failure that has a text.
  void OpenSaved(const QString& path);

  // Where OpenSaved hands a file; the desktop's opener unless set otherwise.
  void SetFileOpener(std::unique_ptr<FileOpener> opener) { opener_ = std::move(opener); }
  ExportDialogs& dialogs() { return dialogs_; }
  const ExportDialogs& dialogs() const { return dialogs_; }

 private:
  QString ProposedName(std::string_view extension) const;
  // The steps after a file is saved: the status text, the warnings among `notes`, the
  // question, the grid attached again on the last record, and the errors among `notes`.
  void EndExport(const QString& path, const std::vector<OutcomeNote>& notes);

  QWidget& window_;
  TMainFormUi& ui_;
  ExportDialogs dialogs_;
  // Saves on a worker thread; one cancelled in libxlsxwriter's closing step is waited for here.
  ResultSaver saver_;
  std::unique_ptr<FileOpener> opener_;
};

}  // namespace vintrel
