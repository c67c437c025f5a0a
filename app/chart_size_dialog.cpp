// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_size_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/message_boxes.h"
#include "chart/chart_image_size.h"

namespace vintrel {
namespace {

// Translates between three forms of a picture size: the remembered text, the pixels and the
// dialog's radio buttons. Sizes written as text go through Typed, so the helpers and the dialog
// accept the same ones. The constructor picks a button from the text it is given; accept turns the
// chosen button back into a text, which stays empty until then.
const QString kMedium = QStringLiteral("1280x800");
const QString kLarge = QStringLiteral("1920x1080");

// Both multiplication sign and full-width letter become a plain x before parsing, so " 1600×900 ",
// typed as the placeholder shows it, is read as "1600x900".
std::optional<ChartImageSize> Typed(const QString& text) {
  QString plain = text.trimmed();
  plain.replace(QChar(0x00D7), QChar('x'));  // "×"
  plain.replace(QChar(0xFF58), QChar('x'));  // "ｘ"
  return ParseChartImageSize(plain.toStdString());
}

QString SizeText(QSize size) { return QStringLiteral("%1×%2").arg(size.width()).arg(size.height()); }

}  // namespace

bool IsChartSizeChoice(const QString& choice) { return choice == kPaneSizeChoice || Typed(choice).has_value(); }

std::optional<QSize> ChartSizeOf(const QString& choice, QSize pane) {
  if (choice == kPaneSizeChoice) return pane;
  const std::optional<ChartImageSize> size = Typed(choice);
  if (!size) return std::nullopt;
  return QSize(size->width, size->height);
}

ChartSizeDialog::ChartSizeDialog(QSize pane, const QString& choice, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChartSizeDialog"));
  setWindowTitle(QStringLiteral("画像の大きさ"));
  pane_ = new QRadioButton(QStringLiteral("表示中の大きさ（%1）(&P)").arg(SizeText(pane)), this);
  medium_ = new QRadioButton(QStringLiteral("1280×800(&M)"), this);
  large_ = new QRadioButton(QStringLiteral("1920×1080(&L)"), this);
  other_ = new QRadioButton(QStringLiteral("指定(&O)"), this);
  typed_ = new QLineEdit(this);
  typed_->setObjectName(QStringLiteral("ChartSizeTyped"));
  typed_->setPlaceholderText(QStringLiteral("幅×高さ（例: 1600×900）"));
  // The fixed sizes are compared first because "1280x800" also reads as a typed size and would
  // otherwise land in the field.
  if (choice == kMedium) {
    medium_->setChecked(true);
  } else if (choice == kLarge) {
    large_->setChecked(true);
  } else if (choice != kPaneSizeChoice && Typed(choice)) {
    other_->setChecked(true);
    typed_->setText(choice);
  } else {
    // A text that names no size falls back to the pane, so one button is checked from the start.
    pane_->setChecked(true);
  }
  // The signal fires only on later changes, so the field's first state is set by hand.
  typed_->setEnabled(other_->isChecked());
  connect(other_, &QRadioButton::toggled, typed_, &QLineEdit::setEnabled);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &ChartSizeDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ChartSizeDialog::reject);
  auto* other = new QHBoxLayout;
  other->addWidget(other_);
  other->addWidget(typed_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("グラフを描く大きさ（ピクセル）:"), this));
  layout->addWidget(pane_);
  layout->addWidget(medium_);
  layout->addWidget(large_);
  layout->addLayout(other);
  layout->addWidget(buttons);
}

void ChartSizeDialog::accept() {
  if (pane_->isChecked()) {
    choice_ = kPaneSizeChoice;
  } else if (medium_->isChecked()) {
    choice_ = kMedium;
  } else if (large_->isChecked()) {
    choice_ = kLarge;
  } else {
    const std::optional<ChartImageSize> size = Typed(typed_->text());
    // Returning before QDialog::accept keeps the dialog open with the text still there to correct.
    if (!size) {
      WarningBox(this, QStringLiteral("大きさは「幅×高さ」（例: 1600×900）で、幅と高さをそれぞれ %1 から %2 "
                                      "までのピクセル数で入力してください。")
                           .arg(kMinChartImageSide)
                           .arg(kMaxChartImageSide));
      typed_->setFocus();
      return;
    }
    // Built from the parsed numbers, so "1600×900" is kept as "1600x900". A typed 1280×800 becomes
    // equal to kMedium and checks that button next time.
    choice_ = QStringLiteral("%1x%2").arg(size->width).arg(size->height);
  }
  QDialog::accept();
}

}  // namespace vintrel
