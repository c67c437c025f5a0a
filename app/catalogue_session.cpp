// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/catalogue_session.h"

#include <QFile>
#include <QStringList>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "app/busy_cursor.h"
#include "app/catalogue_saving.h"
#include "app/interrupted_writes_offer.h"
#include "app/message_boxes.h"
#include "catalogue_tools/catalogue_convert.h"

namespace vintrel {
namespace {

// Takes the catalogue through a session: Open resets it, offers to undo interrupted writes and
// reads the file, and Save writes it back. Load judges the bytes as they are read and leaves the
// verdict in loadConcerns_, which decides whether a conversion is offered, which warnings appear,
// and whether Save must ask first. Open therefore has to come before Save.
const QString kUnreadableCatalogue = QString::fromUtf8(CatalogueFile::kUnreadableText.data(),
                                                       static_cast<qsizetype>(CatalogueFile::kUnreadableText.size()));
const QString kCatalogueConcerns = QStringLiteral(
    "クエリー設定ファイルが正しく読み込めていない可能性があります。\r%1\r\r%2\r\r"
    "詳しくは「vintrel-batch --check ファイル名」で確認できます。");
const QString kNoQuery = QStringLiteral("・クエリーが一つもありません。");
const QString kLooksUtf8 = QStringLiteral("・UTF-8 で保存されているようです。Shift-JIS（CP932）で保存してください。");
const QString kBareLf = QStringLiteral("・改行が LF だけの行があります。改行は CR LF にしてください。");
const QString kByteOrderMark =
    QStringLiteral("・UTF-16 か UTF-32 で保存されているようです。Shift-JIS（CP932）で保存してください。");
const QString kOfferConversion = QStringLiteral(
    "%1\r\rこのファイルを Shift-JIS（CP932）・CR LF に変換して読み込みますか？\r"
    "元のファイルは %2 として残します。");
const QString kSaveOverUnread = QStringLiteral(
    "%1\r\rこのファイルの内容は、クエリー設定として正しく読み込めませんでした。\r"
    "保存すると、ファイルの内容がいま画面にあるクエリー設定で置き換えられます。保存しますか？");
const QString kCannotSave =
    QStringLiteral("設定ファイルの保存ができません。\r他のプログラムで開いている等が無いか確認してください。");

}  // namespace

QString CatalogueSession::Path() const { return QFile::decodeName(QByteArray::fromStdString(file_.path().string())); }

void CatalogueSession::Open(QWidget* parent) {
  catalogue_.InitCatalogue();
  // Comes before the read, so that DataRead sees the file as the undo left it.
  OfferToUndoInterruptedWrites(parent);
  DataRead(parent);
}

bool CatalogueSession::Save(QWidget* parent) {
  // The verdict is that of the latest load. The box defaults to No, so that a hasty Enter does not
  // replace content that was never read.
  if (loadConcerns_.SavingReplacesUnreadContent() &&
      !ConfirmBox(parent, kSaveOverUnread.arg(Path()), DefaultAnswer::No))
    return false;
  Status saved = Status::Ok();
  std::vector<ChangedValue> unplaced;
  {
    // The inner block ends the busy pointer before any of the boxes below opens.
    BusyCursor busy;
    saved = file_.Save(catalogue_, &unplaced);
  }
  if (saved) {
    // Values without a place do not make the save a failure: the rest is in the file, so the
    // result is still true and the window may close.
    if (!unplaced.empty()) WarningBox(parent, UnplacedValuesText(unplaced));
    return true;
  }
  // The fixed two lines, then the cause.
  ErrorBox(parent, kCannotSave + QLatin1Char('\r') + QString::fromUtf8(saved.message()));
  return false;
}

Status CatalogueSession::Load(std::string* original) {
  BusyCursor busy;
  // Cleared first, so that a load failing before the callback runs does not leave the verdict on
  // an earlier read.
  loadConcerns_ = LoadConcerns{};
  return file_.Load(catalogue_, [&](std::string_view bytes) {
    loadConcerns_ = InspectLoadedCatalogue(bytes, catalogue_);
    // The view is copied because the bytes are needed after Load returns. When no conversion would
    // help, `original` keeps what it held.
    if (original && loadConcerns_.ConversionHelps()) original->assign(bytes);
  });
}

void CatalogueSession::DataRead(QWidget* parent) {
  std::string original;
  if (const Status loaded = Load(&original); !loaded) {
    WarningBox(parent, kUnreadableCatalogue + QLatin1Char('\r') + Path() + QLatin1Char('\r') +
                           QString::fromStdString(loaded.message()));
    return;
  }
  // May load the file again and so replace loadConcerns_. The warnings below then describe the
  // converted file; after a No they still describe the file as first read.
  if (loadConcerns_.ConversionHelps()) OfferConversion(parent, std::move(original));
  // A file written by an ordinary editor is read without a word otherwise, into an empty or
  // garbled window.
  QStringList concerns;
  if (loadConcerns_.noQuery) concerns << kNoQuery;
  if (loadConcerns_.looksUtf8) concerns << kLooksUtf8;
  if (loadConcerns_.wideEncoding) concerns << kByteOrderMark;
  if (loadConcerns_.bareLf) concerns << kBareLf;
  if (!concerns.isEmpty()) WarningBox(parent, kCatalogueConcerns.arg(Path(), concerns.join(QLatin1Char('\r'))));
}

void CatalogueSession::OfferConversion(QWidget* parent, std::string original) {
  // Goes round again only when the file changed while the question was open and still needs
  // converting. Load has then put the new bytes into `original`, so each question and conversion
  // concerns the content last read.
  while (true) {
    // The name free now; the one taken is chosen at Yes (ConvertKeepingOriginal).
    const std::filesystem::path shownBackup = FreeBackupName(file_.path());
    const QString backupName = QFile::decodeName(QByteArray::fromStdString(shownBackup.filename().string()));
    if (!ConfirmBox(parent, kOfferConversion.arg(Path(), backupName))) return;
    KeptConversion kept{Status::Ok()};
    {
      BusyCursor busy;
      kept = ConvertKeepingOriginal(file_.path(), original);
    }
    if (kept.changedTo) {
      // Changed while the question was open: the window shows what the file holds now, and the
      // question is asked again about it when it still needs converting.
      catalogue_.InitCatalogue();
      if (!Load(&original)) {
        WarningBox(parent, kUnreadableCatalogue + QLatin1Char('\r') + Path());
        return;
      }
      if (!loadConcerns_.ConversionHelps()) return;
      continue;
    }
    if (!kept.status) {
      // Loading goes on with the file as it was.
      if (kept.status.kind() == StatusKind::Refused)
        WarningBox(parent, QString::fromUtf8(kept.status.message()));
      else
        ErrorBox(parent, QString::fromUtf8(kept.status.message()));
      return;
    }
    if (kept.backup != shownBackup) InformationBox(parent, BackupNameTakenText(kept.backup));
    catalogue_.InitCatalogue();
    // No bytes are asked for, since no second conversion is offered after this one.
    if (!Load(nullptr)) WarningBox(parent, kUnreadableCatalogue + QLatin1Char('\r') + Path());
    return;
  }
}

}  // namespace vintrel
