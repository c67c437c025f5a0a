// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's query lists and parameter grid: the rows of the query shown, values typed,
// pasted and clicked into, the reset command, and the connection string in the status bar.
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <utility>

#include "app/query_text_pane.h"
#include "tests/app/form_fixture.h"

namespace vintrel {
namespace {

using test::FormTest;
using test::GridRows;
using test::MakeQuery;
using test::Sj;
using test::StandardCatalogue;

// The tests open a main window on a catalogue written to disk, act on it through its lists,
// parameter grid and menu actions, and compare the places where one value appears: the grid cell,
// the query's UpdateValue in the catalogue and the SQL composed in Memo1. WriteCatalogue has to
// come before Open. Grid cells are addressed column first, with row 0 as the heading, so row r
// belongs to Params[r - 1]; Query(1, n) is entry n of ComboBox2. The status text is often filled
// on purpose beforehand, so that a later check can tell whether an action cleared it or left it
// alone.
TEST_F(FormTest, GridRowsFollowTheQueryShown) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  ASSERT_EQ(form->StringGrid1->RowCount(), 6);
  Pick(form->ComboBox2, 1);
  // rowCount() leaves out the heading row that RowCount() includes: two parameters give 2 here,
  // while the five of the first query gave 6 above.
  EXPECT_EQ(form->StringGrid1->rowCount(), 2);
  EXPECT_EQ(GridRows(*form->StringGrid1),
            (std::vector<QStringList>{{QStringLiteral("部署"), "10", QStringLiteral("部署コード")},
                                      {QStringLiteral("名前"), QStringLiteral("山田"), QStringLiteral("部分一致")}}));
  Pick(form->ComboBox2, 2);
  // The name and the value are single spaces here, not empty strings; only the remarks are empty.
  EXPECT_EQ(GridRows(*form->StringGrid1), (std::vector<QStringList>{{" ", " ", ""}}));
  EXPECT_EQ(form->StringGrid1->Cell(0, 1), " ");
  // The rows have to grow again from one to five, not only shrink.
  Pick(form->ComboBox2, 0);
  EXPECT_EQ(form->StringGrid1->RowCount(), 6);
}

TEST_F(FormTest, TypingAValueStoresEveryKeystrokeAndComposesAgain) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  Pick(form->ComboBox2, 1);
  form->DBC1->trigger();
  // A status that is not empty is needed here, or the last check could not show that typing leaves
  // it in place.
  const QString status = form->StatusText();
  ASSERT_FALSE(status.isEmpty());

  QWidget* editor = FocusCell(*form, 1, 2);
  ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("山田"));
  // This refers to the catalogue's own record, so the checks in the loop see each keystroke stored
  // without fetching the query again.
  const QPRec& query = form->Catalogue().Query(1, 1);
  // The whole value expected after each keystroke. The first one replaces 山田 instead of adding to
  // it, so the steps are 佐, 佐藤 and 佐藤X.
  const char* typed[] = {"佐", "佐藤", "佐藤X"};
  for (int i = 0; i < 3; ++i) {
    Type(editor, QString::fromUtf8(i == 2 ? "X" : i == 1 ? "藤" : "佐"));
    EXPECT_EQ(query.Params[1].UpdateValue, Sj(typed[i]));
    EXPECT_EQ(form->Memo1->Text(),
              Sj(std::string("SELECT * FROM employees\r\nWHERE dept = 10 AND name LIKE '%") + typed[i] + "%'\r\n"));
  }
  // Typing changes UpdateValue alone. The initial value has to survive for the reset command, and
  // the neighbouring parameter keeps its own.
  EXPECT_EQ(query.Params[1].InitialValue, Sj("山田"));
  EXPECT_EQ(query.Params[0].UpdateValue, "10");
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 2), QStringLiteral("佐藤X"));
  EXPECT_EQ(form->StatusText(), status);
}

