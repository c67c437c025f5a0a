// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/focus_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vintrel {
namespace {

constexpr int kThickness = 2;

// The frame itself: transparent but for its edge, never in the way of the mouse or the focus.
class Overlay : public QWidget {
 public:
  explicit Overlay(QWidget* control) : QWidget(control) {
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect edge = rect();
    painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), kThickness), colour);
    painter.fillRect(QRect(edge.left(), edge.bottom() - kThickness + 1, edge.width(), kThickness), colour);
    painter.fillRect(QRect(edge.left(), edge.top(), kThickness, edge.height()), colour);
    painter.fillRect(QRect(edge.right() - kThickness + 1, edge.top(), kThickness, edge.height()), colour);
  }
};

// The control the Tab key stops at for `focused`: an item view rather than its cell editor.
QWidget* ControlOf(QWidget* focused) {
  for (QWidget* w = focused->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (qobject_cast<QAbstractItemView*>(w)) return w;
  return focused;
}

}  // namespace

FocusFrame::FocusFrame(QWidget* window) : window_(window) {
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

FocusFrame::~FocusFrame() {
  if (control_) control_->removeEventFilter(this);
}

void FocusFrame::Follow(QWidget* focused) {
  QWidget* control = focused && focused->window() == window_ ? ControlOf(focused) : nullptr;
  if (control == control_) return;
  if (control_) control_->removeEventFilter(this);
  control_ = control;
  if (!control) {
    if (overlay_) overlay_->hide();
    return;
  }
  if (overlay_)
    overlay_->setParent(control);
  else
    overlay_ = new Overlay(control);
  control->installEventFilter(this);
  overlay_->setGeometry(control->rect());
  overlay_->raise();
  overlay_->show();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && overlay_) {
    // Children the control adds later (a cell editor) stay below the frame.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
      overlay_->setGeometry(control_->rect());
      overlay_->raise();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vintrel
