// SPDX-License-Identifier: GPL-3.0-or-later
// The result grid: moving a column moves the field in the result, the indicator follows the
// current record, detaching keeps the widths, default widths, and what the user cannot do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/result_cell_delegate.h"
#include "app/result_grid.h"
#include "app/value_viewer.h"
#include "tests/app/modal_answerer.h"

namespace vintrel {
namespace {

// Fields a, b, c and `rows` rows "a0", "b0", "c0", …; b declares a width of `bSize`.
ResultStore Store(int rows, int bSize = -1) {
  ResultStore store;
  store.SetFields({{"a", -1}, {"b", bSize}, {"c", -1}});
  for (int r = 0; r < rows; ++r)
    for (const char* f : {"a", "b", "c"}) store.AppendValue(f + std::to_string(r));
  return store;
}

QStringList Titles(const QAbstractItemModel& model) {
  QStringList titles;
  for (int c = 0; c < model.columnCount(); ++c)
    titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  return titles;
}

QStringList Row(const QAbstractItemModel& model, int row) {
  QStringList values;
  for (int c = 0; c < model.columnCount(); ++c) values << model.data(model.index(row, c), Qt::DisplayRole).toString();
  return values;
}

TEST(ResultGrid, NarrowedWidths) {
  const std::pair<int, int> cases[] = {{100, 80}, {99, 79}, {4, 3}, {0, 0}, {250, 200}, {251, 200}, {1000, 200}};
  for (auto [before, after] : cases) EXPECT_EQ(NarrowedWidth(before), after) << before;
}

TEST(ResultGrid, DraggingAColumnMovesTheFieldAndItsWidthInTheResult) {
  ResultGrid grid;
  grid.ShowResult(Store(2));
  grid.setColumnWidth(0, 50);
  grid.setColumnWidth(1, 60);
  grid.setColumnWidth(2, 70);
  QHeaderView* header = grid.horizontalHeader();
  EXPECT_TRUE(header->sectionsMovable());

  header->moveSection(0, 2);  // what dragging the title of a to the far right does
  const ResultModel& model = *grid.resultModel();
  EXPECT_EQ(Titles(model), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(Row(model, 1), (QStringList{"b1", "c1", "a1"}));
  // The header's positions are the model's: position i of the header and of every row name
  // the same field, which is what the exports read.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(header->visualIndex(c), c);
  EXPECT_EQ(model.result().Field(2).name, "a");
  EXPECT_EQ(model.result().Value(0, 0), "b0");
  EXPECT_EQ((std::vector<int>{grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2)}),
            (std::vector<int>{60, 70, 50}));

  header->moveSection(2, 1);
  EXPECT_EQ(Titles(model), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(Row(model, 0), (QStringList{"b0", "a0", "c0"}));
  EXPECT_EQ(grid.columnWidth(1), 50);
}

// NULL is shown apart from an empty text, in grey italics, and numbers are right-aligned; the
// values themselves stay as the store holds them.
TEST(ResultGrid, NullShowsApartFromEmptyAndNumbersAlignRight) {
  ResultStore store;
  store.SetFields({{"n", -1, ValueKind::Integer},
                   {"d", -1, ValueKind::Decimal},
                   {"s", -1, ValueKind::Text},
                   {"x", -1, ValueKind::Dynamic}});
  store.AppendValue("-12");
  store.AppendValue("12.50");
  store.AppendValue("");
  store.AppendValue("3.5", ValueKind::Float);
  store.AppendNull();
  store.AppendNull();
  store.AppendNull();
  store.AppendValue("abc", ValueKind::Text);
  ResultGrid grid;
  grid.ShowResult(std::move(store));
  const QAbstractItemModel& model = *grid.model();
  EXPECT_EQ(Row(model, 0), (QStringList{"-12", "12.50", "", "3.5"}));
  EXPECT_EQ(Row(model, 1), (QStringList{"(NULL)", "(NULL)", "(NULL)", "abc"}));
  const auto alignment = [&](int row, int col) {
    return model.data(model.index(row, col), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignment(0, 0), Qt::AlignRight);
  EXPECT_EQ(alignment(0, 1), Qt::AlignRight);
  EXPECT_EQ(alignment(0, 2), Qt::AlignLeft);
  EXPECT_EQ(alignment(0, 3), Qt::AlignRight);  // a cell that was stored as a number
  EXPECT_EQ(alignment(1, 3), Qt::AlignLeft);
  // The grid's own delegate draws NULL in italics and the disabled text colour.
  struct Probe : ResultCellDelegate {
    using ResultCellDelegate::ResultCellDelegate;
    QStyleOptionViewItem Option(const QModelIndex& index) const {
      QStyleOptionViewItem option;
      initStyleOption(&option, index);
      return option;
    }
  } probe;
  EXPECT_NE(dynamic_cast<ResultCellDelegate*>(grid.itemDelegate()), nullptr);
  EXPECT_TRUE(probe.Option(model.index(1, 2)).font.italic());
  EXPECT_FALSE(probe.Option(model.index(0, 2)).font.italic());
  EXPECT_TRUE(grid.resultModel()->result().IsNull(1, 2));
}

// Enter and a double-click show a cell's value whole, read-only and selectable; a NULL shows
// its hint and no text.
TEST(ResultGrid, EnterOrADoubleClickShowsTheWholeValue) {
  ResultStore store;
  store.SetFields({{"本文", -1}, {"n", -1}});
  const std::string text = "{\n  \"a\": 1,\n  \"長い\": \"" + std::string(5000, 'x') + "\"\n}";
  store.AppendValue(text);
  store.AppendNull();
  ResultGrid grid;
  grid.resize(400, 300);
  grid.show();
  grid.ShowResult(std::move(store));
  struct Seen {
    QString title, text, hint;
    bool readOnly;
  };
  std::vector<Seen> seen;
  test::ModalAnswerer answer([&](QDialog* dialog) {
    auto* viewer = qobject_cast<ValueViewer*>(dialog);
    ASSERT_NE(viewer, nullptr);
    seen.push_back({viewer->windowTitle(), viewer->text()->toPlainText(), viewer->text()->placeholderText(),
                    viewer->text()->isReadOnly()});
    QTest::keyClick(viewer, Qt::Key_Escape);
  });
  grid.setCurrentIndex(grid.model()->index(0, 0));
  QTest::keyClick(&grid, Qt::Key_Return);
  grid.setCurrentIndex(grid.model()->index(0, 1));
  const QPoint cell = grid.visualRect(grid.model()->index(0, 1)).center();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].title, QStringLiteral("本文"));
  EXPECT_EQ(seen[0].text, QString::fromStdString(text));
  EXPECT_TRUE(seen[0].readOnly);
  EXPECT_EQ(seen[1].text, QString());
  EXPECT_EQ(seen[1].hint, QStringLiteral("(NULL)"));
}

// A value of many megabytes: the cell and its tool tip show its first characters and "…", the
// column is measured on them, and the viewer turns its pages, each cut before a character,
// and copies it whole.
TEST(ResultGrid, ALargeValueIsShownCutInTheCellAndInPagesInTheViewer) {
  std::string value;
  // Three-byte characters, so that a page of whole bytes would end inside one.
  while (value.size() < 3 * ValueViewer::kPageBytes + 100) value += "あいうえおabc\n";
  ResultStore store;
  store.SetFields({{"本文", -1}, {"n", -1}});
  store.AppendValue(value);
  store.AppendValue("短い");
  ResultGrid grid;
  grid.resize(400, 300);
  grid.show();
  grid.ShowResult(std::move(store));
  const ResultModel& model = *grid.resultModel();
  const QString shown = model.data(model.index(0, 0), Qt::DisplayRole).toString();
  EXPECT_EQ(shown, QString::fromStdString(value).left(static_cast<qsizetype>(ResultModel::kShownCharacters)) +
                       QStringLiteral("…"));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), shown);
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("短い"));
  EXPECT_FALSE(grid.grab().isNull());

  QStringList pages;
  QString pageLabel;
  bool firstHasPrevious = true, lastHasNext = true;
  QGuiApplication::clipboard()->clear();
  {
    test::ModalAnswerer answer([&](QDialog* dialog) {
      auto* viewer = qobject_cast<ValueViewer*>(dialog);
      ASSERT_NE(viewer, nullptr);
      ASSERT_NE(viewer->nextButton(), nullptr);
      EXPECT_EQ(viewer->PageCount(), 4u);
      pageLabel = viewer->pageLabel()->text();
      firstHasPrevious = viewer->previousButton()->isEnabled();
      for (std::size_t page = 0; page < viewer->PageCount(); ++page) {
        pages << viewer->text()->toPlainText();
        if (page + 1 < viewer->PageCount()) QTest::mouseClick(viewer->nextButton(), Qt::LeftButton);
      }
      lastHasNext = viewer->nextButton()->isEnabled();
      QTest::mouseClick(viewer->copyAllButton(), Qt::LeftButton);
      QTest::keyClick(viewer, Qt::Key_Escape);
    });
    grid.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&grid, Qt::Key_Return);
  }
  ASSERT_EQ(pages.size(), 4);
  EXPECT_EQ(pages.join(QString()), QString::fromStdString(value));
  for (const QString& page : pages) EXPECT_FALSE(page.isEmpty());
  EXPECT_EQ(pageLabel, QStringLiteral("1 / 4 ページ（全 ") +
                           QLocale(QLocale::Japanese).toString(static_cast<qulonglong>(value.size())) +
                           QStringLiteral(" バイト）"));
  EXPECT_FALSE(firstHasPrevious);
  EXPECT_FALSE(lastHasNext);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(value));

  // A value of one page has no page buttons.
  bool paged = true;
  test::ModalAnswerer one([&](QDialog* dialog) {
    auto* viewer = qobject_cast<ValueViewer*>(dialog);
    ASSERT_NE(viewer, nullptr);
    paged = viewer->nextButton() != nullptr;
    QTest::keyClick(viewer, Qt::Key_Escape);
  });
  grid.setCurrentIndex(model.index(0, 1));
  QTest::keyClick(&grid, Qt::Key_Return);
  EXPECT_FALSE(paged);
}

