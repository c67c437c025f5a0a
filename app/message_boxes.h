// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's message boxes: each kind with its Japanese caption and buttons. Texts joined
// with CR (as the catalogue's texts are) are shown on separate lines.
#include <QString>

class QWidget;

namespace vintrel {

struct OutcomeNote;

// "警告", warning icon, "OK".
void WarningBox(QWidget* parent, const QString& text);
// "エラー", error icon, "OK". `detail`, when given, is shown below the text.
void ErrorBox(QWidget* parent, const QString& text, const QString& detail = {});
// "情報", information icon, "OK".
void InformationBox(QWidget* parent, const QString& text);
enum class DefaultAnswer { Yes, No };
// "確認", question icon, "はい(&Y)" and "いいえ(&N)", Esc for No. Only the answer No returns
// false. A question before an action that cannot be undone defaults to No.
bool ConfirmBox(QWidget* parent, const QString& text, DefaultAnswer answer = DefaultAnswer::Yes);
// A plain notice captioned with the application's title "Vintrel", "OK".
void NoticeBox(QWidget* parent, const QString& text);
// The general error report for an error no handler caught: "Vintrel", error icon, "OK".
void ErrorReportBox(QWidget* parent, const QString& text);

// A note on a run or a save (report/outcome_notes.h) in the box of its severity: information,
// warning, or the general error report.
void NoteBox(QWidget* parent, const OutcomeNote& note);

}  // namespace vintrel
