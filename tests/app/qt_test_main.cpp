// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests' entry: the application object the program uses, on the offscreen platform
// unless another one is asked for, and a configuration folder of its own for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/application.h"
#include "app/run_dialog.h"
#include "tests/test_util.h"

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about every dialog it cannot size by hints.
void Quieter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints"))) return;
  defaultHandler(type, context, message);
}

// The window keeps its settings in the user's configuration folder: no test may read the
// developer's own, nor those an earlier test left.
class FreshConfigFolder : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    folder_ = std::make_unique<vintrel::test::TempDir>();
    setenv("XDG_CONFIG_HOME", folder_->path().c_str(), 1);
  }
  void OnTestEnd(const testing::TestInfo&) override { folder_.reset(); }

  std::unique_ptr<vintrel::test::TempDir> folder_;
};

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform's own screen (800x600) is smaller than the window's first size; the
  // tests see a screen as large as the X server's of the end-to-end tests, unless their
  // registration names another one.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!platform || std::string_view(platform) == "offscreen")
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VINTREL_SOURCE_DIR "/tests/app/screens/1280x1024.json", 1);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshConfigFolder);
  defaultHandler = qInstallMessageHandler(Quieter);
  vintrel::VintrelApplication app(argc, argv);

  // A dialog that no test answers would wait forever: fail the test and close it instead. The
  // run dialog waits for its run, not for an answer.
  QPointer<QWidget> waiting;
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [&waiting] {
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<vintrel::RunDialog*>(modal)) modal = nullptr;
    if (modal && modal == waiting) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ADD_FAILURE() << "unanswered dialog: " << modal->windowTitle().toStdString() << " "
                    << (box ? box->text().toStdString() : std::string());
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(-1);
      modal = nullptr;
    }
    waiting = modal;
  });
  watchdog.start(500);
  return RUN_ALL_TESTS();
}
