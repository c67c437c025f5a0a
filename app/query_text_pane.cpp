// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/query_text_pane.h"

#include "app/cp932_text.h"
#include "workspace/pane_text.h"

namespace vintrel {

// Shows text with overlong lines cut while the pane keeps the whole of it. SetText stores the CR
// LF form in text_, then shows a decoded copy that has passed through ShownLines, so the cut never
// reaches what Text() returns.
QString ShownLines(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype begin = 0;;) {
    const qsizetype newline = text.indexOf(QLatin1Char('\n'), begin);
    const qsizetype end = newline < 0 ? text.size() : newline;
    qsizetype length = end - begin;
    if (length > kShownLineCharacters) {
      length = kShownLineCharacters;
      // If the character at index 10000 is the second half of a pair, only 9999 are kept and the
      // pair goes as a whole.
      if (text[begin + length].isLowSurrogate()) --length;  // not inside a pair of surrogates
      shown.append(QStringView(text).sliced(begin, length)).append(QStringLiteral("…"));
    } else {
      shown.append(QStringView(text).sliced(begin, length));
    }
    if (newline < 0) return shown;
    shown.append(QLatin1Char('\n'));
    begin = newline + 1;
  }
}

QueryTextPane::QueryTextPane(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
}

void QueryTextPane::SetText(std::string_view text) {
  std::string paneText = ToPaneText(text);
  // Each keystroke in the parameter grid composes the text again; most leave it as it was.
  if (paneText == text_) return;
  text_ = std::move(paneText);
  QString shown = ShowCp932(text_);
  // ShownLines splits at LF alone, so a CR left in would count towards the line's length.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Puts the cursor and the view back to the start, which the early return spares an unchanged
  // text.
  setPlainText(ShownLines(shown));
}

}  // namespace vintrel
