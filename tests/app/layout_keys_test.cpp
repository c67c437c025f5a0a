// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout, menus, fonts, tips and keys, and the long lines its panes cut.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolTip>
#include <iterator>
#include <utility>

#include "app/fonts.h"
#include "app/query_text_pane.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"

namespace vintrel {
namespace {

using test::FormTest;
using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;
using test::StandardCatalogue;

// What a font draws with.
QString Describe(const QFont& font) {
  const QFontInfo info(font);
  return QStringLiteral("%1 %2px %3").arg(info.family()).arg(info.pixelSize()).arg(info.weight());
}

TEST_F(FormTest, LayoutOfTheFirstShowing) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Vintrel Ver.1.1.0.0"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.1.0.0"));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->centralWidget()->width(), 992);
  EXPECT_EQ(form->centralWidget()->height() + form->StatusBar1->height(), 694);
  EXPECT_EQ(form->Panel7->height(), 117);
  EXPECT_EQ(form->Splitter1->height(), 6);
  EXPECT_EQ(form->Panel1->height(), 549);
  EXPECT_EQ(form->StatusBar1->height(), 22);
  EXPECT_EQ(form->Panel8->width(), 216);
  EXPECT_EQ(form->Panel9->height(), 45);
  EXPECT_EQ(form->ComboBox1->geometry(), QRect(1, 1, 215, 21));
  EXPECT_EQ(form->ComboBox2->geometry(), QRect(1, 23, 215, 21));
  EXPECT_EQ(form->ComboBox1->maxVisibleItems(), 12);
  EXPECT_FALSE(form->ComboBox1->isEditable());
  EXPECT_EQ(form->Memo2->height(), 72);
  EXPECT_TRUE(form->Memo2->isReadOnly());
  EXPECT_EQ(form->StringGrid1->width(), 770);  // beside the lists, past Splitter3
  EXPECT_EQ(form->Splitter3->width(), 6);
  EXPECT_EQ(form->StringGrid1->columnWidth(0), 120);
  EXPECT_EQ(form->StringGrid1->columnWidth(1), 120);
  EXPECT_EQ(form->StringGrid1->columnWidth(2), 482);
  EXPECT_EQ(form->StringGrid1->rowHeight(0), 18);
  EXPECT_EQ(form->StringGrid1->horizontalHeader()->height(), 18);
  EXPECT_TRUE(form->StatusLabel->isVisible());
  EXPECT_GE(form->StatusLabel->width(), 900);  // across the whole status bar

  // The query text pane is hidden, and the result grid fills the area below the top panes.
  EXPECT_FALSE(form->Memo1->isVisible());
  EXPECT_FALSE(form->Splitter2->isVisible());
  const QRect resultArea = form->PubGrid->geometry();
  EXPECT_EQ(resultArea, form->Panel1->rect());
  form->ViewQuery->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(form->Memo1->isVisible());
  EXPECT_TRUE(form->Splitter2->isVisible());
  EXPECT_EQ(form->Memo1->geometry(), QRect(0, 0, 992, 129));
  EXPECT_EQ(form->Splitter2->geometry(), QRect(0, 129, 992, 6));
  EXPECT_EQ(form->PubGrid->mapTo(form->Panel1, QPoint(0, 0)).y(), 135);
  form->ViewQuery->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(form->Memo1->isVisible());
  EXPECT_FALSE(form->Splitter2->isVisible());
  EXPECT_EQ(form->PubGrid->geometry(), resultArea);
}

