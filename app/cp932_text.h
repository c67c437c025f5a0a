// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's side of the text rule: catalogue texts are CP932 bytes kept as read; the window
// shows them decoded and turns what the user types back into CP932 without changing, losing or
// silently replacing anything.
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// CP932 bytes for display; bytes that do not decode are shown as U+FFFD.
QString ShowCp932(std::string_view bytes);

// A CP932 value as an editor shows it, with the bytes each shown character stands for, so that
// an edit keeps the bytes of every character it did not touch, undecodable ones included.
struct EditableText {
  std::string bytes;
  QString shown;
  // starts[i] is the offset in `bytes` of shown character i (UTF-16 unit i); starts.back() is
  // bytes.size().
  std::vector<std::size_t> starts;
};

EditableText MakeEditable(std::string bytes);

// The value after the editor's text changed from `text.shown` to `edited`. The characters
// outside the changed middle keep their bytes; the new ones are converted to CP932. Nothing
// when a new character is CR, LF or 0x1A (they would break the catalogue file's lines) or has
// no CP932 form.
std::optional<EditableText> ApplyEdit(const EditableText& text, const QString& edited);

}  // namespace vintrel
