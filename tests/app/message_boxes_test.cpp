// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes' captions, icons and buttons, and the general error report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/busy_cursor.h"
#include "app/message_boxes.h"
#include "tests/app/modal_answerer.h"

namespace vintrel {
namespace {

using test::ModalAnswerer;

TEST(MessageBoxes, EachKindHasItsCaptionIconAndButtons) {
  struct Case {
    // A plain function pointer is enough because the lambdas in the table capture nothing and so
    // convert to it.
    void (*show)(QWidget*, const QString&);
    QString caption;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {[](QWidget* p, const QString& t) { WarningBox(p, t); }, QStringLiteral("警告"), QMessageBox::Warning},
      {[](QWidget* p, const QString& t) { ErrorBox(p, t); }, QStringLiteral("エラー"), QMessageBox::Critical},
      {&InformationBox, QStringLiteral("情報"), QMessageBox::Information},
      {&NoticeBox, QStringLiteral("Vintrel"), QMessageBox::NoIcon},
      {&ErrorReportBox, QStringLiteral("Vintrel"), QMessageBox::Critical},
  };
  for (const Case& c : cases) {
    // Must exist before the box opens: `show` blocks until the box is closed, and the answerer's
    // timer, firing every 5 ms, clicks the button meanwhile. A new one for each case starts with
    // an empty `boxes()`, so the count of 1 belongs to this case alone.
    ModalAnswerer answer;
    c.show(nullptr, QStringLiteral("一行目\r二行目"));
    // ASSERT rather than EXPECT, since the next line indexes element 0.
    ASSERT_EQ(answer.boxes().size(), 1u) << c.caption.toStdString();
    const test::SeenBox& box = answer.boxes()[0];
    EXPECT_EQ(box.title, c.caption);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    // Parts joined with CR are shown on lines of their own.
    EXPECT_EQ(box.text, QStringLiteral("一行目\n二行目"));
  }
}

TEST(MessageBoxes, OnlyTheAnswerNoStopsAConfirmedAction) {
  {
    // The caption is compared whole, mnemonic included. Without a match the answerer looks for
    // "OK", and as this box has none it would close it with `done(-1)`.
    ModalAnswerer answer(QStringLiteral("はい(&Y)"));
    EXPECT_TRUE(ConfirmBox(nullptr, QStringLiteral("実行しますか？")));
    ASSERT_EQ(answer.boxes().size(), 1u);
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(answer.boxes()[0].icon, QMessageBox::Question);
    // The parentheses around the list keep the macro from splitting it at its comma.
    EXPECT_EQ(answer.boxes()[0].buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
  }
  {
    ModalAnswerer answer(QStringLiteral("いいえ(&N)"));
    EXPECT_FALSE(ConfirmBox(nullptr, QStringLiteral("実行しますか？")));
  }
}

TEST(MessageBoxes, ErrorBoxShowsTheReasonBelowTheFixedText) {
  ModalAnswerer answer;
  ErrorBox(nullptr, QStringLiteral("保存できません。"), QStringLiteral("cannot write /x"));
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("保存できません。"));
  EXPECT_EQ(answer.boxes()[0].informative, QStringLiteral("cannot write /x"));
}

// A handler that fails half-way, under the busy cursor.
class FailingHandler : public QObject {
 public:
  explicit FailingHandler(std::function<void()> fail = [] { throw std::runtime_error("the handler failed"); })
      : fail_(std::move(fail)) {}

  bool event(QEvent* e) override {
    // Only `QEvent::User` triggers the failure; other events take the default path, which the
    // follow-up event below relies on.
    if (e->type() != QEvent::User) return QObject::event(e);
    // Declared before the call so that unwinding from `fail_()` destroys it on the way out of
    // `event`.
    BusyCursor busy;
    fail_();
    return true;
  }

 private:
  std::function<void()> fail_;
};

TEST(MessageBoxes, AnErrorNoHandlerCaughtIsReportedAndTheProgramGoesOn) {
  FailingHandler handler;
  ModalAnswerer answer;
  QEvent event(QEvent::User);
  // `event` returns true only if `fail_()` returns, so false here, with no exception reaching the
  // test, means that the throw was caught during delivery. The box is opened and answered inside
  // this call.
  EXPECT_FALSE(QApplication::sendEvent(&handler, &event));
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("Vintrel"));
  EXPECT_EQ(answer.boxes()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("the handler failed"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The next event is delivered as usual.
  QEvent other(QEvent::None);
  // False now has another cause: `QObject::event` doesn't recognise `QEvent::None`. The box count
  // staying at 1 shows that nothing failed this time.
  EXPECT_FALSE(QApplication::sendEvent(&handler, &other));
  EXPECT_EQ(answer.boxes().size(), 1u);
}

TEST(MessageBoxes, ErrorsWithoutATextOfTheirOwnAreReportedInJapanese) {
  // An `int` isn't a `std::exception` and has no `what()`, so the second case needs a fixed text.
  const std::pair<std::function<void()>, QString> cases[] = {
      {[] { throw std::bad_alloc(); }, QStringLiteral("メモリが不足しています。")},
      {[] { throw 42; }, QStringLiteral("不明なエラーが発生しました。")},
  };
  for (const auto& [fail, text] : cases) {
    FailingHandler handler(fail);
    ModalAnswerer answer;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QApplication::sendEvent(&handler, &event));
    ASSERT_EQ(answer.boxes().size(), 1u) << text.toStdString();
    EXPECT_EQ(answer.boxes()[0].text, text);
  }
}

}  // namespace
}  // namespace vintrel
