// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cut_name_tips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace vintrel {
namespace {

// Shows `text` as the tip of `area` in `widget` when it is wider than the area; hides the tip
// otherwise.
void TipIfCut(const QHelpEvent& help, QWidget* widget, const QString& text, const QRect& area) {
  if (QFontMetrics(widget->font()).horizontalAdvance(text) > area.width()) {
    QToolTip::showText(help.globalPos(), text, widget, area);
  } else {
    QToolTip::hideText();
  }
}

}  // namespace

void CutNameTips::Install(QComboBox* list) { new CutNameTips(list); }

CutNameTips::CutNameTips(QComboBox* list) : QObject(list), list_(list) {
  list->installEventFilter(this);
  list->view()->viewport()->installEventFilter(this);
}

bool CutNameTips::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return false;
  const auto& help = static_cast<const QHelpEvent&>(*event);
  if (watched == list_) {
    QStyleOptionComboBox option;
    option.initFrom(list_);
    option.editable = false;
    const QRect field =
        list_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list_);
    TipIfCut(help, list_, list_->currentText(), field);
    return true;
  }
  QAbstractItemView* view = list_->view();
  const QModelIndex entry = view->indexAt(help.pos());
  if (!entry.isValid()) return false;
  // What the list shows of the entry, less the margin its text keeps on either side.
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect shown = view->visualRect(entry) & view->viewport()->rect();
  TipIfCut(help, view->viewport(), entry.data().toString(), shown.adjusted(margin, 0, -margin, 0));
  return true;
}

}  // namespace vintrel
