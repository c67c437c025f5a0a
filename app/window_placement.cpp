// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_placement.h"

#include <QAction>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/chart_pane.h"
#include "app/export_dialogs.h"
#include "app/param_grid.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"

namespace vintrel {

using namespace main_form_layout;

void WindowPlacement::Restore() {
  const WindowSettings saved = ReadWindowSettings(WindowSettingsPath());
  if (saved.size) window_.resize(*saved.size);
  if (saved.font) ApplyFont(*saved.font);
  if (saved.zoom) {
    zoom_ = *saved.zoom;
    ApplyZoom();
  }
  if (saved.topHeight)
    ui_.Splitter1->splitter()->setSizes({*saved.topHeight, std::max(1, window_.height() - *saved.topHeight)});
  if (saved.listsWidth) {
    QSplitter* top = ui_.Splitter3->splitter();
    top->setSizes({*saved.listsWidth, std::max(1, top->width() - *saved.listsWidth - kSplitterWidth)});
  }
  if (saved.queryTextHeight) {
    queryTextHeight_ = *saved.queryTextHeight;
    ui_.Panel1->setSizes({queryTextHeight_, std::max(1, ui_.Panel1->height() - queryTextHeight_)});
  }
  if (saved.queryTextShown) ui_.Memo1->setHidden(!*saved.queryTextShown);
  if (saved.chartWidth) chartWidth_ = *saved.chartWidth;
  if (saved.chartShown && *saved.chartShown) ShowOrHideChart();
  if (saved.groupDigits) ui_.DigitGroup->setChecked(*saved.groupDigits);
  if (saved.exportFolder) exports_.SetFolder(*saved.exportFolder);
  if (saved.chartImageSize) exports_.SetChartSizeChoice(*saved.chartImageSize);
  // Placed when the window is shown and its frame is known.
  restoredPosition_ = saved.position;
  savedFrame_ = saved.frame;
}

bool WindowPlacement::PlaceOnFirstShow() {
  if (shown_) return false;
  shown_ = true;
  const QMargins frame = Frame();
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  const bool restore =
      restoredPosition_ && ReachableOnAScreen(QRect(*restoredPosition_, window_.size().grownBy(frame)), screens);
  centred_ = !restore;
  placedWithFrame_ = !FrameMargins().isNull();
  Place(restore ? restoredPosition_ : std::nullopt, frame);
  return true;
}

void WindowPlacement::FollowFrame() {
  if (!shown_ || placedWithFrame_) return;
  const QMargins frame = FrameMargins();
  if (frame.isNull()) return;
  placedWithFrame_ = true;
  Place(
      centred_ ? std::nullopt : std::optional<QPoint>(window_.geometry().topLeft() - QPoint(frame.left(), frame.top())),
      Frame());
}

QMargins WindowPlacement::FrameMargins() const {
  // Read from the window system each time: the widget's copy is brought up to date only when
  // the window moves or is resized.
  const QWindow* handle = window_.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

QMargins WindowPlacement::Frame() const {
  const QMargins known = FrameMargins();
  return known.isNull() ? savedFrame_.value_or(QMargins()) : known;
}

void WindowPlacement::Place(std::optional<QPoint> frameTopLeft, const QMargins& frame) {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  // The screen that holds the frame's centre, else the one that holds most of its title bar,
  // else the one the window is on.
  QRect target = window_.screen() ? window_.screen()->availableGeometry() : QRect();
  if (frameTopLeft && !screens.isEmpty()) {
    const QRect whole(*frameTopLeft, window_.size().grownBy(frame));
    const QRect titleBar(whole.topLeft(), QSize(whole.width(), 1));
    const auto holding = std::find_if(screens.begin(), screens.end(),
                                      [&](const QRect& screen) { return screen.contains(whole.center()); });
    target = holding != screens.end()
                 ? *holding
                 : *std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
                     return (a & titleBar).width() < (b & titleBar).width();
                   });
  }
  if (target.isEmpty()) return;
  // A size remembered from a larger screen, and the first size on a small screen or at a large
  // scale, are shrunk so that the frame fits the screen.
  // At a scale such as 1.5 the margins are rounded to whole pixels of the window's, and the
  // frame on the screen can come out up to a pixel larger across and down.
  const qreal scale = window_.devicePixelRatioF();
  const QSize slack = frame.isNull() || scale == std::floor(scale) ? QSize(0, 0) : QSize(2, 2);
  const QSize size =
      FittedToScreen(window_.size(), QSize(frame.left() + frame.right(), frame.top() + frame.bottom()) + slack, target);
  const QSize whole = size.grownBy(frame) + slack;
  const QPoint topLeft =
      frameTopLeft ? KeptOnScreen(QRect(*frameTopLeft, whole), target) : CentredTopLeft(whole, target);
  // Placed by the window itself, not its frame: before a window manager has framed it, a frame
  // position would be taken for the window's own and the title bar would go above it.
  window_.setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), size));
}

