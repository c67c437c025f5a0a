// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/value_viewer.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/result_model.h"

namespace vintrel {

ValueViewer::ValueViewer(const QString& field, const QString& value, bool null, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("ValueViewer"));
  setWindowTitle(field);
  text_->setReadOnly(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setPlainText(value);
  if (null) text_->setPlaceholderText(QString::fromLatin1(ResultModel::kNullText));
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
  close->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(560, 360);
  text_->setFocus();
}

}  // namespace vintrel
