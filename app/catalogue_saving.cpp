// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/catalogue_saving.h"

#include <QFile>

#include "app/cp932_text.h"

namespace vintrel {
namespace {

// A longer list would not fit on the screen; the rest are counted.
constexpr std::size_t kNamedValues = 20;

}  // namespace

QString UnplacedValuesText(const std::vector<ChangedValue>& unplaced) {
  QString text = QStringLiteral(
      "設定ファイルはこの画面を開いた後に他で変更されていたため、この画面で変えた値だけを今のファイルに保存しました。\r"
      "次の値は、そのクエリーかパラメータが今のファイルにないため、保存していません。\r");
  // With 23 values, 20 are listed and the closing line counts the other 3.
  for (std::size_t i = 0; i < unplaced.size() && i < kNamedValues; ++i) {
    const ChangedValue& v = unplaced[i];
    // The four texts go into one arg call, which replaces all the places at once; chained calls
    // would take a "%2" inside a value for a place to fill.
    text += QStringLiteral("\r・カテゴリ「%1」 クエリータイトル「%2」 パラメータ「%3」の値「%4」")
                .arg(ShowCp932(v.category), ShowCp932(v.title), ShowCp932(v.name), ShowCp932(v.value));
  }
  // Checked before subtracting, as the sizes are unsigned.
  if (unplaced.size() > kNamedValues)
    text += QStringLiteral("\rほか %1 件").arg(static_cast<qulonglong>(unplaced.size() - kNamedValues));
  return text;
}

QString BackupNameTakenText(const std::filesystem::path& backup) {
  // Only the file name is shown, without its folder.
  return QStringLiteral("元のファイルは %1 として残しました。")
      .arg(QFile::decodeName(QByteArray::fromStdString(backup.filename().string())));
}

}  // namespace vintrel
