// SPDX-License-Identifier: GPL-3.0-or-later
// The result grid stays as the user left it: after a save and after the filter closes (current
// cell, selection, scroll position); the column widths set by hand, kept for the query's next
// run and the next start while its column names stay; and the zoom of the grid and the query
// text, which leaves the chosen font alone.
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QWheelEvent>

#include "app/column_widths.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "app/window_settings.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;

// These tests run queries on a table of 400 records and check what survives a save, the closing of
// the filter, another run, a restart and a zoom. SetUp creates the database, then the catalogue
// that points to it, then the window; Run shows a query's result, and Restart replaces the window,
// so that only what reached the settings file carries over. A catalogue rewritten by WriteQueries
// is meant to be followed by Restart. The test of the column widths file needs no window and calls
// the reading and writing functions directly.
class GridPlaceTest : public test::FormTest {
 protected:
  void SetUp() override {
    // Set before WriteQueries, which builds the connection string from it.
    db_ = dir_ / "data.db";
    // The recursive query yields IDs 1 to 400, each named 名前 followed by its ID, so without a
    // filter the record with ID n is at row n - 1.
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE t(ID INTEGER, 名前 TEXT);
      WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400)
      INSERT INTO t SELECT x, '名前' || x FROM c;
    )");
    WriteQueries("SELECT ID, 名前 FROM t ORDER BY ID");
    form_ = Open();
  }

  // The catalogue: "一覧" runs `sql`; "別" has other columns.
  void WriteQueries(const char* sql) {
    const std::string connect = test::SqliteConnect(db_);
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("試験"), MakeQuery("一覧", {}, sql, connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("別", {}, "SELECT 名前, ID FROM t", connect.c_str()));
    WriteCatalogue(catalogue);
  }

  // The answerer has to exist before the trigger, since a modal dialog would hold up the call. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  void Run(int index) {
    Pick(form_->ComboBox2, index);
    ModalAnswerer answer;
    form_->DoQuery->trigger();
    ASSERT_TRUE(form_->PubGrid->resultModel()->HasResult());
  }

  // The new window is opened before the assignment destroys the old one, so whatever it is to read
  // must have been written by the time close() returns. References into the old window are invalid
  // afterwards.
  void Restart() {
    form_->close();
    form_ = Open();
  }

  // selectedRows() reports only rows selected across all their columns, and in no promised order,
  // hence the sort.
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : form_->PubGrid->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::filesystem::path db_;
  std::unique_ptr<TMainForm> form_;
};

TEST_F(GridPlaceTest, ASaveLeavesTheCurrentCellTheSelectionAndTheScrollPositionAsTheyWere) {
  Run(0);
  ResultGrid& grid = *form_->PubGrid;
  grid.selectionModel()->select(QItemSelection(grid.model()->index(200, 0), grid.model()->index(202, 1)),
                                QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current cell without touching the three selected records.
  grid.selectionModel()->setCurrentIndex(grid.model()->index(201, 1), QItemSelectionModel::NoUpdate);
  // Set last, because making a cell current can itself scroll the view.
  grid.verticalScrollBar()->setValue(195);
  const std::filesystem::path out = dir_ / "out.csv";
  {
    // Installed before the trigger, which does not return while the file dialog is open. The
    // callback finds the name field by the object name it has in Qt's own dialog, then confirms
    // with Return.
    ModalAnswerer answer(test::kNo, [&](QDialog* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(out.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    form_->CSV->trigger();
  }
  // Proves that the save took place; a cancelled dialog would leave the grid unchanged and let the
  // checks below pass for nothing.
  ASSERT_TRUE(std::filesystem::exists(out));
  ASSERT_TRUE(grid.IsAttached());
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(201, 1));
  EXPECT_EQ(grid.resultModel()->currentRecord(), 201);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{200, 201, 202}));
  EXPECT_EQ(grid.verticalScrollBar()->value(), 195);
}

TEST_F(GridPlaceTest, ClosingTheFilterKeepsTheCurrentRecordAndItsPlaceOnTheScreen) {
  Run(0);
  ResultGrid& grid = *form_->PubGrid;
  ResultPane& pane = *form_->ResultPane1;
  pane.OpenFilter();
  pane.filterBox()->setText(QStringLiteral("名前3"));  // 3, 30-39, 300-399: 111 records
  ASSERT_EQ(grid.model()->rowCount(), 111);
  // ID 350 current and selected, in the middle of the screen.
  const int filteredRow = 61;
  // ID 3 and the ten from 30 to 39 take rows 0 to 10, so 300 is at row 11 and 350 at 11 + 50 = 61.
  ASSERT_EQ(grid.model()->index(filteredRow, 0).data().toString(), QStringLiteral("350"));
  grid.selectionModel()->setCurrentIndex(grid.model()->index(filteredRow, 1),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  grid.scrollTo(grid.currentIndex(), QAbstractItemView::PositionAtCenter);
  // Measured after the scrolling and before the filter closes: the row's distance from the top of
  // the viewport, which has to be the same afterwards.
  const int place = grid.rowViewportPosition(filteredRow);

  pane.CloseFilter();
  ASSERT_EQ(grid.model()->rowCount(), 400);
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(349, 1));
  EXPECT_EQ(grid.resultModel()->currentRecord(), 349);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{349}));
  // The record moved from row 61 to row 349, so the view has to scroll 288 rows further to keep it
  // at the same height.
  EXPECT_EQ(grid.rowViewportPosition(349), place);
}

