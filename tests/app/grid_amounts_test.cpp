// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in the result grid read as amounts: grouped by threes, switched with the View menu's
// item and remembered; the copies keep the database's text, and the filter finds the shown text.
#include <QAction>
#include <QClipboard>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include "app/result_grid.h"
#include "app/result_pane.h"
#include "tests/app/form_fixture.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::Sj;

// Each test runs the same query over two rows whose columns mix a number-like text code, an
// integer, a decimal, a real and a year. OpenAndRun gives a window with that result loaded, and
// Shown reads a row back through the model's display role. The tests toggle DigitGroup and compare
// the displayed text, the copied text and the filter's matches.
class GridAmountsTest : public test::FormTest {
 protected:
  void SetUp() override {
    // y is declared as MariaDB names its year type.
    test::MakeSqliteDb(dir_ / "data.db", R"(
      CREATE TABLE t(code TEXT, amount INTEGER, price NUMERIC(12,2), ratio REAL, y YEAR);
      INSERT INTO t VALUES ('00123', 1250000, 1250000.5, 1250000.0, 2024),
                           ('1-2', -7, 0.25, 0.1, 1999);
    )");
    QPCatalogue catalogue;
    // The descending order puts the 1250000 row at index 0 and the -7 row at index 1, which the
    // row numbers in the tests rely on.
    catalogue.AddQuery(Sj("試験"), MakeQuery("一覧", {}, "SELECT * FROM t ORDER BY amount DESC",
                                             test::SqliteConnect(dir_ / "data.db").c_str()));
    WriteCatalogue(catalogue);
  }

  std::unique_ptr<TMainForm> OpenAndRun() {
    auto form = Open();
    form->DoQuery->trigger();
    // An EXPECT, since gtest's ASSERT macros need a function that returns void; a wrong count is
    // reported but the test goes on.
    EXPECT_EQ(form->PubGrid->resultModel()->rowCount(), 2);
    return form;
  }

  static QStringList Shown(const TMainForm& form, int row) {
    const ResultModel& model = *form.PubGrid->resultModel();
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.index(row, c).data(Qt::DisplayRole).toString();
    return texts;
  }
};

TEST_F(GridAmountsTest, NumbersShowGroupedUntilTheViewMenuAsksForTheDatabasesText) {
  auto form = OpenAndRun();
  QAction* item = form->DigitGroup;
  ASSERT_TRUE(form->ViewConfig->actions().contains(item));
  EXPECT_EQ(item->text(), QStringLiteral("桁区切り(&D)"));
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());
  // Grouping also drops the real's ".0", so 1250000.0 reads 1,250,000, while the code keeps its
  // leading zeros.
  EXPECT_EQ(Shown(*form, 0), (QStringList{"00123", "1,250,000", "1,250,000.5", "1,250,000", "2024"}));
  EXPECT_EQ(Shown(*form, 1), (QStringList{"1-2", "-7", "0.25", "0.1", "1999"}));

  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(Shown(*form, 0), (QStringList{"00123", "1250000", "1250000.5", "1250000.0", "2024"}));

  // Switched on again, a column too narrow for its grouped numbers widens.
  ResultGrid& grid = *form->PubGrid;
  // Ten pixels cannot hold "1,250,000", so the width check below passes only if the toggle itself
  // widened the column.
  grid.setColumnWidth(1, 10);
  item->trigger();
  EXPECT_EQ(Shown(*form, 0)[1], QStringLiteral("1,250,000"));
  EXPECT_GT(grid.columnWidth(1), QFontMetrics(grid.font()).horizontalAdvance(QStringLiteral("1,250,000")));
}

TEST_F(GridAmountsTest, CopiesKeepTheDatabasesText) {
  auto form = OpenAndRun();
  ResultGrid& grid = *form->PubGrid;
  grid.selectAll();
  grid.CopySelection(false);
  const QMimeData& copied = *QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(copied.text().toStdString(), "00123\t1250000\t1250000.5\t1250000.0\t2024\r\n1-2\t-7\t0.25\t0.1\t1999\r\n");
  const std::string html = copied.html().toStdString();
  EXPECT_NE(html.find(">1250000</td>"), std::string::npos) << html;
  EXPECT_NE(html.find(">1250000.0</td>"), std::string::npos) << html;
  // Either grouped form, 1,250,000 or 1,250,000.5, would contain "1,250", so one search covers the
  // three amount columns.
  EXPECT_EQ(html.find("1,250"), std::string::npos) << html;
}

TEST_F(GridAmountsTest, TheFilterFindsTheShownTextAsWellAsTheValue) {
  auto form = OpenAndRun();
  ResultPane& pane = *form->ResultPane1;
  const ResultModel& model = *form->PubGrid->resultModel();
  pane.OpenFilter();
  pane.filterBox()->setText(QStringLiteral("1,250"));
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("00123"));
  // Shown as the database wrote them, "1,250" is in no value; the database's text still is.
  form->DigitGroup->trigger();
  // The filter text was not retyped: the toggle alone has to apply it again to the new shown
  // texts.
  EXPECT_EQ(model.rowCount(), 0);
  pane.filterBox()->setText(QStringLiteral("1250000.0"));
  EXPECT_EQ(model.rowCount(), 1);
  // A year is not grouped: "2,024" is nowhere.
  form->DigitGroup->trigger();
  pane.filterBox()->setText(QStringLiteral("2,024"));
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(GridAmountsTest, TheChoiceIsRememberedForTheNextStart) {
  {
    // The inner scope destroys the first window before the next one opens and reads the stored
    // choice.
    auto form = OpenAndRun();
    form->DigitGroup->trigger();
    EXPECT_TRUE(form->close());
  }
  auto form = OpenAndRun();
  EXPECT_FALSE(form->DigitGroup->isChecked());
  EXPECT_EQ(Shown(*form, 0)[1], QStringLiteral("1250000"));
  form->DigitGroup->trigger();
  EXPECT_TRUE(form->close());
  // The previous start was unchecked, so a checked item here shows that switching back on is
  // stored too.
  EXPECT_TRUE(OpenAndRun()->DigitGroup->isChecked());
}

}  // namespace
}  // namespace vintrel