TEST_F(FormTest, LongValueIsKeptWholeWhenTyped) {
  // Longer than 32767 characters, the limit a QLineEdit has by default, at which the text would be
  // cut or the extra key refused.
  const std::string value(40000, 'v');
  QPCatalogue catalogue;
  catalogue.AddQuery(Sj("長い"), MakeQuery("長い値", {{"A", "", value.c_str()}}, "SELECT '【A】'"));
  WriteCatalogue(catalogue);
  auto form = Open();
  auto* editor = qobject_cast<QLineEdit*>(FocusCell(*form, 1, 1));
  ASSERT_NE(editor, nullptr);
  // Puts the cursor at the end with nothing selected; otherwise the key would replace the 40000
  // characters, as the first keystroke in a freshly opened editor does.
  editor->end(false);
  QTest::keyClick(editor, 'w');
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, value + "w");
}

TEST_F(FormTest, RemarksColumnGivesNoEditor) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* focused = FocusCell(*form, 2, 1);
  EXPECT_EQ(focused, form->StringGrid1);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->StringGrid1->options(), ParamGrid::Options::Viewing);
  // Typing and F2 are the usual ways to open an editor in an item view; neither may work in this
  // column.
  QTest::keyClicks(form->StringGrid1, "xyz");
  QTest::keyClick(form->StringGrid1, Qt::Key_F2);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->StringGrid1->ShownCell(2, 1), QStringLiteral("一"));
  // Compares the whole record with a fresh copy, so a stray key stored in another parameter would
  // show as well.
  EXPECT_EQ(form->Catalogue().Query(1, 0), StandardCatalogue().Query(1, 0));
  // Back in column 1 the editor is there at once.
  form->StringGrid1->setCurrentCell(0, 1);
  EXPECT_EQ(form->StringGrid1->options(), ParamGrid::Options::Editing);
  EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
}

TEST_F(FormTest, ClickingACellMakesItCurrentWithItsEditorInColumn1Only) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // The focus starts elsewhere, so the click itself has to bring it into the cell's editor.
  form->ComboBox1->setFocus();
  ParamGrid& grid = *form->StringGrid1;
  // ARow counts the heading as row 0 and the model does not, hence the ARow - 1: click(1, 3) lands
  // on model row 2. visualRect gives viewport coordinates, so the click goes to the viewport.
  auto click = [&grid](int ACol, int ARow) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(ARow - 1, ACol)).center());
  };
  click(1, 3);
  EXPECT_EQ(grid.Row(), 3);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "3");
  EXPECT_EQ(editor->geometry(), grid.visualRect(grid.model()->index(2, 1)));
  click(2, 4);
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_FALSE(grid.EditorShown());
  click(0, 2);  // the fixed column is never current
  EXPECT_EQ(grid.Col(), 2);
  // The row stays at 4 too: the click on row 2 is ignored as a whole, not turned into a move
  // within column 2.
  EXPECT_EQ(grid.Row(), 4);
}

TEST_F(FormTest, SwitchingAwayAndBackKeepsTypedValuesAndClearsTheStatus) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QTest::keyClicks(FocusCell(*form, 1, 3), "77");
  // Fills the status, so that finding it empty after the next pick proves that the switch cleared
  // it. The same is done before switching back.
  form->DBC1->trigger();
  Pick(form->ComboBox2, 1);
  EXPECT_TRUE(form->StatusText().isEmpty());
  form->DBC1->trigger();
  Pick(form->ComboBox2, 0);
  EXPECT_TRUE(form->StatusText().isEmpty());
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 3), QStringLiteral("77"));
  EXPECT_EQ(form->Memo1->Text(), "SELECT 1,2,77\r\nFROM t WHERE d=4 AND e=5\r\n");
}

TEST_F(FormTest, ResetBringsBackTheInitialValuesIntoAnOpenEditor) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* editor = FocusCell(*form, 1, 1);
  QTest::keyClicks(editor, "9");
  form->DBC1->trigger();
  form->U1->trigger();
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, "1");
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 1), "1");
  // The focused editor is looked up afresh, so the check does not depend on the earlier pointer
  // outliving the reset.
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "1");
  EXPECT_EQ(form->Memo1->Text(), "SELECT 1,2,3\r\nFROM t WHERE d=4 AND e=5\r\n");
  EXPECT_TRUE(form->StatusText().isEmpty());
}

