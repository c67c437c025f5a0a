// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: its title, its fonts and icon, and the general error report for an
// error that no command handled itself.
#include <QApplication>

namespace vintrel {

class VintrelApplication : public QApplication {
 public:
  VintrelApplication(int& argc, char** argv);

  // Delivers events; an error escaping a handler ends that command only: it is reported in a
  // box captioned "Vintrel" and the program goes on.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vintrel