// The tip a resting pointer shows at `at` in `widget`, or nothing.
QString TipAt(QWidget* widget, QPoint at) {
  QToolTip::hideText();  // a tip fades out a moment after it is told to
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A category or title longer than its list shows its whole name as a tip, in the closed list
// and in the open one; a name that fits shows none. Widening the lists' pane makes room.
TEST_F(FormTest, ACutCategoryOrTitleShowsItsWholeNameAsATip) {
  // Wider than the screen: even the open list, which widens to its longest entry, cuts it.
  const char* longTitle =
      "月次の部署別・担当者別・得意先別の売上と粗利の一覧（前年同月比つき）月次の部署別・担当者別・得意先別の売上と粗利"
      "の一覧"
      "（前年同月比つき）月次の部署別・担当者別・得意先別の売上と粗利の一覧（前年同月比つき）";
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("営業部門の月次集計と年次集計のための問い合わせ"),
                     test::MakeQuery(longTitle, {}, "SELECT 1"));
  catalogue.AddQuery(test::Sj("営業部門の月次集計と年次集計のための問い合わせ"),
                     test::MakeQuery("短い", {}, "SELECT 1"));
  WriteCatalogue(catalogue);
  auto form = Open();
  const QString title = QString::fromUtf8(longTitle);
  EXPECT_EQ(TipAt(form->ComboBox1, form->ComboBox1->rect().center()),
            QStringLiteral("営業部門の月次集計と年次集計のための問い合わせ"));
  EXPECT_EQ(TipAt(form->ComboBox2, form->ComboBox2->rect().center()), title);

  form->ComboBox2->showPopup();
  QAbstractItemView* entries = form->ComboBox2->view();
  const QPoint first = entries->visualRect(entries->model()->index(0, 0)).center();
  const QPoint second = entries->visualRect(entries->model()->index(1, 0)).center();
  EXPECT_EQ(TipAt(entries->viewport(), first), title);
  EXPECT_EQ(TipAt(entries->viewport(), second), QString());
  form->ComboBox2->hidePopup();

  form->ComboBox2->setCurrentIndex(1);
  EXPECT_EQ(TipAt(form->ComboBox2, form->ComboBox2->rect().center()), QString());
  form->Splitter3->splitter()->setSizes({700, 286});
  QApplication::processEvents();
  EXPECT_EQ(form->Panel8->width(), 700);
  EXPECT_EQ(form->ComboBox1->width(), 699);
  EXPECT_EQ(TipAt(form->ComboBox1, form->ComboBox1->rect().center()), QString());
}

// With a large font the parameter grid's headings grow with it: neither the heading row nor
// "パラメータ項目名" is cut.
TEST_F(FormTest, AFontThatGrowsWidensTheParameterHeadings) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QFont large(QStringLiteral("IPAPGothic"));
  large.setPointSize(24);
  {
    ModalAnswerer pick([&](QDialog* dialog) {
      qobject_cast<QFontDialog*>(dialog)->setCurrentFont(large);
      dialog->accept();
    });
    form->FontSet->trigger();
  }
  QHeaderView* headings = form->StringGrid1->horizontalHeader();
  const QFontMetrics metrics(headings->font());
  EXPECT_EQ(QFontInfo(headings->font()).pointSize(), 24);
  EXPECT_GT(form->StringGrid1->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("パラメータ項目名")));
  EXPECT_GE(headings->height(), metrics.height());
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 32);  // the rows keep their rule: points + 8
}

TEST_F(FormTest, MenusHaveTheirCaptionsAndTheTimeOutItemsFormOneGroup) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QStringList bar;
  for (QAction* a : form->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("表示(&V)"), QStringLiteral("設定(&P)"),
                              QStringLiteral("【クエリー実行】(&R)"), QStringLiteral("設定を保存して閉じる(&C)")}));
  const std::pair<QAction*, const char*> items[] = {
      {form->CSV, "CSV形式で保存(&S)"},
      {form->Excel, "Excel形式で保存(&E)"},
      {form->FontSet, "フォント(&F)"},
      {form->ViewQuery, "クエリー表示(&Q)"},
      {form->DBC1, "DB接続設定表示(&C)"},
      {form->U1, "パラメータを初期値に戻す(&U)"},
      {form->N501, "5秒(&0)"},
      {form->N1011, "30秒(&1)"},
      {form->N121, "3分(&2)"},
      {form->N531, "10分(&3)"},
      {form->N01, "無制限(&4)"},
      {form->DoQuery, "【クエリー実行】(&R)"},
      {form->CloseForm, "設定を保存して閉じる(&C)"},
  };
  for (const auto& [action, caption] : items) {
    EXPECT_EQ(action->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(action->shortcut().isEmpty()) << caption;
  }
  EXPECT_EQ(form->N2->title(), QStringLiteral("時間切れ設定(&T)"));
  EXPECT_TRUE(form->N1->actions().contains(form->N2->menuAction()));
  EXPECT_FALSE(form->ViewQuery->isCheckable());

  EXPECT_TRUE(form->TimeOutGroup->isExclusive());
  const std::pair<QAction*, int> tags[] = {
      {form->N501, 5}, {form->N1011, 30}, {form->N121, 180}, {form->N531, 600}, {form->N01, 0}};
  for (const auto& [action, seconds] : tags) {
    EXPECT_EQ(action->actionGroup(), form->TimeOutGroup);
    EXPECT_EQ(action->data().toInt(), seconds);
    EXPECT_EQ(action->isChecked(), action == form->N121);
    EXPECT_EQ(action->font().bold(), action == form->N121);
  }
  form->N531->trigger();
  EXPECT_TRUE(form->N531->isChecked());
  EXPECT_FALSE(form->N121->isChecked());
}