TEST_F(GridPlaceTest, WidthsSetByHandComeBackForTheSameQueryAndColumnNames) {
  Run(0);
  // Taken before any resizing, to compare with at the end of the test.
  const int defaultWidth = form_->PubGrid->columnWidth(1);
  form_->PubGrid->horizontalHeader()->resizeSection(1, 333);
  // The next run of the same query, another query, then the same one after a restart.
  Run(0);
  EXPECT_EQ(form_->PubGrid->columnWidth(1), 333);
  Run(1);
  // In this query 名前 is column 0, so a width remembered by column name alone would turn up here as
  // 333.
  EXPECT_NE(form_->PubGrid->columnWidth(0), 333);
  form_->PubGrid->horizontalHeader()->resizeSection(0, 150);
  Restart();
  Run(0);
  EXPECT_EQ(form_->PubGrid->columnWidth(1), 333);
  Run(1);
  EXPECT_EQ(form_->PubGrid->columnWidth(0), 150);

  // The same title with other column names starts from the default widths.
  WriteQueries("SELECT ID, 名前 AS 氏名 FROM t ORDER BY ID");
  // The title 一覧 is unchanged but its second column is now called 氏名, so the stored 333 must not
  // be applied.
  Restart();
  Run(0);
  EXPECT_EQ(form_->PubGrid->columnWidth(1), defaultWidth);
}

TEST(ColumnWidthsFile, KeepsTheNewestQueriesAndPassesOverWhatDoesNotRead) {
  const test::TempDir dir;
  const QString path = QString::fromStdString((dir.path() / "v.conf").string());
  // The second name contains a comma, which also separates list items in an INI file, so it has to
  // come back as one name.
  const QStringList names{QStringLiteral("ID"), QStringLiteral("名前, かな")};
  const auto query = [](int i) { return QueryKey{QStringLiteral("/a/VRstartup.txt"), "分類", QString::number(i)}; };
  // Writes one query more than is kept, numbers 0 to kRememberedQueries, each with widths of its
  // own so that a mix-up would show.
  for (int i = 0; i <= kRememberedQueries; ++i) ASSERT_TRUE(WriteColumnWidths(path, query(i), names, {i, 2 * i}));
  EXPECT_FALSE(ReadColumnWidths(path, query(0), names));  // the oldest went
  EXPECT_EQ(ReadColumnWidths(path, query(1), names), (std::vector<int>{1, 2}));
  EXPECT_EQ(ReadColumnWidths(path, query(kRememberedQueries), names),
            (std::vector<int>{kRememberedQueries, 2 * kRememberedQueries}));
  // The query matches but its second column name differs, so nothing is returned; in the next
  // check only the catalogue's path differs.
  EXPECT_FALSE(ReadColumnWidths(path, query(1), {QStringLiteral("ID"), QStringLiteral("名前")}));
  EXPECT_FALSE(ReadColumnWidths(path, {QStringLiteral("/b/VRstartup.txt"), "分類", "1"}, names));

  // Damaged entries read as none, and the next write goes on.
  {
    // The enclosing block destroys this object before the reads below, and its destructor writes
    // the changes to the file.
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("columnWidths"));
    const QStringList keys = file.childKeys();
    file.setValue(keys[0], QStringLiteral("garbage"));
    file.setValue(keys[1], QStringList{"1", "ID", "-5", "名前, かな", "20"});
  }
  int unread = 0;
  // The order of the keys does not tell which queries were damaged, so the unreadable ones are
  // counted: exactly two. Query 0 is left out, as it was already dropped.
  for (int i = 1; i <= kRememberedQueries; ++i) unread += ReadColumnWidths(path, query(i), names) ? 0 : 1;
  EXPECT_EQ(unread, 2);
  ASSERT_TRUE(WriteColumnWidths(path, query(500), names, {7, 8}));
  EXPECT_EQ(ReadColumnWidths(path, query(500), names), (std::vector<int>{7, 8}));
}

