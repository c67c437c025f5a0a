// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parameter grid's cell editor. It holds the cell's CP932 value and refuses, as a whole,
// any keystroke, paste or drop that would put into it a character the catalogue cannot hold
// (no CP932 form, CR, LF, 0x1A); the characters it leaves alone keep their bytes.
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>

#include "app/cp932_text.h"

namespace vintrel {

class Cp932CellEditor : public QLineEdit {
  Q_OBJECT
 public:
  explicit Cp932CellEditor(QWidget* parent = nullptr);

  const std::string& Value() const { return value_.bytes; }
  // Shows `bytes` (from code: no valueEdited signal).
  void SetValue(std::string bytes);
  // Shows `bytes` as if the user had typed them: valueEdited follows.
  void EditValue(std::string bytes);

  // What the user types passes through `shaper` first: it returns the text to take instead
  // (of the same length, so that the cursor stays put), or nothing to refuse the change.
  using Shaper = std::function<std::optional<QString>(const QString& text)>;
  void SetShaper(Shaper shaper) { shaper_ = std::move(shaper); }

 signals:
  // The user changed the text; `bytes` is the new value.
  void valueEdited(const std::string& bytes);
  // A change was refused and the text left as it was.
  void refused();

 private:
  friend class Cp932Validator;
  // Whether the editor's text may become `text`, shaped.
  bool Accepts(QString& text);
  void TextChanged(const QString& text);

  EditableText value_;
  bool settingFromCode_ = false;
  Shaper shaper_;
};

}  // namespace vintrel
