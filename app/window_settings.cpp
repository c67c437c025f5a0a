// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_settings.h"

#include "app/chart_size_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>

namespace vintrel {
namespace {

// Larger than any screen: a size or position beyond it did not come from this window.
constexpr int kMaxExtent = 16384;
// The font dialog's largest size, and as many pixels as that is points at 144 dots per inch.
constexpr double kMaxPointSize = 512;
constexpr int kMaxPixelSize = 1024;
// How much of the title bar must lie on a screen for the user to reach it.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 30;

// The "window/" prefix puts each value in the [window] group of the INI file. The reader and the
// writer share these constants; a renamed key leaves the value in an existing file unread, and the
// window starts with its default for it.
const QString kSize = QStringLiteral("window/size");
const QString kPosition = QStringLiteral("window/position");
const QString kFrame = QStringLiteral("window/frame");
const QString kTopHeight = QStringLiteral("window/topHeight");
const QString kListsWidth = QStringLiteral("window/listsWidth");
const QString kQueryTextHeight = QStringLiteral("window/queryTextHeight");
const QString kQueryTextShown = QStringLiteral("window/queryTextShown");
const QString kChartWidth = QStringLiteral("window/chartWidth");
const QString kChartShown = QStringLiteral("window/chartShown");
const QString kGroupDigits = QStringLiteral("window/groupDigits");
const QString kFont = QStringLiteral("window/font");
const QString kZoom = QStringLiteral("window/zoom");
const QString kExportFolder = QStringLiteral("window/exportFolder");
const QString kChartImageSize = QStringLiteral("window/chartImageSize");

// Values are written as plain text, "992 717" for a pair, so that the file reads as it looks
// and nothing in it is taken for one of QSettings' typed forms.
std::optional<bool> Boolean(const QString& text) {
  // Only these exact lower-case words count: "True" or "1" gives no value, so the setting is left
  // out rather than read as false.
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

QString BooleanText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Both limits are allowed values. A number too large for an int fails in toInt like any other bad
// text, and `ok` has to be asked because the 0 returned then can itself be in range, as for a
// position or a frame side.
std::optional<int> Integer(const QString& text, int low, int high) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < low || value > high) return std::nullopt;
  return value;
}

// Both numbers share one range, and one bad number drops the pair, so no half of it is used. With
// 1 to 16384, "992 717" gives {992, 717}, while "992 0" and "992" give nothing.
std::optional<std::pair<int, int>> Pair(const QString& text, int low, int high) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 2) return std::nullopt;
  const std::optional<int> first = Integer(parts[0], low, high);
  const std::optional<int> second = Integer(parts[1], low, high);
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

// The form Pair reads back: a space between the numbers, since an unquoted comma in an INI value
// would make QSettings read a list.
QString PairText(int first, int second) { return QStringLiteral("%1 %2").arg(first).arg(second); }

// A window manager's frame: "left top right bottom", each side at most kMaxFrameSide.
constexpr int kMaxFrameSide = 200;

// The order of the four numbers is that of QMargins' constructor and of the text
// WriteWindowSettings makes. "4 30 4 4" is a frame with a 30 pixel title bar; a side below 0 or
// above 200 drops all four.
std::optional<QMargins> Margins(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 4) return std::nullopt;
  int sides[4];
  for (int i = 0; i < 4; ++i) {
    const std::optional<int> side = Integer(parts[i], 0, kMaxFrameSide);
    if (!side) return std::nullopt;
    sides[i] = *side;
  }
  return QMargins(sides[0], sides[1], sides[2], sides[3]);
}

// A value QSettings holds as text; a list or any other type is not one of ours.
std::optional<QString> Text(const QSettings& settings, const QString& key) {
  // A missing key gives an invalid QVariant, which fails the type test too, so the callers need no
  // separate test for absence. A hand-edited value with an unquoted comma comes as a string list
  // and is refused here.
  const QVariant value = settings.value(key);
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

// QFont::fromString takes any text without a comma for a family name: the fields of
// QFont::toString (10 or 11 from Qt 5, 16 or 17 from Qt 6) and a size in range are asked for.
std::optional<QFont> ParseFont(const QString& text) {
  const QStringList fields = text.split(QLatin1Char(','));
  if (fields.size() < 10 || fields.size() > 17 || fields[0].trimmed().isEmpty()) return std::nullopt;
  bool pointsOk = false;
  bool pixelsOk = false;
  // Field 1 is the size in points and field 2 the size in pixels; QFont writes -1 for the one that
  // is not set, so one of them in range is enough. "Sans,10,-1,5,50,0,0,0,0,0" passes by its 10
  // points.
  const double points = fields[1].toDouble(&pointsOk);
  const int pixels = fields[2].toInt(&pixelsOk);
  const bool sized =
      (pointsOk && points > 0 && points <= kMaxPointSize) || (pixelsOk && pixels > 0 && pixels <= kMaxPixelSize);
  QFont font;
  // The size is tested first, because fromString would also take sizes far outside these limits.
  if (!sized || !font.fromString(text)) return std::nullopt;
  return font;
}

}  // namespace

