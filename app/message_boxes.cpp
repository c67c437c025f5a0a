// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "report/outcome_notes.h"

namespace vintrel {
namespace {

// Shows modal message boxes, each call returning once its box is closed. The one-button kinds go
// through ShowOk() and differ in icon, caption and optional detail, while ConfirmBox() builds its
// own box with two buttons and returns the answer. Both routes pass the text through Lines()
// before display. NoteBox() picks a one-button kind from the note's severity.
const QString kOk = QStringLiteral("OK");
const QString kYes = QStringLiteral("はい(&Y)");
const QString kNo = QStringLiteral("いいえ(&N)");

// Messages join their parts with CR, which a label would not break on.
QString Lines(QString text) {
  // The pairs go first: "a\r\nb" becomes "a\nb", where replacing the lone CR first would leave
  // "a\n\nb", a blank line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void ShowOk(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
            const QString& detail = {}) {
  QMessageBox box(icon, caption, Lines(text), QMessageBox::NoButton, parent);
  // Without a detail the box keeps the message text alone.
  if (!detail.isEmpty()) box.setInformativeText(Lines(detail));
  QPushButton* ok = box.addButton(kOk, QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

}  // namespace

void WarningBox(QWidget* parent, const QString& text) {
  ShowOk(parent, QMessageBox::Warning, QStringLiteral("警告"), text);
}

void ErrorBox(QWidget* parent, const QString& text, const QString& detail) {
  ShowOk(parent, QMessageBox::Critical, QStringLiteral("エラー"), text, detail);
}

void InformationBox(QWidget* parent, const QString& text) {
  ShowOk(parent, QMessageBox::Information, QStringLiteral("情報"), text);
}

bool ConfirmBox(QWidget* parent, const QString& text, DefaultAnswer answer) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), Lines(text), QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(kYes, QMessageBox::YesRole);
  QPushButton* no = box.addButton(kNo, QMessageBox::NoRole);
  box.setDefaultButton(answer == DefaultAnswer::Yes ? yes : no);
  // Esc or closing the window counts as a click on this button, so the comparison below returns
  // false for them too.
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() != no;
}

void NoticeBox(QWidget* parent, const QString& text) {
  ShowOk(parent, QMessageBox::NoIcon, QStringLiteral("Vintrel"), text);
}

void ErrorReportBox(QWidget* parent, const QString& text) {
  ShowOk(parent, QMessageBox::Critical, QStringLiteral("Vintrel"), text);
}

void NoteBox(QWidget* parent, const OutcomeNote& note) {
  // The note's bytes are read as UTF-8.
  const QString text = QString::fromStdString(note.text);
  switch (note.severity) {
    case NoteSeverity::Information:
      InformationBox(parent, text);
      break;
    case NoteSeverity::Warning:
      WarningBox(parent, text);
      break;
    case NoteSeverity::Error:
      // Captioned "Vintrel", unlike ErrorBox(), whose caption is "エラー".
      ErrorReportBox(parent, text);
      break;
  }
}

}  // namespace vintrel
