// SPDX-License-Identifier: GPL-3.0-or-later
// Copying from the result grid: Ctrl+C and the context menu put the selected cells on the
// clipboard as tab-separated text and as an HTML table, in the columns' order on screen.
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>

#include "app/result_grid.h"
#include "tests/app/form_fixture.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::Sj;

const QString kCopy = QStringLiteral("コピー(&C)");
const QString kCopyWithNames = QStringLiteral("列名付きでコピー(&H)");
const QString kSelectAll = QStringLiteral("すべて選択(&A)");

QAction* MenuAction(const ResultGrid& grid, const QString& text) {
  for (QAction* action : grid.actions())
    if (action->text() == text) return action;
  ADD_FAILURE() << "no menu entry " << text.toStdString();
  return nullptr;
}

const QMimeData& Clipboard() { return *QGuiApplication::clipboard()->mimeData(); }

// The clipboard's texts as UTF-8, which a failure prints readably.
std::string CopiedText() { return Clipboard().text().toStdString(); }

// The rows of the clipboard's HTML table, between the table's tags.
std::string HtmlRows() {
  const std::string html = Clipboard().html().toStdString();
  const std::size_t begin = html.find("<table>\n");
  const std::size_t end = html.find("</table>");
  if (begin == std::string::npos || end == std::string::npos) return "no table in: " + html;
  return html.substr(begin + 8, end - begin - 8);
}

// How the HTML begins a cell, and a name, that a spreadsheet is to keep as text.
const std::string kTd = "<td style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";
const std::string kTh = "<th style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";

// The three records of the table below as tab-separated text.
constexpr const char* kAllRecords =
    "1\t\"山田 \"\"太郎\"\"\"\t\"a\tb\"\r\n"
    "2\t\"line1\r\nline2\"\t\r\n"
    "3\t<b>&\t\r\n";

class GridCopyTest : public test::FormTest {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(dir_ / "data.db", R"(
      CREATE TABLE t(ID INTEGER, 名前 TEXT, メモ TEXT);
      INSERT INTO t VALUES (1, '山田 "太郎"', 'a' || char(9) || 'b'),
                           (2, 'line1' || char(13, 10) || 'line2', NULL),
                           (3, '<b>&', '');
    )");
    const std::string connect = test::SqliteConnect(dir_ / "data.db");
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("試験"), MakeQuery("一覧", {}, "SELECT * FROM t ORDER BY ID", connect.c_str()));
    WriteCatalogue(catalogue);
    form_ = Open();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->DoQuery->trigger();
    ASSERT_EQ(form_->PubGrid->resultModel()->rowCount(), 3);
    QGuiApplication::clipboard()->clear();
  }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(GridCopyTest, CtrlAThenCtrlCCopiesEverythingAsTextAndAsATable) {
  ResultGrid& grid = *form_->PubGrid;
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(Clipboard().hasText());
  EXPECT_TRUE(Clipboard().hasHtml());
  EXPECT_EQ(CopiedText(), kAllRecords);
  EXPECT_EQ(HtmlRows(), "<tr><td>1</td>" + kTd + "山田 &quot;太郎&quot;</td>" + kTd + "a\tb</td></tr>\n" +
                            "<tr><td>2</td>" + kTd + "line1<br>line2</td><td></td></tr>\n" + "<tr><td>3</td>" + kTd +
                            "&lt;b&gt;&amp;</td><td></td></tr>\n");
}

TEST_F(GridCopyTest, TheContextMenuCopiesWithOrWithoutNamesAndSelectsAll) {
  ResultGrid& grid = *form_->PubGrid;
  EXPECT_EQ(grid.contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList texts;
  for (const QAction* action : grid.actions()) texts << action->text();
  // After a separator, the chart pane's switch, the same item as the View menu's.
  EXPECT_EQ(texts, (QStringList{kCopy, kCopyWithNames, kSelectAll, QStringLiteral("この列で並べ替え(&S)"), QString(),
                                QStringLiteral("グラフ(&G)")}));
  EXPECT_EQ(grid.actions().last(), form_->GraphView);

  grid.selectRow(1);  // a click on a cell selects its record
  MenuAction(grid, kCopyWithNames)->trigger();
  EXPECT_EQ(CopiedText(), std::string("ID\t名前\tメモ\r\n2\t\"line1\r\nline2\"\t\r\n"));
  EXPECT_EQ(HtmlRows(), "<tr>" + kTh + "ID</th>" + kTh + "名前</th>" + kTh + "メモ</th></tr>\n" + "<tr><td>2</td>" +
                            kTd + "line1<br>line2</td><td></td></tr>\n");

  MenuAction(grid, kSelectAll)->trigger();
  MenuAction(grid, kCopy)->trigger();
  EXPECT_EQ(CopiedText(), kAllRecords);
}

// Fields a, b, c, d and three records "a0", "b0", …
ResultStore Store() {
  ResultStore store;
  store.SetFields({{"a", -1}, {"b", -1}, {"c", -1}, {"d", -1}});
  for (int r = 0; r < 3; ++r)
    for (const char* f : {"a", "b", "c", "d"}) store.AppendValue(f + std::to_string(r));
  return store;
}

TEST(GridCopy, TheSelectedRecordsByTheSelectedColumnsInTheOrderShown) {
  struct Cell {
    int row, column;
  };
  struct Case {
    const char* what;
    std::vector<std::pair<Cell, Cell>> ranges;  // top-left, bottom-right
    const char* expected;
  };
  const Case cases[] = {
      {"one cell", {{{1, 2}, {1, 2}}}, "c1\r\n"},
      {"a rectangle", {{{0, 1}, {1, 2}}}, "b0\tc0\r\nb1\tc1\r\n"},
      {"a column", {{{0, 3}, {2, 3}}}, "d0\r\nd1\r\nd2\r\n"},
      {"two records apart", {{{0, 0}, {0, 3}}, {{2, 0}, {2, 3}}}, "a0\tb0\tc0\td0\r\na2\tb2\tc2\td2\r\n"},
      // Not a rectangle: its records by its columns, the cells between included.
      {"two cells apart", {{{0, 0}, {0, 0}}, {{2, 2}, {2, 2}}}, "a0\tc0\r\na2\tc2\r\n"},
  };
  ResultGrid grid;
  grid.ShowResult(Store());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QItemSelection selection;
    for (const auto& [from, to] : c.ranges)
      selection.select(grid.model()->index(from.row, from.column), grid.model()->index(to.row, to.column));
    grid.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(CopiedText(), c.expected);
  }

  // A column dragged to the front is copied first (the result follows the drag); a hidden
  // column is not copied.
  grid.horizontalHeader()->moveSection(3, 0);  // d, a, b, c
  grid.setColumnHidden(2, true);               // b
  grid.selectAll();
  grid.CopySelection(true);
  EXPECT_EQ(CopiedText(), std::string("d\ta\tc\r\nd0\ta0\tc0\r\nd1\ta1\tc1\r\nd2\ta2\tc2\r\n"));
}

TEST(GridCopy, NothingSelectedOrADetachedGridLeavesTheClipboardAsItWas) {
  ResultGrid grid;
  grid.ShowResult(Store());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  grid.clearSelection();
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(CopiedText(), "before");
  grid.selectAll();
  grid.Detach();
  grid.CopySelection(false);
  EXPECT_EQ(CopiedText(), "before");
  // A grid with no result at all.
  ResultGrid empty;
  empty.selectAll();
  empty.CopySelection(true);
  EXPECT_EQ(CopiedText(), "before");
}

}  // namespace
}  // namespace vintrel
