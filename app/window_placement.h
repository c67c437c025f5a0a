// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's place, size and panes as its user left them: the settings of the last start
// restored (app/window_settings.h) and kept again at the close, the window fitted to its screen
// when it is first shown, the font command, and the query text and chart panes shown and hidden
// with the size each had.
#include <QFont>
#include <QPoint>
#include <QString>
#include <optional>

#include "app/main_form_ui.h"
#include "app/window_settings.h"

class QMainWindow;

namespace vintrel {

class ExportDialogs;

class WindowPlacement {
 public:
  // `window` is laid out by `ui`; `exports` opens in the folder kept.
  WindowPlacement(QMainWindow& window, TMainFormUi& ui, ExportDialogs& exports)
      : window_(window), ui_(ui), exports_(exports) {}

  // The settings of the last start on the panes just made; the position waits for the first
  // showing, when the frame is known.
  void Restore();
  // On the first showing only: the window fitted to the screen it opens on, at its remembered
  // place when its title bar can be reached there, else centred. Whether this was the first.
  bool PlaceOnFirstShow();
  // Keeps the settings for the next start, with the lists' choice for the catalogue at
  // `cataloguePath`; nothing when the window was never shown. A file that cannot be written is
  // passed over.
  void Save(const QString& cataloguePath) const;
  // The category and title last chosen with the catalogue at `cataloguePath`.
  static std::optional<LastChoice> LastChoiceOf(const QString& cataloguePath);

  // The font dialog, starting from the panes' font; a chosen font goes on the panes.
  void ChooseFont();
  // Zooms the result grid and the query text pane `steps` steps of kZoomStep percent in
  // (above 0) or out, within kMinZoom and kMaxZoom; 0 goes back to the font's own size. The
  // grid's rows and columns follow; the chosen font stays as it is.
  void Zoom(int steps);
  int zoom() const { return zoom_; }
  // Shows or hides the query text pane, which keeps its height while hidden.
  void ShowOrHideQueryText();
  // Shows or hides the chart right of the result grid, which keeps its width while hidden.
  void ShowOrHideChart();

 private:
  // The font command's font on the panes, with rows to fit it.
  void ApplyFont(const QFont& font);
  // The zoom on the window's font for the result grid and the query text pane.
  void ApplyZoom();

  QMainWindow& window_;
  TMainFormUi& ui_;
  ExportDialogs& exports_;
  bool shown_ = false;
  std::optional<QPoint> restoredPosition_;
  std::optional<QFont> chosenFont_;
  int zoom_ = 100;
  int queryTextHeight_ = main_form_layout::kQueryTextHeight;  // the query text pane's height while it is hidden
  int chartWidth_ = main_form_layout::kChartWidth;            // the chart pane's width while it is hidden
};

}  // namespace vintrel
