// SPDX-License-Identifier: GPL-3.0-or-later
// The run dialog by itself: a quick run shows nothing, closing the dialog cancels and waits,
// and the application quitting cancels the run and waits for its worker.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/run_dialog.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;

// Work that runs until it is cancelled.
struct UntilCancelled {
  std::atomic<bool> cancelled{false};
  std::atomic<bool> ended{false};
  void Work() {
    while (!cancelled) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);  // a run takes a moment to stop
    ended = true;
  }
};

TEST(RunDialog, AQuickRunShowsNoDialog) {
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || RunDialog::Current(); });
  watch.start(1);
  bool ran = false;
  RunDialog::Run(
      nullptr, [&] { ran = true; }, [] { ADD_FAILURE() << "nothing to cancel"; });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(shown);
}

TEST(RunDialog, ClosingItCancelsAndItStaysUntilTheWorkHasEnded) {
  UntilCancelled run;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    RunDialog* dialog = RunDialog::Current();
    if (!dialog || run.cancelled) return;
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("クエリー実行中"))) << texts.join('|').toStdString();
    dialog->close();
    EXPECT_TRUE(run.cancelled);
    EXPECT_TRUE(dialog->isVisible());  // until the work has ended
  });
  closer.start(300);
  RunDialog::Run(
      nullptr, [&] { run.Work(); }, [&] { run.cancelled = true; });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(RunDialog::Current(), nullptr);
}

TEST(RunDialog, QuittingTheApplicationCancelsTheRunAndWaitsForIt) {
  UntilCancelled run;
  QTimer::singleShot(400, [] { QCoreApplication::exit(0); });
  RunDialog::Run(
      nullptr, [&] { run.Work(); }, [&] { run.cancelled = true; });
  EXPECT_TRUE(run.cancelled);
  EXPECT_TRUE(run.ended);
  // The tests after this one need event loops that run: an application loop that ends at once
  // clears the quitting.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
}

}  // namespace
}  // namespace vintrel
