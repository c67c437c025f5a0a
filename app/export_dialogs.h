// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save dialogs of the exports, one per row of the format table (SaveDialog1, SaveDialog2, ...
// in its order) with the row's filter and extension, and the folder they open in: that of the
// last export of any kind, the current directory at first. The chart's picture has a dialog of
// its own, sharing the folder.
// Nothing here changes the process's current directory.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "export/export_format.h"

class QFileDialog;
class QWidget;

namespace vintrel {

class ExportDialogs {
 public:
  explicit ExportDialogs(QWidget* parent);

  // The save dialog of `format`.
  QFileDialog* Dialog(ExportFormat format) const;
  // The save dialog of the chart's picture: PNG or SVG.
  QFileDialog* ImageDialog() const { return image_; }

  // Shows `dialog` in the remembered folder with `proposedName` in its file-name field, and
  // `caption` as its title when one is given. The chosen file's full path, whose folder is
  // remembered from now on; nullopt when the user cancels.
  std::optional<QString> Ask(QFileDialog* dialog, const QString& proposedName, const QString& caption = {});

  QString folder() const { return folder_; }
  // Starts the dialogs in `folder` (remembered from an earlier start) until a file is chosen.
  void SetFolder(const QString& folder) {
    folder_ = folder;
    chosen_ = true;
  }
  // Whether the folder came from a chosen file or SetFolder, not from the current directory.
  bool FolderChosen() const { return chosen_; }

  // The size the chart's picture was last drawn at (app/chart_size_dialog.h): "pane" at first.
  QString ChartSizeChoice() const { return chartSize_; }
  void SetChartSizeChoice(const QString& choice) { chartSize_ = choice; }

 private:
  std::vector<std::pair<ExportFormat, QFileDialog*>> dialogs_;
  QFileDialog* image_;
  QString folder_;
  bool chosen_ = false;
  QString chartSize_ = QStringLiteral("pane");
};

}  // namespace vintrel