TEST_F(GridPlaceTest, ZoomChangesTheGridAndQueryTextNotTheChosenFontAndIsRemembered) {
  const QFont chosen(QStringLiteral("DejaVu Sans"), 12);
  // Closed before the file is edited, so nothing the window writes on closing can replace the font
  // set here.
  form_->close();
  {
    QSettings file(WindowSettingsPath(), QSettings::IniFormat);
    file.setValue(QStringLiteral("window/font"), chosen.toString());
  }
  form_ = Open();
  Run(0);
  ResultGrid& grid = *form_->PubGrid;
  const int rowHeight = grid.verticalHeader()->defaultSectionSize();
  const int width = grid.columnWidth(1);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));

  // Ctrl with = and with + both zoom in by one step, from 100 to 110 and then 120 percent.
  QTest::keyClick(form_.get(), Qt::Key_Equal, Qt::ControlModifier);
  QTest::keyClick(form_.get(), Qt::Key_Plus, Qt::ControlModifier);
  // Steps add ten percent of the chosen size: 12 points become 14.4, where multiplying by 1.1
  // twice would give 14.52. The size is fractional, hence pointSizeF.
  EXPECT_DOUBLE_EQ(grid.font().pointSizeF(), 12 * 1.2);
  EXPECT_DOUBLE_EQ(form_->Memo1->font().pointSizeF(), 12 * 1.2);
  EXPECT_GT(grid.verticalHeader()->defaultSectionSize(), rowHeight);
  EXPECT_EQ(grid.columnWidth(1), std::lround(width * 1.2));
  // Ctrl with the wheel towards the user over the grid: one step out.
  QWheelEvent wheel(QPointF(5, 5), grid.viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  // Sent to the viewport, the widget that receives wheel events in a scroll area.
  QApplication::sendEvent(grid.viewport(), &wheel);
  EXPECT_DOUBLE_EQ(grid.font().pointSizeF(), 12 * 1.1);
  EXPECT_DOUBLE_EQ(form_->font().pointSizeF(), 12);  // the window's, the chosen font

  // From here on the reference `grid` belongs to a destroyed window, so the checks go through
  // form_ again.
  Restart();
  {
    const QSettings file(WindowSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("window/font")).toString(), chosen.toString());
    // The zoom is stored as a percentage apart from the font, which stays at 12 points in the
    // file.
    EXPECT_EQ(file.value(QStringLiteral("window/zoom")).toString(), QStringLiteral("110"));
  }
  EXPECT_DOUBLE_EQ(form_->PubGrid->font().pointSizeF(), 12 * 1.1);
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  QTest::keyClick(form_.get(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(form_->PubGrid->font().pointSizeF(), 12);
  EXPECT_DOUBLE_EQ(form_->Memo1->font().pointSizeF(), 12);
  // Five steps from 100 percent reach the lower limit of 50; the other 25 must change nothing.
  for (int i = 0; i < 30; ++i) QTest::keyClick(form_.get(), Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(form_->PubGrid->font().pointSizeF(), 12 * 0.5);  // no smaller than half
}

}  // namespace
}  // namespace vintrel
