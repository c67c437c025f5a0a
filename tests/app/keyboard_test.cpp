// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard beyond the access keys: Ctrl+Tab and Ctrl+Shift+Tab out of the result grid, F5
// for the run command, and the frame that shows which control has the focus.
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/query_text_pane.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;

class KeyboardTest : public test::FormTest {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(dir_ / "data.db", "CREATE TABLE t(x INTEGER, y TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b');");
    const std::string connect = test::SqliteConnect(dir_ / "data.db");
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("試験"),
                       MakeQuery("絞り込み", {{"X", "", "1"}}, "SELECT x, y FROM t WHERE x >= 【X】", connect.c_str()));
    WriteCatalogue(catalogue);
    form_ = Open();
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  }

  // Presses `key` where the focus is.
  static QWidget* Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    return QApplication::focusWidget();
  }

  bool InParameterGrid(QWidget* w) const { return w == form_->StringGrid1 || form_->StringGrid1->isAncestorOf(w); }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(KeyboardTest, CtrlTabLeavesTheResultGridWhereTabMovesBetweenCells) {
  form_->DoQuery->trigger();
  ASSERT_EQ(form_->PubGrid->resultModel()->rowCount(), 2);
  form_->PubGrid->setFocus();
  form_->PubGrid->setCurrentIndex(form_->PubGrid->model()->index(0, 0));
  EXPECT_EQ(Press(Qt::Key_Tab), form_->PubGrid);
  EXPECT_EQ(form_->PubGrid->currentIndex().column(), 1);
  EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), form_->PubGrid);
  EXPECT_EQ(form_->PubGrid->currentIndex().column(), 0);

  // On to the first control of the Tab order, back to the one before the grid.
  EXPECT_EQ(Press(Qt::Key_Tab, Qt::ControlModifier), form_->ComboBox1);
  form_->PubGrid->setFocus();
  EXPECT_TRUE(InParameterGrid(Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier)));
  form_->ViewQuery->trigger();
  form_->PubGrid->setFocus();
  EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), form_->Memo1);
  form_->PubGrid->setFocus();
  EXPECT_EQ(Press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier), form_->Memo1);
  EXPECT_EQ(form_->PubGrid->currentIndex().column(), 0);  // the current cell stayed
}

TEST_F(KeyboardTest, F5RunsTheQueryAsTheRunCommandDoes) {
  // From the parameter's editor, with the value just typed.
  QWidget* editor = FocusCell(*form_, 1, 1);
  ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "2");
  Press(Qt::Key_F5);
  ASSERT_EQ(form_->PubGrid->resultModel()->rowCount(), 1);
  EXPECT_TRUE(form_->StatusText().contains(QStringLiteral("件")));

  // The same checks: a blank parameter asks first, and "no" runs nothing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
  form_->SetStatusText(QString());
  ModalAnswerer answer(QStringLiteral("いいえ(&N)"));
  Press(Qt::Key_F5);
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("指定パラメータが空欄になっている箇所が有ります。\n "
                                                   "クエリーエラーになる可能性が有りますが実行しますか？"));
  EXPECT_TRUE(form_->StatusText().isEmpty());
  EXPECT_TRUE(form_->DoQuery->shortcut().isEmpty());
}

// The frame lies over the edge of the focused control, in the highlight colour, and nowhere
// else.
TEST_F(KeyboardTest, TheFocusedControlAloneShowsAFrame) {
  form_->DoQuery->trigger();
  const QColor highlight = form_->palette().color(QPalette::Active, QPalette::Highlight);
  QWidget* const controls[] = {form_->ComboBox1, form_->ComboBox2, form_->StringGrid1, form_->PubGrid};
  auto framed = [&](QWidget* control, const QImage& image) {
    const QPoint corner = control->mapTo(form_.get(), QPoint(1, control->height() / 2));
    return image.pixelColor(corner) == highlight;
  };
  for (QWidget* focused : controls) {
    if (focused == form_->StringGrid1)
      FocusCell(*form_, 1, 1);  // the cell editor frames its grid
    else
      focused->setFocus();
    QWidget* frame = form_->findChild<QWidget*>(QStringLiteral("FocusFrame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), focused);
    EXPECT_EQ(frame->geometry(), focused->rect());
    const QImage image = form_->grab().toImage();
    for (QWidget* control : controls)
      EXPECT_EQ(framed(control, image), control == focused)
          << focused->objectName().toStdString() << " " << control->objectName().toStdString();
  }
  // The focus in another window: no frame.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(form_->findChild<QWidget*>(QStringLiteral("FocusFrame"))->isVisible());
}

}  // namespace
}  // namespace vintrel