QString WindowSettingsPath() {
  // Read from the environment at every call, not once per process as QSettings' own default
  // paths are.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // An empty path is passed on as it is: the readers then give nothing and the writers fail, where
  // appending to it would name a file at the root of the file system.
  if (folder.isEmpty()) return QString();
  return folder + QStringLiteral("/vintrel/vintrel.conf");
}

// Each value passes two gates, Text for its type and then a parser for its range, and failing
// either leaves just that member empty. One damaged entry therefore costs the user one setting,
// not all of them.
WindowSettings ReadWindowSettings(const QString& path) {
  WindowSettings read;
  if (path.isEmpty()) return read;
  const QSettings settings(path, QSettings::IniFormat);
  // A missing file is no error to QSettings; it simply holds no keys. A file that cannot be read
  // or parsed ends here with every member empty.
  if (settings.status() != QSettings::NoError) return read;
  if (const auto text = Text(settings, kSize)) {
    if (const auto size = Pair(*text, 1, kMaxExtent)) read.size = QSize(size->first, size->second);
  }
  if (const auto text = Text(settings, kPosition)) {
    // Negative coordinates are allowed, unlike for the size: a screen left of or above the primary
    // one has them.
    if (const auto at = Pair(*text, -kMaxExtent, kMaxExtent)) read.position = QPoint(at->first, at->second);
  }
  if (const auto text = Text(settings, kFrame)) read.frame = Margins(*text);
  if (const auto text = Text(settings, kTopHeight)) read.topHeight = Integer(*text, 1, kMaxExtent);
  if (const auto text = Text(settings, kListsWidth)) read.listsWidth = Integer(*text, 1, kMaxExtent);
  if (const auto text = Text(settings, kQueryTextHeight)) read.queryTextHeight = Integer(*text, 1, kMaxExtent);
  if (const auto text = Text(settings, kQueryTextShown)) read.queryTextShown = Boolean(*text);
  if (const auto text = Text(settings, kChartWidth)) read.chartWidth = Integer(*text, 1, kMaxExtent);
  if (const auto text = Text(settings, kChartShown)) read.chartShown = Boolean(*text);
  if (const auto text = Text(settings, kGroupDigits)) read.groupDigits = Boolean(*text);
  if (const auto text = Text(settings, kFont)) read.font = ParseFont(*text);
  if (const auto text = Text(settings, kZoom)) read.zoom = Integer(*text, kMinZoom, kMaxZoom);
  if (const auto text = Text(settings, kExportFolder)) {
    // The folder is looked up again at each reading, so one deleted or unmounted since it was kept
    // is dropped instead of being offered.
    if (QDir::isAbsolutePath(*text) && QFileInfo(*text).isDir()) read.exportFolder = *text;
  }
  if (const auto text = Text(settings, kChartImageSize)) {
    if (IsChartSizeChoice(*text)) read.chartImageSize = *text;
  }
  return read;
}

Status WriteWindowSettings(const QString& path, const WindowSettings& settings) {
  if (path.isEmpty()) return Status::Fail("設定の保存先のフォルダが分かりません。");
  QSettings file(path, QSettings::IniFormat);
  // Every value goes in as a QString, the one type Text lets through when it is read again. A
  // member without a value is not touched, so its old entry in the file survives.
  if (settings.size) file.setValue(kSize, PairText(settings.size->width(), settings.size->height()));
  if (settings.position) file.setValue(kPosition, PairText(settings.position->x(), settings.position->y()));
  if (settings.frame)
    file.setValue(kFrame, QStringLiteral("%1 %2 %3 %4")
                              .arg(settings.frame->left())
                              .arg(settings.frame->top())
                              .arg(settings.frame->right())
                              .arg(settings.frame->bottom()));
  if (settings.topHeight) file.setValue(kTopHeight, QString::number(*settings.topHeight));
  if (settings.listsWidth) file.setValue(kListsWidth, QString::number(*settings.listsWidth));
  if (settings.queryTextHeight) file.setValue(kQueryTextHeight, QString::number(*settings.queryTextHeight));
  if (settings.queryTextShown) file.setValue(kQueryTextShown, BooleanText(*settings.queryTextShown));
  if (settings.chartWidth) file.setValue(kChartWidth, QString::number(*settings.chartWidth));
  if (settings.chartShown) file.setValue(kChartShown, BooleanText(*settings.chartShown));
  if (settings.groupDigits) file.setValue(kGroupDigits, BooleanText(*settings.groupDigits));
  // The font's text is full of commas. QSettings quotes such a string in the file, so it comes
  // back as one string and not as a list.
  if (settings.font) file.setValue(kFont, settings.font->toString());
  if (settings.zoom) file.setValue(kZoom, QString::number(*settings.zoom));
  if (settings.exportFolder) file.setValue(kExportFolder, *settings.exportFolder);
  if (settings.chartImageSize) file.setValue(kChartImageSize, *settings.chartImageSize);
  // Written now rather than when `file` is destroyed, since only after sync does status() tell
  // whether the file could be written.
  file.sync();
  if (file.status() != QSettings::NoError) return Status::Fail("ウィンドウの設定を保存できません。");
  return Status::Ok();
}