TEST_F(FormTest, TabVisitsTheListsTheGridTheQueryTextAndTheResult) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ComboBox1->setFocus();
  auto tab = [] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tab(), form->ComboBox2);
  // In the grid the first parameter's value is the current cell, its editor open at once.
  auto* editor = qobject_cast<QLineEdit*>(tab());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(form->StringGrid1->isAncestorOf(editor));
  EXPECT_EQ(form->StringGrid1->Col(), 1);
  EXPECT_EQ(form->StringGrid1->Row(), 1);
  EXPECT_EQ(editor->text(), "1");
  // Tab goes on through the value cells, then leaves the grid past the last one.
  for (int row = 2; row <= 5; ++row) {
    EXPECT_TRUE(form->StringGrid1->isAncestorOf(tab()));
    EXPECT_EQ(form->StringGrid1->Row(), row);
  }
  EXPECT_EQ(tab(), form->PubGrid);  // the usage note and the hidden query text are passed by

  form->ViewQuery->trigger();
  form->ComboBox2->setFocus();
  tab();
  EXPECT_EQ(tab(), form->Memo1);
  EXPECT_EQ(tab(), form->PubGrid);
}

TEST_F(FormTest, ShiftTabLeavesTheEditorForTheQueryList) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* editor = FocusCell(*form, 1, 1);
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form->ComboBox2);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, "9");
  // Tab goes back into the grid, the editor open on the same cell.
  QTest::keyClick(form->ComboBox2, Qt::Key_Tab);
  auto* again = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), "9");
  EXPECT_EQ(form->StringGrid1->Row(), 1);
}

TEST_F(FormTest, FontCommandChangesThePanesAndTheRowHeight) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  const QString listFont = Describe(form->ComboBox1->font());
  const QString statusFont = Describe(form->StatusBar1->font());
  {
    ModalAnswerer cancel([](QDialog* dialog) { dialog->reject(); });
    form->FontSet->trigger();
  }
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 18);
  EXPECT_EQ(form->Memo2->font(), WindowFont());

  QFont chosen(QStringLiteral("IPAGothic"));
  chosen.setPointSize(12);
  ModalAnswerer pick([&](QDialog* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    // It starts from the result grid's font.
    EXPECT_EQ(fonts->currentFont().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(fonts->currentFont()).pixelSize(), 13);
    fonts->setCurrentFont(chosen);
    fonts->accept();
  });
  form->FontSet->trigger();
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 20);
  EXPECT_EQ(form->StringGrid1->rowHeight(4), 20);
  for (QWidget* pane : std::initializer_list<QWidget*>{form->Memo2, form->StringGrid1, form->Memo1, form->PubGrid,
                                                       form->PubGrid->horizontalHeader()}) {
    EXPECT_EQ(QFontInfo(pane->font()).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(pane->font().pointSize(), 12);
  }
  EXPECT_EQ(Describe(form->ComboBox1->font()), listFont);
  EXPECT_EQ(Describe(form->ComboBox2->font()), listFont);
  EXPECT_EQ(Describe(form->StatusBar1->font()), statusFont);
  // New rows take the new height as well.
  Pick(form->ComboBox2, 1);
  EXPECT_EQ(form->StringGrid1->rowHeight(1), 20);
}

