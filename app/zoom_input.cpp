// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/zoom_input.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QShortcut>
#include <QWheelEvent>
#include <utility>

namespace vintrel {

// Turns the zoom shortcuts and Ctrl with the wheel into calls of one callback, `zoom_`, with 1, -1
// or 0 steps. The constructor sets up both ways in: shortcuts on the window, and this object as
// event filter on the panes, so that eventFilter sees a wheel event before the pane does.
ZoomInput::ZoomInput(QWidget& window, std::initializer_list<QWidget*> panes, std::function<void(int)> zoom)
    : QObject(&window), zoom_(std::move(zoom)) {
  const auto shortcut = [&](const QKeySequence& keys, int steps) {
    auto* s = new QShortcut(keys, &window);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this, steps] { zoom_(steps); });
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), 1);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), 1);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), -1);
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), 0);
  for (QWidget* pane : panes) {
    // A scrolling pane gets its wheel on its viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(pane);
    (area ? static_cast<QObject*>(area->viewport()) : pane)->installEventFilter(this);
  }
}

bool ZoomInput::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      // One event is one step, however far the wheel turned: a delta of 240 zooms as much as 120.
      if (delta != 0) zoom_(delta > 0 ? 1 : -1);
      // Taken even when the delta is 0, as for a sideways wheel, so the pane does not act on it
      // while Ctrl is held.
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vintrel
