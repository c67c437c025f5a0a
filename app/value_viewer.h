// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only dialog with one value of the result whole (a long text, JSON, many lines), to
// read, select and copy; Esc closes it.
#include <QDialog>

class QPlainTextEdit;

namespace vintrel {

class ValueViewer : public QDialog {
  Q_OBJECT

 public:
  // `field` names the column in the title; a NULL shows "(NULL)" as a hint, with no text.
  ValueViewer(const QString& field, const QString& value, bool null, QWidget* parent = nullptr);

  QPlainTextEdit* text() const { return text_; }

 private:
  QPlainTextEdit* text_;
};

}  // namespace vintrel
