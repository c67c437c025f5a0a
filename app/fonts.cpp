#include "app/fonts.h"

#include <QApplication>
#include <QStringList>

namespace vintrel {
namespace {

const QString kWindowFamily = QStringLiteral("ＭＳ Ｐゴシック");
const QString kJapaneseFace = QStringLiteral("IPAPGothic");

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
  return font;
}

QFont SystemUiFont() {
  QFont font = QApplication::font();
  font.setFamilies({font.family(), kJapaneseFace});
  return font;
}

}  // namespace vintrel
