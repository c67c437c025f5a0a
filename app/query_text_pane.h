// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A read-only text pane that keeps its text as CP932 bytes with CR LF line ends, the form in
// which the run reads it back, and shows it decoded.
#include <QPlainTextEdit>
#include <string>

namespace vintrel {

// A text pane shows at most this many characters of a line, then "…": the toolkit lays out a
// line without a break in time that grows with the square of its length (a line of a million
// characters keeps the window busy for minutes).
inline constexpr qsizetype kShownLineCharacters = 10000;

// `text` with every line longer than kShownLineCharacters cut there and ended with "…".
QString ShownLines(const QString& text);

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
