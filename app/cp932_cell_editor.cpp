// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cp932_cell_editor.h"

#include <QValidator>
#include <algorithm>
#include <limits>

namespace vintrel {

// Asks the editor; a refused change is undone by the line edit before anyone sees it.
class Cp932Validator : public QValidator {
 public:
  explicit Cp932Validator(Cp932CellEditor* editor) : QValidator(editor), editor_(editor) {}
  State validate(QString& input, int&) const override { return editor_->Accepts(input) ? Acceptable : Invalid; }

 private:
  Cp932CellEditor* editor_;
};

Cp932CellEditor::Cp932CellEditor(QWidget* parent) : QLineEdit(parent), value_(MakeEditable({})) {
  // A parameter value has no length limit; QLineEdit's default one would cut a long value
  // silently at the next keystroke.
  setMaxLength(std::numeric_limits<int>::max());
  setValidator(new Cp932Validator(this));
  connect(this, &QLineEdit::textChanged, this, &Cp932CellEditor::TextChanged);
}

void Cp932CellEditor::SetValue(std::string bytes) {
  value_ = MakeEditable(std::move(bytes));
  settingFromCode_ = true;
  setText(value_.shown);
  settingFromCode_ = false;
}

void Cp932CellEditor::EditValue(std::string bytes) {
  SetValue(std::move(bytes));
  emit valueEdited(value_.bytes);
}

bool Cp932CellEditor::Accepts(QString& text) {
  if (settingFromCode_ || text == value_.shown) return true;
  if (shaper_) {
    std::optional<QString> shaped = shaper_(text);
    if (shaped && shaped->size() == text.size())
      text = std::move(*shaped);
    else
      shaped.reset();
    if (!shaped) {
      emit refused();
      return false;
    }
  }
  if (ApplyEdit(value_, text)) return true;
  emit refused();
  return false;
}

void Cp932CellEditor::TextChanged(const QString& text) {
  if (settingFromCode_ || text == value_.shown) return;
  // Text that the shaper would change did not pass the validator.
  std::optional<EditableText> edited;
  if (!shaper_ || shaper_(text) == std::optional<QString>(text)) edited = ApplyEdit(value_, text);
  if (!edited) {
    // Undo and redo bring text back without asking the validator; what cannot be stored is
    // taken back.
    const int cursor = cursorPosition();
    settingFromCode_ = true;
    setText(value_.shown);
    settingFromCode_ = false;
    setCursorPosition(std::min(cursor, static_cast<int>(value_.shown.size())));
    emit refused();
    return;
  }
  value_ = std::move(*edited);
  emit valueEdited(value_.bytes);
}

}  // namespace vintrel