TEST_F(FormTest, RefusedCharactersLeaveTheValueAsItWas) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  Pick(form->ComboBox2, 1);
  auto* editor = qobject_cast<QLineEdit*>(FocusCell(*form, 1, 2));
  ASSERT_NE(editor, nullptr);
  // Places the cursor between 山 and 田 and drops the selection. The accepted paste at the end lands
  // there, giving 山・佐藤田.
  editor->setCursorPosition(1);
  for (const QString& pasted :
       {QStringLiteral("a\nb"), QStringLiteral("x\ry"), QStringLiteral("café"), QString(QChar(0x1A))}) {
    // Cleared in each round, so the message has to come from this paste and not from the one
    // before.
    form->SetStatusText(QString());
    QApplication::clipboard()->setText(pasted);
    editor->paste();
    EXPECT_EQ(editor->text(), QStringLiteral("山田")) << pasted.toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("この文字は使用できません。"));
  }
  form->SetStatusText(QString());
  Type(editor, QStringLiteral("é"));
  EXPECT_EQ(editor->text(), QStringLiteral("山田"));
  EXPECT_EQ(form->StatusText(), QStringLiteral("この文字は使用できません。"));
  EXPECT_EQ(form->Catalogue().Query(1, 1).Params[1].UpdateValue, Sj("山田"));
  // A paste the catalogue can hold goes in whole at the cursor.
  QApplication::clipboard()->setText(QStringLiteral("・佐藤"));
  editor->paste();
  EXPECT_EQ(form->Catalogue().Query(1, 1).Params[1].UpdateValue, Sj("山・佐藤田"));
}

TEST_F(FormTest, ConnectionStringIsShownWithItsPasswordsMasked) {
  // Each pair is a connection string and the text the status bar shows for it. The mask takes the
  // place of the whole value, with its quotes and the blanks before it: pwd = "a;b" becomes pwd
  // =****, the quoted ';' being part of the value.
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=secret",
       "Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=****"},
      {"DSN=sales;UID=u;PWD=abc;", "DSN=sales;UID=u;PWD=****;"},
      {"Provider=MSDASQL; pwd = \"a;b\";Database=db", "Provider=MSDASQL; pwd =****;Database=db"},
      {"Jet OLEDB:Database Password='x;y';Mode=Read", "Jet OLEDB:Database Password=****;Mode=Read"},
      {"Data Source=売上.db;Password=秘密", "Data Source=売上.db;Password=****"},
      {"Provider=SQLite;Data Source=sample.db", "Provider=SQLite;Data Source=sample.db"},
      // Quotes inside bare values, a password inside a value, a ';' in a password, a CP932
      // character whose second byte is '}' (マ).
      {"Application Name=the team's tool;Extended Properties=\"DSN=x;PWD=Zq8Xw5\";Password=it's",
       "Application Name=the team's tool;Extended Properties=\"DSN=x;PWD=****\";Password=****"},
      {"Data Source={府中マ};Password=Zq8;Xw5", "Data Source={府中マ};Password=****"},
  };
  QPCatalogue catalogue;
  // All queries go into one category in the order of the array, so entry i of ComboBox2 is
  // cases[i].
  for (const auto& [connect, shown] : cases) catalogue.AddQuery(Sj("接続"), MakeQuery(shown, {}, "SELECT 1", connect));
  WriteCatalogue(catalogue);
  auto form = Open();
  for (int i = 0; i < form->ComboBox2->count(); ++i) {
    Pick(form->ComboBox2, i);
    // Needed in every round, because picking a query empties the status.
    form->DBC1->trigger();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8(cases[i].second));
    // Looks for each half of the password separately: if masking stopped at the ';' in Zq8;Xw5,
    // only Xw5 would be left showing.
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("Zq8")) ||
                 form->StatusText().contains(QStringLiteral("Xw5")))
        << form->StatusText().toStdString();
  }
}

}  // namespace
}  // namespace vintrel
