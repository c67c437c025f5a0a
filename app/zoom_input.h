// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The zoom's keys and wheel: Ctrl++ (and Ctrl+=, the same key unshifted) zooms in, Ctrl+- out,
// Ctrl+0 back to the font's own size, anywhere in the window; Ctrl with the wheel over the
// panes zooms in (away from the user) or out, where the panes would otherwise scroll or zoom
// themselves.
#include <QObject>
#include <functional>
#include <initializer_list>

class QWidget;

namespace vintrel {

class ZoomInput : public QObject {
  Q_OBJECT

 public:
  // `zoom` takes the steps: 1 in, -1 out, 0 back. `window` owns this.
  ZoomInput(QWidget& window, std::initializer_list<QWidget*> panes, std::function<void(int)> zoom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(int)> zoom_;
};

}  // namespace vintrel
