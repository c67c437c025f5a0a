// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame in the highlight colour over the edge of the control that has the keyboard focus in
// one window, so that a keyboard user sees where the keys go. It is drawn on top of the control
// by a widget of its own, and the controls are drawn exactly as without it. A cell editor's
// focus frames its grid, the control the Tab key stops at.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vintrel {

class FocusFrame : public QObject {
  Q_OBJECT
 public:
  // Follows the focus among the controls of `window` until it is destroyed, which must be
  // before the window's controls are taken down.
  explicit FocusFrame(QWidget* window);
  ~FocusFrame() override;
  FocusFrame(const FocusFrame&) = delete;
  FocusFrame& operator=(const FocusFrame&) = delete;

  // The control framed now; null while the focus is outside the window.
  QWidget* control() const { return control_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow(QWidget* focused);

  QWidget* window_;
  QPointer<QWidget> control_;
  // Lives inside the framed control, so it goes when that control goes.
  QPointer<QWidget> overlay_;
};

}  // namespace vintrel
