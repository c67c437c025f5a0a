// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fonts.h"

#include <QApplication>
#include <QStringList>

namespace vintrel {
namespace {

const QString kWindowFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QString kJapaneseFace = QStringLiteral("IPAPGothic");

// A font that counts every attribute as set: a widget holding it takes nothing from its
// parent's font, so the font command's bold or underline never reaches it.
QFont Complete(QFont font) {
  font.setResolveMask(QFont::AllPropertiesResolved);
  return font;
}

}  // namespace

void RegisterFontSubstitutes() {
  // Without this, fontconfig maps the family to its default sans face and takes the Japanese
  // glyphs from a fixed-width fallback.
  QFont::insertSubstitutions(kWindowFamily, {kJapaneseFace, QStringLiteral("IPA Pゴシック")});
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"));
}

QFont WindowFont() {
  QFont font(kWindowFamily);
  font.setPixelSize(13);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return Complete(font);
}

QFont SystemUiFont() {
  QFont font = QApplication::font();
  font.setFamilies({font.family(), kJapaneseFace});
  return Complete(font);
}

}  // namespace vintrel
