// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's fonts. The window is drawn in "ＭＳ Ｐゴシック"; on systems without that face it is
// resolved to a metric-compatible proportional Japanese face (IPA P Gothic), so Japanese text
// never falls back to a fixed-width face or to empty boxes.
#include <QFont>

namespace vintrel {

// Registers the substitutes. Call once after the application object exists and before any
// widget is created.
void RegisterFontSubstitutes();

// The two fonts below have every attribute set (underline, strike-out, … included), so that the
// widgets given them keep them whole when the window's font changes.

// "ＭＳ Ｐゴシック", 13 pixels, regular: the window's font and the lists' own font.
QFont WindowFont();

// The system font for the menu bar and the status bar, with the Japanese face behind it for
// the characters the system font lacks.
QFont SystemUiFont();

}  // namespace vintrel