TEST(ResultGrid, TheIndicatorMarksTheCurrentRecord) {
  ResultGrid grid;
  grid.ShowResult(Store(3));
  const ResultModel& model = *grid.resultModel();
  auto marks = [&] {
    QStringList m;
    for (int r = 0; r < model.rowCount(); ++r) m << model.headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
    return m;
  };
  EXPECT_EQ(marks(), (QStringList{QStringLiteral("▶"), "", ""}));
  grid.setCurrentIndex(model.index(2, 1));
  EXPECT_EQ(model.currentRecord(), 2);
  EXPECT_EQ(marks(), (QStringList{"", "", QStringLiteral("▶")}));
  // A new result starts on its first record; an empty one has none.
  grid.ShowResult(Store(2));
  EXPECT_EQ(marks(), (QStringList{QStringLiteral("▶"), ""}));
  grid.ShowResult(Store(0));
  EXPECT_EQ(model.currentRecord(), -1);
}

TEST(ResultGrid, DetachedItShowsNothingAndAttachedAgainItShowsTheCurrentRecordAtTheOldWidths) {
  ResultGrid grid;
  grid.resize(300, 200);
  grid.show();
  grid.ShowResult(Store(500));
  grid.setColumnWidth(1, 123);
  grid.Detach();
  EXPECT_FALSE(grid.IsAttached());
  EXPECT_EQ(grid.model(), nullptr);  // no rows to show
  EXPECT_EQ(grid.horizontalHeader()->count(), 0);
  grid.resultModel()->SetCurrentRecord(499);
  grid.Attach();
  EXPECT_TRUE(grid.IsAttached());
  EXPECT_EQ(grid.columnWidth(1), 123);
  EXPECT_EQ(grid.currentIndex().row(), 499);
  EXPECT_EQ(grid.resultModel()->headerData(499, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("▶"));
  EXPECT_GT(grid.rowAt(grid.viewport()->height() / 2), 400);  // scrolled to it
  // Clicking still moves the indicator after attaching again.
  grid.setCurrentIndex(grid.resultModel()->index(497, 0));
  EXPECT_EQ(grid.resultModel()->currentRecord(), 497);
}

TEST(ResultGrid, DetachedGridStaysDetachedOnReturnAndIsAttachedAgainWhenAWriteThrows) {
  ResultGrid grid;
  grid.ShowResult(Store(3));
  {
    const DetachedGrid detached(grid);
    EXPECT_FALSE(grid.IsAttached());
  }
  EXPECT_FALSE(grid.IsAttached());  // the caller attaches after its questions
  grid.Attach();
  EXPECT_THROW(
      {
        const DetachedGrid detached(grid);
        throw std::bad_alloc();
      },
      std::bad_alloc);
  EXPECT_TRUE(grid.IsAttached());
  EXPECT_EQ(grid.horizontalHeader()->count(), 3);
}

// Widths follow records spread over the whole result, not only its first rows, and a number is
// never cut, after the narrowing too.
TEST(ResultGrid, DefaultWidthsComeFromDeclaredSizesOrRecordsSpreadOverTheResult) {
  ResultGrid grid;
  ResultStore store;
  store.SetFields(
      {{"narrow", 2}, {"wide", 40}, {"texts", -1}, {"late", -1}, {"skipped", -1}, {"番号", 3, ValueKind::Integer}});
  const std::string longText(60, 'W');
  const std::string bigNumber = "-12345678901234567890123456789012345678901234567890";
  constexpr int kRecords = 1000;
  for (int r = 0; r < kRecords; ++r) {
    store.AppendValue("x");
    store.AppendValue("y");
    store.AppendValue(r == 3 ? longText : "z");
    store.AppendValue(r == kRecords - 1 ? longText : "z");  // the last record is measured
    store.AppendValue(r == 501 ? longText : "z");           // between two measured records
    store.AppendValue(r == kRecords - 1 ? bigNumber : std::to_string(r));
  }
  grid.ShowResult(std::move(store));
  grid.ApplyDefaultWidths();
  const QFontMetrics metrics(grid.font());
  const auto shown = [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
  EXPECT_GT(grid.columnWidth(1), grid.columnWidth(0));
  EXPECT_GE(grid.columnWidth(1), 40 * metrics.horizontalAdvance('0'));
  EXPECT_GE(grid.columnWidth(0), QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance("narrow"));
  EXPECT_GE(grid.columnWidth(2), shown(longText));
  EXPECT_GE(grid.columnWidth(3), shown(longText));
  EXPECT_LT(grid.columnWidth(4), shown(longText));
  // Declared three wide, its numbers longer; past the 200-pixel cap of the narrowing.
  ASSERT_GT(shown(bigNumber), 200);
  grid.NarrowColumns();
  EXPECT_GE(grid.columnWidth(5), shown(bigNumber));
  EXPECT_LE(grid.columnWidth(3), 200);  // a text column keeps the narrowing
}

TEST(ResultGrid, ReadOnlyWithRowsSelectableAndTheInputMethodClosed) {
  ResultGrid grid;
  grid.ShowResult(Store(4));
  grid.show();
  grid.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  grid.setFocus();
  EXPECT_EQ(QApplication::focusWidget(), &grid);
  EXPECT_FALSE(grid.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_FALSE(grid.inputMethodQuery(Qt::ImEnabled).toBool());
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(grid.resultModel()->flags(grid.resultModel()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(grid.tabKeyNavigation());
  EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);

  // Tab moves between cells.
  grid.setCurrentIndex(grid.resultModel()->index(0, 0));
  QTest::keyClick(&grid, Qt::Key_Tab);
  EXPECT_EQ(grid.currentIndex().column(), 1);
  EXPECT_EQ(QApplication::focusWidget(), &grid);
  // Several rows at once.
  grid.selectionModel()->clearSelection();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.resultModel()->index(0, 0)).center());
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier,
                    grid.visualRect(grid.resultModel()->index(2, 0)).center());
  EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 2);
}

}  // namespace
}  // namespace vintrel