void WindowPlacement::Save(const QString& cataloguePath) const {
  if (!shown_) return;
  WindowSettings now;
  // A maximised or full-screen window leaves the size and place it is restored to as they were.
  if (!(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    const QMargins frame = FrameMargins();
    now.size = window_.size();
    now.position = window_.geometry().topLeft() - QPoint(frame.left(), frame.top());
    if (!frame.isNull()) now.frame = frame;
  }
  now.topHeight = ui_.Panel7->height();
  now.listsWidth = ui_.Panel8->width();
  now.queryTextHeight = ui_.Memo1->isHidden() ? queryTextHeight_ : ui_.Memo1->height();
  now.queryTextShown = !ui_.Memo1->isHidden();
  now.chartWidth = ui_.ChartPane1->isHidden() ? chartWidth_ : ui_.ChartPane1->width();
  now.chartShown = !ui_.ChartPane1->isHidden();
  now.groupDigits = ui_.DigitGroup->isChecked();
  now.font = chosenFont_;
  now.zoom = zoom_;
  if (exports_.FolderChosen()) now.exportFolder = exports_.folder();
  now.chartImageSize = exports_.ChartSizeChoice();
  // Not being able to keep them is no reason to trouble the user: the next start is as the
  // first one.
  static_cast<void>(WriteWindowSettings(WindowSettingsPath(), now));
  if (ui_.ComboBox1->currentIndex() >= 0 && ui_.ComboBox2->currentIndex() >= 0)
    static_cast<void>(WriteLastChoice(WindowSettingsPath(), cataloguePath,
                                      {ui_.ComboBox1->currentText(), ui_.ComboBox2->currentText()}));
}

std::optional<LastChoice> WindowPlacement::LastChoiceOf(const QString& cataloguePath) {
  return ReadLastChoice(WindowSettingsPath(), cataloguePath);
}

void WindowPlacement::ChooseFont() {
  // The dialog lists installed faces only: it starts from the face the window's family
  // resolves to.
  QFont start = ui_.PubGrid->font();
  const QFontInfo resolved(start);
  start.setFamily(resolved.family());
  start.setPointSizeF(resolved.pointSizeF());
  ui_.FontDialog1->setCurrentFont(start);
  if (ui_.FontDialog1->exec() != QDialog::Accepted) return;
  ApplyFont(ui_.FontDialog1->selectedFont());
}

void WindowPlacement::ApplyFont(const QFont& font) {
  chosenFont_ = font;
  window_.setFont(font);
  ApplyZoom();
  // Rows as high as the font's size in points, plus 8 pixels.
  ui_.StringGrid1->SetDefaultRowHeight(static_cast<int>(std::lround(QFontInfo(font).pointSizeF())) + 8);
  ui_.ChartPane1->SetChartFont(font);
}

void WindowPlacement::Zoom(int steps) {
  const int zoom = steps == 0 ? 100 : std::clamp(zoom_ + steps * kZoomStep, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  const double factor = static_cast<double>(zoom) / zoom_;
  zoom_ = zoom;
  ApplyZoom();
  ui_.PubGrid->ScaleColumnWidths(factor);
}

void WindowPlacement::ApplyZoom() {
  for (QWidget* pane : {static_cast<QWidget*>(ui_.PubGrid), static_cast<QWidget*>(ui_.Memo1)}) {
    if (zoom_ == 100) {
      // No font of its own: the pane follows the window's again.
      pane->setFont(QFont());
      continue;
    }
    QFont font = window_.font();
    if (font.pointSizeF() > 0)
      font.setPointSizeF(font.pointSizeF() * zoom_ / 100);
    else
      font.setPixelSize(std::max(1, font.pixelSize() * zoom_ / 100));
    pane->setFont(font);
  }
}

void WindowPlacement::ShowOrHideQueryText() {
  // Splitter2 is shown and hidden by its splitter together with the pane above it.
  if (!ui_.Memo1->isHidden()) queryTextHeight_ = ui_.Memo1->height();
  ui_.Memo1->setHidden(!ui_.Memo1->isHidden());
}

void WindowPlacement::ShowOrHideChart() {
  const bool show = ui_.ChartPane1->isHidden();
  if (show) {
    ui_.ChartPane1->show();
    const int whole = ui_.ResultSplitter->width() - kSplitterWidth;
    // Before the window is laid out (a restored pane) its width is not known yet; the grid's
    // side takes what the window gives later, the chart keeping its width.
    const int chart = window_.isVisible()
                          ? std::clamp(chartWidth_, kChartMinWidth, std::max(kChartMinWidth, whole - kChartMinWidth))
                          : chartWidth_;
    ui_.ResultSplitter->setSizes({std::max(1, whole - chart), chart});
  } else {
    chartWidth_ = ui_.ChartPane1->width();
    ui_.ChartPane1->hide();
  }
  ui_.GraphView->setChecked(show);
}

}  // namespace vintrel
