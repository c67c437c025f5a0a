// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/interrupted_writes_offer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <filesystem>
#include <vector>

#include "app/busy_cursor.h"
#include "app/message_boxes.h"
#include "base/interrupted_writes.h"

namespace vintrel {
namespace {

// Checks the backup folder, then asks about each file whose saving was cut off and restores those
// the user agrees to, treating all the writes of a file as one group.
const QString kOfferRestore = QStringLiteral(
    "%1 の保存が途中で止まったため、内容が壊れている可能性があります。\r"
    "保存前の内容の控えが %2 にあります。\r\r控えから元に戻しますか？");

QString Shown(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

void OfferToUndoInterruptedWrites(QWidget* parent) {
  if (const Status trusted = CheckInterruptedWritesFolder(); !trusted) {
    WarningBox(parent, QString::fromUtf8(trusted.message()));
    return;
  }
  // Each group must hold at least one write. Both paths go into the question in a single arg call,
  // so a "%2" inside a file name is left as it is.
  for (const std::vector<InterruptedWrite>& writes : InterruptedWritesByFile()) {
    // The first write's copy holds the content from before any of them.
    if (!ConfirmBox(parent, kOfferRestore.arg(Shown(writes.front().target), Shown(writes.front().copy)))) continue;
    Status restored = Status::Ok();
    {
      BusyCursor busy;
      restored = RestoreInterruptedWrites(writes);
    }
    // A failure is reported and the loop goes on to the next file.
    if (!restored) ErrorBox(parent, QString::fromUtf8(restored.message()));
  }
}

}  // namespace vintrel
