// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window remembers for its user from one start to the next, apart from the catalogue
// (which is shared, and holds the queries only): its size, position and frame, the three
// splitters, the font chosen with the font command, the export folder, the size of the chart's
// picture, whether the query text pane is shown, whether the result grid groups the digits of
// numbers, the zoom of the result grid and the query text, and for each catalogue the category
// and title chosen last. The time-out choice is not among them: every start begins with 3
// minutes.
//
// They are kept with QSettings as an INI file in the user's configuration folder,
// $XDG_CONFIG_HOME/vintrel/vintrel.conf (~/.config when the variable is not set), group
// [window]. Each value is checked as it is read: one that is missing, of the wrong type or out
// of range is left out, and the window keeps its start-up value for it.
#include <QFont>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "base/status.h"

namespace vintrel {

// The zoom of the result grid and the query text pane, in percent of the font's size.
inline constexpr int kMinZoom = 50;
inline constexpr int kMaxZoom = 300;
inline constexpr int kZoomStep = 10;

struct WindowSettings {
  std::optional<QSize> size;           // the window without its frame
  std::optional<QPoint> position;      // the frame's top-left corner
  std::optional<QMargins> frame;       // the frame's margins around the window, as last shown
  std::optional<int> topHeight;        // the panes above Splitter1
  std::optional<int> listsWidth;       // the lists and the usage note, left of Splitter3
  std::optional<int> queryTextHeight;  // the query text pane above Splitter2
  std::optional<bool> queryTextShown;
  std::optional<int> chartWidth;  // the chart pane, right of the result grid
  std::optional<bool> chartShown;
  std::optional<bool> groupDigits;  // numbers in the result grid grouped as amounts
  std::optional<QFont> font;
  std::optional<int> zoom;                // percent of the font's size, kMinZoom to kMaxZoom
  std::optional<QString> exportFolder;    // an existing folder, as an absolute path
  std::optional<QString> chartImageSize;  // the chart picture's size: "pane" or "WxH"
};

// The category and the title last chosen with one catalogue, as the lists show them.
struct LastChoice {
  QString category;
  QString title;
};

// The settings file of the user running the program, as the environment says now.
QString WindowSettingsPath();

// The values of the file at `path` that make sense. A file that is missing, cannot be read or
// is not an INI file gives none.
WindowSettings ReadWindowSettings(const QString& path);

// Writes the values `settings` holds; the others stay as they are in the file. Fails when the
// file or its folder cannot be written.
Status WriteWindowSettings(const QString& path, const WindowSettings& settings);

// The choice last made with the catalogue at `cataloguePath` (group [lastChoice], one entry a
// catalogue path), if the file at `path` holds one.
std::optional<LastChoice> ReadLastChoice(const QString& path, const QString& cataloguePath);
Status WriteLastChoice(const QString& path, const QString& cataloguePath, const LastChoice& choice);

// Whether a window whose frame is `frame` could be grabbed by its title bar on one of the
// screens whose available areas are `screens`: enough of its top edge lies on one of them.
bool ReachableOnAScreen(const QRect& frame, const QList<QRect>& screens);

// The window size, without a frame `frameExtra` larger than the window, whose frame fits in
// the available area `screen`: a size remembered from a larger screen is shrunk.
QSize FittedToScreen(const QSize& size, const QSize& frameExtra, const QRect& screen);

// Where the top-left corner of `frame` goes so that the whole frame lies on the available area
// `screen` (its top-left corner on it when the frame is larger): a window restored on a smaller
// screen keeps its bottom and right edges on it too.
QPoint KeptOnScreen(const QRect& frame, const QRect& screen);

// Where the top-left corner of a frame of `frame` size goes to centre it on the available area
// `screen`, kept on that area so that the title bar can be reached.
QPoint CentredTopLeft(const QSize& frame, const QRect& screen);

}  // namespace vintrel
