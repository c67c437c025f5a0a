// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hourglass pointer over the whole application for as long as the object lives, so that
// every way out of a long operation, an error included, brings the default pointer back.
#include <QApplication>
#include <QCursor>

namespace vintrel {

class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vintrel