namespace {

// A key of the [lastChoice] group: the catalogue's path, with the '/' that QSettings would read
// as a group and every other special character escaped.
QString ChoiceKey(const QString& cataloguePath) {
  // "/data/a.db" becomes "lastChoice/%2Fdata%2Fa.db". The encoded bytes are all ASCII, so
  // fromLatin1 loses nothing. The key follows the path's spelling: two spellings of one file have
  // separate entries.
  return QStringLiteral("lastChoice/") + QString::fromLatin1(cataloguePath.toUtf8().toPercentEncoding());
}

}  // namespace

std::optional<LastChoice> ReadLastChoice(const QString& path, const QString& cataloguePath) {
  if (path.isEmpty()) return std::nullopt;
  const QSettings file(path, QSettings::IniFormat);
  // This entry is a list of two strings, so it does not go through Text. A missing key gives an
  // empty list and a lone string a list of one; the size test turns both away.
  const QStringList both = file.value(ChoiceKey(cataloguePath)).toStringList();
  if (both.size() != 2) return std::nullopt;
  return LastChoice{both[0], both[1]};
}

Status WriteLastChoice(const QString& path, const QString& cataloguePath, const LastChoice& choice) {
  if (path.isEmpty()) return Status::Fail("設定の保存先のフォルダが分かりません。");
  QSettings file(path, QSettings::IniFormat);
  // Replaces the choice kept for this catalogue; the entries of other catalogues and the [window]
  // group stay. The order, category then title, is the one ReadLastChoice takes them in.
  file.setValue(ChoiceKey(cataloguePath), QStringList{choice.category, choice.title});
  file.sync();
  if (file.status() != QSettings::NoError) return Status::Fail("ウィンドウの設定を保存できません。");
  return Status::Ok();
}

bool ReachableOnAScreen(const QRect& frame, const QList<QRect>& screens) {
  // The top strip of the frame stands for the title bar, 30 pixels high or the whole frame if that
  // is lower.
  const QRect titleBar(frame.left(), frame.top(), frame.width(), std::min(frame.height(), kGripHeight));
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    // One screen has to meet all the conditions alone; parts on two screens are not added up. On a
    // 1920 pixel wide screen at 0, a frame 800 wide at x 1820 shows 100 pixels and passes, at 1821
    // only 99 and fails. The strip's full height must be on the screen too.
    const QRect onScreen = titleBar & screen;
    return titleBar.top() >= screen.top() && onScreen.width() >= std::min(kGripWidth, titleBar.width()) &&
           onScreen.height() >= titleBar.height();
  });
}

QSize FittedToScreen(const QSize& size, const QSize& frameExtra, const QRect& screen) {
  // A 1000x700 window with 8x34 of frame on an 800x600 area becomes 792x566; a smaller window
  // keeps its size. The floor of 1x1 keeps the result from going to zero or below when the frame
  // alone fills the area.
  return size.boundedTo((screen.size() - frameExtra).expandedTo(QSize(1, 1)));
}

QPoint KeptOnScreen(const QRect& frame, const QRect& screen) {
  // QRect's right() is the last pixel inside, hence the + 1. On an area 1920 wide at 0, a frame
  // 800 wide at 1500 moves to 1120. The left edge is applied last so that it wins for a frame too
  // large: 2000 wide would give -80, and becomes 0.
  const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width()));
  const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
  return {x, y};
}

QPoint CentredTopLeft(const QSize& frame, const QRect& screen) {
  QRect centred(QPoint(), frame);
  // A frame larger than the area gets a corner outside it: 2000 wide on 1920 starts at -40. The
  // next line brings it back to the area's edge, and the excess hangs over at the right and
  // bottom.
  centred.moveCenter(screen.center());
  return QPoint(std::max(centred.left(), screen.left()), std::max(centred.top(), screen.top()));
}

}  // namespace vintrel
