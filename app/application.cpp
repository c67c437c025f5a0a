// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>
#include <new>

#include "app/app_icon.h"
#include "app/fonts.h"
#include "app/message_boxes.h"
#include "base/version.h"

namespace vintrel {

VintrelApplication::VintrelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The title names the program to the window manager and captions the untitled boxes. It is
  // not set as the display name, which Qt would append to the window's caption.
  setApplicationName(QStringLiteral("Vintrel"));
  setApplicationVersion(QString::fromLatin1(kVersion));
  setWindowIcon(AppIcon());
  RegisterFontSubstitutes();
  // The toolkit's own texts (the save and font dialogs) in Japanese, like every text of the
  // program, whatever the system's language. Without the translation they stay in English.
  auto* toolkit = new QTranslator(this);
  if (toolkit->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(toolkit);
}

bool VintrelApplication::notify(QObject* receiver, QEvent* event) {
  QString error;
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    error = QStringLiteral("メモリが不足しています。");
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("不明なエラーが発生しました。");
  }
  // Reported after the handler's stack is gone, so that its busy cursor is already restored.
  ErrorReportBox(activeWindow(), error);
  return false;
}

}  // namespace vintrel
