// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/query_text_pane.h"

#include "app/cp932_text.h"
#include "workspace/pane_text.h"

namespace vintrel {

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
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(shown);
}

}  // namespace vintrel
