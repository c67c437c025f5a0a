// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/export_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vintrel {
namespace {

// Builds the save dialogs up front, a dialog for each row of the format table and another for the
// chart's picture, and shows them on request. They are children of the given widget, so Qt deletes
// them with it and the stored pointers own nothing. Ask runs whichever dialog it is handed: it
// opens it in the shared folder and, once a file is accepted, moves that folder to the file's own.
QFileDialog* SaveDialog(QWidget* parent, const QString& name, const QString& filter, const QString& suffix) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(name);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog: its filter matches the extension in any letter case, and no question
  // comes before an existing file is replaced.
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setNameFilter(filter);
  dialog->setDefaultSuffix(suffix);
  return dialog;
}

}  // namespace

ExportDialogs::ExportDialogs(QWidget* parent) : folder_(QDir::currentPath()) {
  for (const ExportFormatRow& row : ExportFormats()) {
    const QString name = QStringLiteral("SaveDialog") + QString::number(dialogs_.size() + 1);
    // The suffix goes in without its dot: ".csv" becomes "csv", and an extension that has none
    // stays whole.
    const std::string_view suffix = row.extension.substr(row.extension.starts_with('.') ? 1 : 0);
    dialogs_.emplace_back(row.format,
                          SaveDialog(parent, name, QString::fromUtf8(row.dialogFilter), QString::fromUtf8(suffix)));
  }
  const QString png = QStringLiteral("PNG 画像 (*.png)");
  image_ = SaveDialog(parent, QStringLiteral("ChartSaveDialog"), png + QStringLiteral(";;SVG 画像 (*.svg)"),
                      QStringLiteral("png"));
  // The name typed without an extension gets the one of the kind chosen.
  QObject::connect(image_, &QFileDialog::filterSelected, image_, [dialog = image_, png](const QString& filter) {
    dialog->setDefaultSuffix(filter == png ? QStringLiteral("png") : QStringLiteral("svg"));
  });
}

QFileDialog* ExportDialogs::Dialog(ExportFormat format) const {
  for (const auto& [each, dialog] : dialogs_)
    if (each == format) return dialog;
  // A format without a row gets the first dialog, which needs the table to have at least one row.
  return dialogs_.front().second;
}

std::optional<QString> ExportDialogs::Ask(QFileDialog* dialog, const QString& proposedName, const QString& caption) {
  dialog->setDirectory(folder_);
  dialog->selectFile(proposedName);
  const QString usual = dialog->windowTitle();
  if (!caption.isEmpty()) dialog->setWindowTitle(caption);
  const int answer = dialog->exec();
  // The dialog is reused, so its title is put back before the answer is looked at; otherwise a
  // caption would stay for the next save, even after a cancel.
  dialog->setWindowTitle(usual);
  if (answer != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  const QString path = QFileInfo(chosen.first()).absoluteFilePath();
  folder_ = QFileInfo(path).absolutePath();
  chosen_ = true;
  return path;
}

}  // namespace vintrel
