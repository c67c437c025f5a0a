// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only text pane that keeps its text as CP932 bytes with CR LF line ends, the form in
// which the run reads it back, and shows it decoded.
#include <QPlainTextEdit>
#include <string>

namespace vintrel {

class QueryTextPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit QueryTextPane(QWidget* parent = nullptr);

  // Every CR and every lone LF of `text` is kept as CR LF.
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace vintrel
