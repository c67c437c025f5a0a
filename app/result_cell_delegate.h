// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the result grid's cells: a NULL in grey italics, apart from an empty text. A cell too
// narrow for its text shows the whole text as a tool tip; one that shows it all has none.
#include <QStyledItemDelegate>

namespace vintrel {

class ResultCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace vintrel
