// SPDX-License-Identifier: GPL-3.0-or-later
// Typed parameters in the window: each type's editor, the normal forms in the SQL text, the
// refusal of a value that does not fit, and database lists loaded while the window goes on.
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>

#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/result_model.h"
#include "app/typed_cell_editors.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::ModalAnswerer;
using test::Sj;

class TypedParamsTest : public test::FormTest {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(dir_ / "list.db", R"(
      CREATE TABLE sections(code TEXT, name TEXT, dept TEXT);
      INSERT INTO sections VALUES ('11', '営業一課', '10'), ('12', '営業二課', '10'), ('21', '開発', '20');
    )");
    QPRec query = test::MakeQuery(
        "型つき",
        {{"開始日", "", "2024/04/01"}, {"金額", "円", "0"}, {"部署", "", "10"}, {"課", "", "11"}, {"壊れた", "", "x"}},
        "SELECT '【開始日】' AS d, 【金額】 AS a,\n'【部署】' AS dept, '【課】' AS code, '【壊れた】' AS x",
        ("Provider=SQLite;Data Source=" + (dir_ / "list.db").string()).c_str());
    query.TypeLines = {Sj("【開始日】date:yyyy/MM/dd"), Sj("【金額】number"), Sj("【部署】list:10|20|30"),
                       Sj("【課】query:SELECT code, name FROM sections WHERE dept = '【部署】' ORDER BY code"),
                       Sj("【壊れた】query:SELECT code FROM nowhere")};
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("分類"), query);
    WriteCatalogue(catalogue);
    form_ = Open();
  }

  const QPRec& Query() const { return form_->Catalogue().Query(1, 0); }
  std::string Sql() const { return form_->Memo1->Text(); }
  bool SqlHas(const char* utf8) const { return Sql().find(Sj(utf8)) != std::string::npos; }

  ChoiceCellEditor* ChoiceAt(int ARow) {
    // The drop-down has the focus for its line.
    return qobject_cast<ChoiceCellEditor*>(FocusCell(*form_, 1, ARow));
  }

  static QStringList Entries(const ChoiceCellEditor& editor) {
    QStringList out;
    for (int i = 0; i < editor.count(); ++i) out << editor.itemText(i);
    return out;
  }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(TypedParamsTest, EachTypeHasItsEditorAndTheSqlFollowsTheNormalForms) {
  // The remark column names the kind where the remark is empty.
  EXPECT_EQ(form_->StringGrid1->ShownCell(2, 1), QStringLiteral("日付"));
  EXPECT_EQ(form_->StringGrid1->ShownCell(2, 2), QStringLiteral("円"));
  EXPECT_EQ(form_->StringGrid1->ShownCell(2, 3), QStringLiteral("一覧"));

  // A number: full-width typing becomes ASCII as it comes; a letter is refused.
  QWidget* number = FocusCell(*form_, 1, 2);
  ASSERT_NE(qobject_cast<Cp932CellEditor*>(number), nullptr);
  qobject_cast<QLineEdit*>(number)->selectAll();
  Type(number, QStringLiteral("－２０．５"));
  Type(number, QStringLiteral("a"));
  EXPECT_EQ(Query().Params[1].UpdateValue, "-20.5");
  EXPECT_TRUE(SqlHas("-20.5 AS a"));
  EXPECT_EQ(form_->StatusText(), QStringLiteral("この文字は使用できません。"));

  // A date typed in another shape takes the format as the editor closes.
  auto* date = qobject_cast<DateCellEditor*>(FocusCell(*form_, 1, 1));
  ASSERT_NE(date, nullptr);
  date->selectAll();
  Type(date, QStringLiteral("令和6年1月5日"));
  EXPECT_EQ(Query().Params[0].UpdateValue, Sj("令和6年1月5日"));
  QTest::keyClick(date, Qt::Key_Return);
  QTRY_COMPARE(Query().Params[0].UpdateValue, "2024/01/05");
  EXPECT_TRUE(SqlHas("'2024/01/05' AS d"));

  // The calendar from the keyboard: it opens on the value's day, the era shown below it.
  date = qobject_cast<DateCellEditor*>(FocusCell(*form_, 1, 1));
  ASSERT_NE(date, nullptr);
  QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
  QCalendarWidget* calendar = date->Calendar();
  ASSERT_TRUE(calendar->isVisible());
  EXPECT_EQ(calendar->selectedDate(), QDate(2024, 1, 5));
  QWidget* days = QApplication::focusWidget();
  QTest::keyClick(days, Qt::Key_Right);
  EXPECT_NE(calendar->parentWidget()->findChild<QLabel*>()->text().indexOf(QStringLiteral("令和6年1月6日")), -1);
  QTest::keyClick(days, Qt::Key_Return);
  EXPECT_FALSE(calendar->isVisible());
  EXPECT_EQ(Query().Params[0].UpdateValue, "2024/01/06");
  EXPECT_TRUE(SqlHas("'2024/01/06' AS d"));

  // A list: its entries, picked from the keyboard.
  ChoiceCellEditor* list = ChoiceAt(3);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Entries(*list), (QStringList{"10", "20", "30"}));
  // The drop-down opens on the value.
  list->showPopup();
  EXPECT_EQ(list->view()->currentIndex().row(), 0);
  QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  EXPECT_EQ(Query().Params[2].UpdateValue, "20");
  EXPECT_TRUE(SqlHas("'20' AS dept"));
}

