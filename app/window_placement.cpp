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
}

bool WindowPlacement::PlaceOnFirstShow() {
  if (shown_) return false;
  shown_ = true;
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  {
    // A size remembered from a larger screen, and the first size on a small screen or at a
    // large scale, are shrunk to the screen the window opens on.
    const QScreen* target = restoredPosition_ ? QGuiApplication::screenAt(*restoredPosition_) : nullptr;
    if (!target) target = window_.screen();
    if (target)
      window_.resize(
          FittedToScreen(window_.size(), window_.frameGeometry().size() - window_.size(), target->availableGeometry()));
  }
  const QRect restored(restoredPosition_.value_or(QPoint()), window_.frameGeometry().size());
  if (restoredPosition_ && ReachableOnAScreen(restored, screens)) {
    // The screen that holds most of the title bar takes the whole window.
    const QRect titleBar(restored.topLeft(), QSize(restored.width(), 1));
    const auto most = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
      return (a & titleBar).width() < (b & titleBar).width();
    });
    window_.move(KeptOnScreen(restored, *most));
  } else if (const QScreen* screen = window_.screen()) {
    window_.move(CentredTopLeft(window_.frameGeometry().size(), screen->availableGeometry()));
  }
  return true;
}

void WindowPlacement::Save(const QString& cataloguePath) const {
  if (!shown_) return;
  WindowSettings now;
  // A maximised or full-screen window leaves the size and place it is restored to as they were.
  if (!(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    now.size = window_.size();
    now.position = window_.pos();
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
