// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tool tips for the pick-only lists of categories and titles: a name longer than the list is
// wide shows its whole text when the pointer rests on it, in the closed list and in the open
// one. A name that fits shows none.
#include <QObject>

class QComboBox;

namespace vintrel {

class CutNameTips : public QObject {
  Q_OBJECT
 public:
  // Gives `list` the tips; they live as long as the list.
  static void Install(QComboBox* list);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CutNameTips(QComboBox* list);

  QComboBox* list_;
};

}  // namespace vintrel