TEST_F(TypedParamsTest, AValueThatDoesNotFitRefusesTheRun) {
  SetParamValue(const_cast<QPRec&>(Query()), Sj("開始日"), "2024/02/30");
  ModalAnswerer answer;
  form_->DoQuery->trigger();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
  EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("パラメータ「開始日」は日付（yyyy/MM/dd）で入力してください。"));
  EXPECT_FALSE(form_->PubGrid->resultModel()->HasResult());

  // A shape the run can read is run in the normal form.
  SetParamValue(const_cast<QPRec&>(Query()), Sj("開始日"), Sj("２０２４年２月２９日"));
  SetParamValue(const_cast<QPRec&>(Query()), Sj("金額"), Sj("１０"));
  form_->DoQuery->trigger();
  EXPECT_EQ(answer.boxes().size(), 1u);
  EXPECT_TRUE(form_->PubGrid->resultModel()->HasResult());
  EXPECT_TRUE(SqlHas("'2024/02/29' AS d, 10 AS a"));
  EXPECT_EQ(form_->StringGrid1->Cell(1, 1), "2024/02/29");
}

TEST_F(TypedParamsTest, ADatabaseListLoadsWhenItFirstOpensAndFollowsTheValuesItUses) {
  ChoiceCellEditor* list = ChoiceAt(4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  list->showPopup();
  EXPECT_EQ(Entries(*list), QStringList{QStringLiteral("読み込み中…")});
  QTRY_COMPARE_WITH_TIMEOUT(Entries(*list), (QStringList{"11", "12"}), 10000);
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), QStringLiteral("営業一課"));
  // The value being edited stayed as it was while the list filled.
  EXPECT_EQ(list->Line()->text(), QStringLiteral("11"));
  // F5 in the open drop-down loads the list again.
  QTest::keyClick(list->view(), Qt::Key_F5);
  EXPECT_EQ(Entries(*list), QStringList{QStringLiteral("読み込み中…")});
  QTRY_COMPARE_WITH_TIMEOUT(Entries(*list), (QStringList{"11", "12"}), 10000);
  QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  EXPECT_EQ(Query().Params[3].UpdateValue, "12");

  // A value not in the filled list refuses the run.
  SetParamValue(const_cast<QPRec&>(Query()), Sj("課"), "99");
  {
    ModalAnswerer answer;
    form_->DoQuery->trigger();
    ASSERT_EQ(answer.boxes().size(), 1u);
    EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("パラメータ「課」は一覧の値から選んでください。"));
  }

  // Another department makes another list, loaded when the drop-down opens next.
  ChoiceCellEditor* departments = ChoiceAt(3);
  ASSERT_NE(departments, nullptr);
  departments->Line()->selectAll();
  Type(departments->Line(), QStringLiteral("20"));
  list = ChoiceAt(4);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  list->showPopup();
  QTRY_COMPARE_WITH_TIMEOUT(Entries(*list), QStringList{"21"}, 10000);
  list->hidePopup();

  // A list whose SQL fails shows the run's error in it.
  ChoiceCellEditor* broken = ChoiceAt(5);
  ASSERT_NE(broken, nullptr);
  broken->showPopup();
  QTRY_VERIFY_WITH_TIMEOUT(broken->count() == 1 && broken->itemText(0).contains(QStringLiteral("nowhere")), 10000);
  EXPECT_TRUE(broken->itemText(0).startsWith(QStringLiteral("一覧を読み込めませんでした")));
  broken->hidePopup();
}

}  // namespace
}  // namespace vintrel
