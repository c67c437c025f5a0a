// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's place, size and panes as its user left them: the settings of the last start
// restored (app/window_settings.h) and kept again at the close, the window fitted to its screen
// when it is first shown, the font command, and the query text and chart panes shown and hidden
// with the size each had.
#include <QFont>
#include <QMargins>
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
  // After each move or resize of the shown window: a window manager frames the window only
  // after it is shown, so the frame's margins read as none at the first showing. The first time
  // they read otherwise, the window is fitted and placed again with them, once.
  void FollowFrame();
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
  // The window fitted, with a frame of `frame`, to the available area of the screen it belongs
  // on, the frame's top-left corner at `frameTopLeft` kept whole on that screen, or centred
  // there when there is none.
  void Place(std::optional<QPoint> frameTopLeft, const QMargins& frame);
  // The window manager's frame around the window as it is now: none before the window is framed.
  QMargins FrameMargins() const;
  // The frame to place the window with: the one known now, else the one of the last start.
  QMargins Frame() const;

  // The font command's font on the panes, with rows to fit it.
  void ApplyFont(const QFont& font);
  // The zoom on the window's font for the result grid and the query text pane.
  void ApplyZoom();

  QMainWindow& window_;
  TMainFormUi& ui_;
  ExportDialogs& exports_;
  bool shown_ = false;
  std::optional<QPoint> restoredPosition_;
  std::optional<QMargins> savedFrame_;
  bool placedWithFrame_ = false;  // placed once the frame's margins were known
  bool centred_ = false;          // placed in the screen's centre, not at a remembered place
  std::optional<QFont> chosenFont_;
  int zoom_ = 100;
  int queryTextHeight_ = main_form_layout::kQueryTextHeight;  // the query text pane's height while it is hidden
  int chartWidth_ = main_form_layout::kChartWidth;            // the chart pane's width while it is hidden
};

}  // namespace vintrel
