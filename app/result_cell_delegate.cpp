// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_cell_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

#include "app/result_model.h"

namespace vintrel {

// Sets the look of null cells and shows a tool tip only where the cell cuts its text. The base
// class's painting and helpEvent both go through initStyleOption, so the text is measured in the
// font it is drawn with, italics included.
void ResultCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (!index.data(ResultModel::kNullRole).toBool()) return;
  option->font.setItalic(true);
  option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Disabled, QPalette::Text));
}

bool ResultCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = index.data(Qt::ToolTipRole).toString();
  // What the cell can show: its width less the margins the style keeps around the text.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // With a cell 100 wide and a margin of 3, a text wider than 94 counts as cut.
  const bool cut = text.contains(QLatin1Char('\n')) ||
                   QFontMetrics(cell.font).horizontalAdvance(text) > option.rect.width() - 2 * margin;
  // The cell's rectangle goes with the tip, so that it vanishes once the pointer leaves the cell.
  if (cut)
    QToolTip::showText(event->globalPos(), text.left(2000), view, option.rect);
  else
    QToolTip::hideText();
  // Handled even when nothing is shown, so that the view looks no further for a tip.
  return true;
}

}  // namespace vintrel
