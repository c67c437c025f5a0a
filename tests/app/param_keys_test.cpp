// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter grid from the keyboard: typing over a cell (a list's too) replaces its value, Esc
// puts back the value the editor opened with, Up and Down move between the rows without turning
// a list, Enter commits and moves down, and Tab and Shift+Tab go through the value cells and out.
#include <QLineEdit>

#include "app/query_text_pane.h"
#include "app/typed_cell_editors.h"
#include "tests/app/form_fixture.h"

namespace vintrel {
namespace {

using test::Sj;

class ParamKeysTest : public test::FormTest {
 protected:
  void SetUp() override {
    QPRec query = test::MakeQuery(
        "キー", {{"名前", "", "abc"}, {"区分", "", "A"}, {"数", "", "1"}, {"日", "", "2024/01/01"}},
        "SELECT '【名前】' AS n, '【区分】' AS k, 【数】 AS a, '【日】' AS d", "Provider=SQLite;Data Source=x.db");
    query.TypeLines = {Sj("【区分】list:A|B|C"), Sj("【数】number"), Sj("【日】date:yyyy/MM/dd")};
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("分類"), query);
    WriteCatalogue(catalogue);
    form_ = Open();
  }

  const std::string& Value(int ARow) const {
    return form_->Catalogue().Query(1, 0).Params[static_cast<std::size_t>(ARow - 1)].UpdateValue;
  }
  std::string Sql() const { return form_->Memo1->Text(); }
  ParamGrid& Grid() const { return *form_->StringGrid1; }
  // The open editor's line, as the user sees it.
  QString Shown() const { return ValueEditorOf(QApplication::focusWidget())->text(); }

  static QWidget* Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    return QApplication::focusWidget();
  }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(ParamKeysTest, TypingReplacesTheValueAndEscPutsBackTheOneTheEditorOpenedWith) {
  const struct {
    int row;
    QString typed;
    std::string before;
  } cases[] = {{1, QStringLiteral("xy"), "abc"}, {2, QStringLiteral("B"), "A"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::string sqlBefore = Sql();
    Type(FocusCell(*form_, 1, c.row), c.typed);
    EXPECT_EQ(Value(c.row), c.typed.toStdString());
    EXPECT_EQ(Shown(), c.typed);
    EXPECT_NE(Sql().find("'" + c.typed.toStdString() + "'"), std::string::npos);

    Type(QApplication::focusWidget(), QStringLiteral("z"));
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Grid().EditorShown());
    EXPECT_EQ(Grid().Row(), c.row);
    EXPECT_EQ(Shown(), QString::fromStdString(c.before));
    EXPECT_EQ(Grid().Cell(1, c.row), c.before);
    EXPECT_EQ(Value(c.row), c.before);
    EXPECT_EQ(Sql(), sqlBefore);

    // After Esc, typing replaces again.
    Type(QApplication::focusWidget(), c.typed);
    EXPECT_EQ(Value(c.row), c.typed.toStdString());
  }
  // The value Esc goes back to is the one the cell had when its editor last opened.
  FocusCell(*form_, 1, 1);
  Type(QApplication::focusWidget(), QStringLiteral("q"));
  Press(Qt::Key_Escape);
  EXPECT_EQ(Value(1), "xy");
}

TEST_F(ParamKeysTest, UpAndDownMoveBetweenRowsAndEnterCommitsAndMovesDown) {
  FocusCell(*form_, 1, 1);
  // Through the list cell without turning its value.
  EXPECT_NE(qobject_cast<ChoiceCellEditor*>(Press(Qt::Key_Down)), nullptr);
  EXPECT_EQ(Grid().Row(), 2);
  Press(Qt::Key_Down);
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_EQ(Value(2), "A");
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  EXPECT_EQ(Grid().Row(), 1);
  Press(Qt::Key_Up);
  EXPECT_EQ(Grid().Row(), 1);
  EXPECT_EQ(Value(2), "A");
  EXPECT_TRUE(Grid().EditorShown());

  // Alt+Down still opens the list.
  auto* list = qobject_cast<ChoiceCellEditor*>(FocusCell(*form_, 1, 2));
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(list->view()->isVisible());
  list->hidePopup();

  // Enter commits the normal form and moves down; on the last row it commits where it is.
  Type(FocusCell(*form_, 1, 3), QStringLiteral("１０"));
  Press(Qt::Key_Return);
  EXPECT_EQ(Grid().Row(), 4);
  EXPECT_EQ(Value(3), "10");
  EXPECT_EQ(Shown(), QStringLiteral("2024/01/01"));
  Type(QApplication::focusWidget(), QStringLiteral("2024/1/5"));
  Press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Grid().Row(), 4);
  EXPECT_TRUE(Grid().EditorShown());
  EXPECT_EQ(Value(4), "2024/01/05");
  EXPECT_EQ(Shown(), QStringLiteral("2024/01/05"));
  EXPECT_NE(Sql().find("'2024/01/05' AS d"), std::string::npos);
}

TEST_F(ParamKeysTest, TabAndShiftTabGoThroughTheValueCellsAndLeaveAtEitherEnd) {
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  form_->ComboBox2->setFocus();
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(Grid().isAncestorOf(Press(Qt::Key_Tab)));
    EXPECT_EQ(Grid().Row(), row);
    EXPECT_EQ(Grid().Col(), 1);
    EXPECT_TRUE(Grid().EditorShown());
  }
  EXPECT_EQ(Press(Qt::Key_Tab), form_->PubGrid);

  // A value typed on the way is kept.
  Type(FocusCell(*form_, 1, 4), QStringLiteral("2024/02/03"));
  for (int row = 3; row >= 1; --row) {
    SCOPED_TRACE(row);
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Grid().Row(), row);
    EXPECT_TRUE(Grid().EditorShown());
  }
  EXPECT_EQ(Value(4), "2024/02/03");
  EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), form_->ComboBox2);
  EXPECT_FALSE(Grid().EditorShown());

  // From a remark: back to its own row's value, on to the next row's.
  FocusCell(*form_, 2, 2);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Grid().Row(), 2);
  EXPECT_EQ(Grid().Col(), 1);
  FocusCell(*form_, 2, 2);
  Press(Qt::Key_Tab);
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_EQ(Grid().Col(), 1);
  EXPECT_TRUE(Grid().EditorShown());
}

}  // namespace
}  // namespace vintrel
