// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the modal dialogs that the code under test opens and waits on, and records what the
// message boxes showed. The run dialog is left alone: it closes when its run ends.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/run_dialog.h"

namespace vintrel::test {

struct SeenBox {
  QString title;
  QString text;
  QString informative;
  QMessageBox::Icon icon;
  QStringList buttons;
  bool busyCursor;  // whether the busy cursor was still shown over the box
};

class ModalAnswerer {
 public:
  // Clicks the button captioned `button` on every message box, or "OK" on a box without it.
  explicit ModalAnswerer(QString button = QStringLiteral("OK")) : button_(std::move(button)) { Start(); }
  // Hands every other dialog to `act`, which closes it.
  explicit ModalAnswerer(std::function<void(QDialog*)> act) : act_(std::move(act)) { Start(); }
  ModalAnswerer(QString button, std::function<void(QDialog*)> act) : button_(std::move(button)), act_(std::move(act)) {
    Start();
  }

  const std::vector<SeenBox>& boxes() const { return boxes_; }
  // Runs `act` on every message box before it is answered, as a user's delay would let
  // something happen while the box is open.
  void BeforeAnswering(std::function<void()> act) { beforeAnswer_ = std::move(act); }

 private:
  void Start() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }

  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<RunDialog*>(modal)) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      SeenBox seen{box->windowTitle(), box->text(), box->informativeText(),
                   box->icon(),        {},          QApplication::overrideCursor() != nullptr};
      QAbstractButton* chosen = nullptr;
      QAbstractButton* ok = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        seen.buttons << b->text();
        if (b->text() == button_) chosen = b;
        if (b->text() == QStringLiteral("OK")) ok = b;
      }
      if (!chosen) chosen = ok;
      boxes_.push_back(seen);
      if (beforeAnswer_) beforeAnswer_();
      if (chosen)
        chosen->click();
      else
        box->done(-1);
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      if (act_)
        act_(dialog);
      else
        dialog->reject();
    }
  }

  QString button_;
  std::function<void(QDialog*)> act_;
  std::function<void()> beforeAnswer_;
  std::vector<SeenBox> boxes_;
  QTimer timer_;
};

}  // namespace vintrel::test