// A bold, underlined font from the font command reaches the panes only: the lists, the status
// text and the menu bar keep every attribute of their own fonts.
TEST_F(FormTest, BoldUnderlinedFontLeavesTheListsTheStatusBarAndTheMenuBarAlone) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* const untouched[] = {form->ComboBox1, form->ComboBox2, form->StatusBar1, form->StatusLabel, form->menuBar()};
  std::vector<QFont> before;
  for (QWidget* w : untouched) before.push_back(w->font());
  QFont chosen(QStringLiteral("DejaVu Sans"));  // a face with a bold style (fontconfig's default)
  chosen.setPointSize(14);
  chosen.setBold(true);
  chosen.setUnderline(true);
  ModalAnswerer pick([&](QDialog* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    fonts->setCurrentFont(chosen);
    // The dialog matches a font's style by its translated name, so bold is picked from the
    // style list as the user picks it.
    for (QListView* list : fonts->findChildren<QListView*>()) {
      const QModelIndexList bold = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                        QStringLiteral("Bold"), 1, Qt::MatchExactly);
      if (!bold.isEmpty()) list->setCurrentIndex(bold.first());
    }
    EXPECT_TRUE(fonts->currentFont().bold());
    EXPECT_TRUE(fonts->currentFont().underline());
    fonts->accept();
  });
  form->FontSet->trigger();
  for (QWidget* pane : std::initializer_list<QWidget*>{form->Memo2, form->Memo1, form->PubGrid}) {
    EXPECT_TRUE(pane->font().underline());
    EXPECT_TRUE(pane->font().bold());
  }
  for (std::size_t i = 0; i < std::size(untouched); ++i) {
    const QFont now = untouched[i]->font();
    const char* name = untouched[i]->metaObject()->className();
    EXPECT_FALSE(now.underline()) << name;
    EXPECT_FALSE(now.bold()) << name;
    EXPECT_EQ(now.family(), before[i].family()) << name;
    EXPECT_EQ(QFontInfo(now).pixelSize(), QFontInfo(before[i]).pixelSize()) << name;
  }
}

// The lists drop down 12 entries at a time, however many they hold.
TEST_F(FormTest, ListsDropDownTwelveEntries) {
  QPCatalogue catalogue;
  for (int i = 0; i < 30; ++i) catalogue.AddQuery(Sj("分類") + std::to_string(i), MakeQuery("照会", {}, "SELECT 1"));
  WriteCatalogue(catalogue);
  auto form = Open();
  ASSERT_EQ(form->ComboBox1->count(), 31);
  for (QComboBox* list : {form->ComboBox1, form->ComboBox2}) {
    for (int i = list->count(); i < 30; ++i) list->addItem(QString::number(i));
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    const int row = view->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->viewport()->height() / row, 12) << list->objectName().toStdString();
    list->hidePopup();
  }
}

TEST_F(FormTest, JapaneseFaceIsTheProportionalOne) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  for (QWidget* w : std::initializer_list<QWidget*>{form->StringGrid1, form->ComboBox1, form->Memo2}) {
    EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(w->font()).pixelSize(), 13);
  }
}

// A line of the usage note or of the SQL text longer than a pane shows is cut there with "…",
// never inside a pair of surrogates; the run still reads the whole text.
TEST(ShownLines, CutsOnlyTheLinesThatAreTooLong) {
  const QString atLimit(kShownLineCharacters, QLatin1Char('a'));
  const QString over = atLimit + QStringLiteral("bc");
  const QString emoji = QString(kShownLineCharacters - 1, QLatin1Char('a')) + QStringLiteral("😀z");
  const std::pair<QString, QString> cases[] = {
      {QString(), QString()},
      {QStringLiteral("short\nlines\n"), QStringLiteral("short\nlines\n")},
      {atLimit, atLimit},
      {over, atLimit + QStringLiteral("…")},
      {QStringLiteral("x\n") + over + QStringLiteral("\ny"), QStringLiteral("x\n") + atLimit + QStringLiteral("…\ny")},
      {emoji, emoji.left(kShownLineCharacters - 1) + QStringLiteral("…")},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShownLines(text), shown) << text.left(20).toStdString();
}

TEST_F(FormTest, AUsageNoteAndASqlLineOfAMillionCharactersAreShownCut) {
  QPCatalogue catalogue;
  const std::string note(1000000, 'n');
  const std::string literal(1000000, 'x');
  catalogue.AddQuery(test::Sj("長い"), MakeQuery("行", {}, "SELECT '" + literal + "' AS v",
                                                 "Provider=SQLite;Data Source=x.db", note.c_str()));
  WriteCatalogue(catalogue);
  auto form = Open();
  form->ViewQueryClick();
  EXPECT_EQ(form->Memo2->toPlainText(), QString(kShownLineCharacters, QLatin1Char('n')) + QStringLiteral("…"));
  EXPECT_EQ(form->Memo1->toPlainText(),
            QStringLiteral("SELECT '") + QString(kShownLineCharacters - 8, QLatin1Char('x')) + QStringLiteral("…\n"));
  EXPECT_EQ(form->Memo1->Text(), "SELECT '" + literal + "' AS v\r\n");
  EXPECT_FALSE(form->grab().isNull());
}

}  // namespace
}  // namespace vintrel
