// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing a result in the window: sorting by a click on a title, filtering as the user types
// (on a worker thread for a large result), finding with F3, and the line above the grid.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <numeric>

#include "app/result_grid.h"
#include "app/result_pane.h"
#include "browse/search_text.h"

namespace vintrel {
namespace {

// Field "n" (Integer) and "name" (Text) from the given values; nullptr is NULL.
ResultStore Store(const std::vector<std::pair<const char*, const char*>>& rows) {
  ResultStore store;
  store.SetFields({{"n", -1, ValueKind::Integer}, {"name", -1, ValueKind::Text}});
  for (const auto& [n, name] : rows) {
    n ? store.AppendValue(n) : store.AppendNull();
    name ? store.AppendValue(name) : store.AppendNull();
  }
  return store;
}

QStringList Column(const ResultModel& model, int col) {
  QStringList values;
  for (int r = 0; r < model.rowCount(); ++r) values << model.data(model.index(r, col), Qt::DisplayRole).toString();
  return values;
}

void ClickTitle(ResultGrid& grid, int col) {
  QHeaderView* header = grid.horizontalHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
}

TEST(ResultBrowse, AClickOnATitleSortsUpThenDownThenAsFetchedAndTheCurrentRecordFollows) {
  ResultGrid grid;
  grid.resize(400, 300);
  grid.show();
  grid.ShowResult(Store({{"10", "b"}, {"9", "a"}, {nullptr, "c"}, {"100", "a"}, {"-5", nullptr}}));
  const ResultModel& model = *grid.resultModel();
  grid.setCurrentIndex(model.index(3, 1));  // the record of 100
  QHeaderView* header = grid.horizontalHeader();

  ClickTitle(grid, 0);
  EXPECT_EQ(Column(model, 0), (QStringList{"(NULL)", "-5", "9", "10", "100"}));
  EXPECT_EQ(header->sortIndicatorSection(), 0);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_EQ(model.currentRecord(), 4);
  EXPECT_EQ(grid.currentIndex().row(), 4);
  ClickTitle(grid, 0);
  EXPECT_EQ(Column(model, 0), (QStringList{"100", "10", "9", "-5", "(NULL)"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  ClickTitle(grid, 0);
  EXPECT_EQ(Column(model, 0), (QStringList{"10", "9", "(NULL)", "100", "-5"}));
  EXPECT_NE(header->sortIndicatorSection(), 0);
  EXPECT_TRUE(model.result().ShowsAllRecords());
  // Texts by code point; ties keep the order fetched.
  ClickTitle(grid, 1);
  EXPECT_EQ(Column(model, 0), (QStringList{"-5", "9", "100", "10", "(NULL)"}));
  // A column moved keeps its sort; a new result comes unsorted.
  header->moveSection(1, 0);
  EXPECT_EQ(model.sortColumn(), 0);
  grid.ShowResult(Store({{"2", "x"}, {"1", "y"}}));
  EXPECT_EQ(model.sortColumn(), -1);
  EXPECT_NE(header->sortIndicatorSection(), 0);
  EXPECT_EQ(Column(model, 0), (QStringList{"2", "1"}));
}

// Records whose texts hold `typed`, in the order `order` gives them, found one by one.
std::vector<std::uint32_t> Expected(const ResultStore& store, const std::vector<std::uint32_t>& order,
                                    const char* typed) {
  const std::string folded = FoldForSearch(typed);
  SearchFolder folder;
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t r : order)
    for (std::size_t c = 0; c < store.FieldCount(); ++c) {
      const ResultStore::FetchedValue v = store.Fetched(r, c);
      if (!v.null && folder.Holds(v.text, folded)) {
        kept.push_back(r);
        break;
      }
    }
  return kept;
}

std::vector<std::uint32_t> Shown(const ResultStore& store) {
  std::vector<std::uint32_t> shown;
  for (std::size_t r = 0; r < store.RecordCount(); ++r)
    shown.push_back(static_cast<std::uint32_t>(store.FetchNumber(r)));
  return shown;
}

TEST(ResultBrowse, ALargeResultIsFilteredBesideTheWindowNarrowedWidenedAndSortedAlike) {
  ResultModel model;
  const char* const names[] = {"ヤマダ商店", "ﾔﾏｻﾞｷ", "山田", "YAMADA Co.", "佐藤"};
  ResultStore store;
  store.SetFields({{"n", -1, ValueKind::Integer}, {"name", -1, ValueKind::Text}, {"note", -1, ValueKind::Text}});
  constexpr int kRecords = 120'000;  // past what is filtered at once
  for (int r = 0; r < kRecords; ++r) {
    store.AppendValue(std::to_string((r * 7919) % 1000));
    store.AppendValue(names[r % 5]);
    r % 3 ? store.AppendValue("メモ" + std::to_string(r)) : store.AppendNull();
  }
  model.SetResult(std::move(store));
  const ResultStore& result = model.result();
  std::vector<std::uint32_t> all(kRecords);
  std::iota(all.begin(), all.end(), 0u);
  QSignalSpy shown(&model, &ResultModel::recordsShownChanged);

  const auto filter = [&](const char* typed) {
    shown.clear();
    model.SetFilter(QString::fromUtf8(typed));
    ASSERT_TRUE(shown.count() > 0 || shown.wait(10000)) << typed;
  };
  filter("ﾔﾏ");
  EXPECT_TRUE(model.IsFiltered());
  EXPECT_EQ(Shown(result), Expected(result, all, "ヤマ"));
  filter("ヤマダ");  // narrower
  EXPECT_EQ(Shown(result), Expected(result, all, "ﾔﾏﾀﾞ"));
  filter("yamada");  // another
  EXPECT_EQ(Shown(result), Expected(result, all, "YAMADA"));

  // Sorted while filtered: the same records in the sort's order; widening keeps the order.
  model.CycleSort(0);
  std::vector<std::uint32_t> sorted = all;
  SortRecords(result, 0, SortDirection::Ascending, sorted);
  EXPECT_EQ(Shown(result), Expected(result, sorted, "yamada"));
  filter("12");
  EXPECT_EQ(Shown(result), Expected(result, sorted, "12"));
  EXPECT_EQ(model.AllRecordCount(), static_cast<std::size_t>(kRecords));

  // A filter overtaken by the next keystroke never shows.
  model.SetFilter(QStringLiteral("メモ1"));
  filter("メモ2");
  EXPECT_EQ(Shown(result), Expected(result, sorted, "メモ2"));
  EXPECT_FALSE(shown.wait(300));

  filter("");
  EXPECT_FALSE(model.IsFiltered());
  EXPECT_EQ(Shown(result), sorted);

  // A save first settles a filter still being computed: its records are shown at once, and
  // nothing changes them afterwards.
  model.SetFilter(QStringLiteral("佐藤"));
  shown.clear();
  model.SettleFilter();
  EXPECT_EQ(shown.count(), 1);
  EXPECT_EQ(Shown(result), Expected(result, sorted, "佐藤"));
  EXPECT_FALSE(shown.wait(300));
}

TEST(ResultBrowse, ThePaneNamesTheQueryCountsTheRecordsAndItsBoxFiltersAndFinds) {
  ResultPane pane;
  pane.resize(500, 300);
  pane.show();
  EXPECT_FALSE(pane.resultLine()->isVisible());
  pane.SetResultTitle(QStringLiteral("全社員一覧"));
  pane.grid()->ShowResult(Store({{"1", "山田"}, {"2", "佐藤"}, {"3", "ﾔﾏﾀﾞ"}, {"4", "山田花子"}}));
  EXPECT_TRUE(pane.resultLine()->isVisible());
  EXPECT_EQ(pane.resultLine()->text(), QStringLiteral("全社員一覧 — 4 件"));

  pane.OpenFilter();
  EXPECT_TRUE(pane.filterBox()->isVisible());
  pane.filterBox()->insert(QStringLiteral("山"));
  pane.filterBox()->insert(QStringLiteral("田"));
  EXPECT_EQ(pane.resultLine()->text(), QStringLiteral("全社員一覧 — 2 件 / 4 件"));
  const ResultModel& model = *pane.grid()->resultModel();
  EXPECT_EQ(Column(model, 0), (QStringList{"1", "4"}));

  // F3 goes round the cells holding the text; Shift+F3 goes back.
  pane.grid()->setCurrentIndex(model.index(0, 0));
  pane.FindNext(true);
  EXPECT_EQ(pane.grid()->currentIndex(), model.index(0, 1));
  pane.FindNext(true);
  EXPECT_EQ(pane.grid()->currentIndex(), model.index(1, 1));
  pane.FindNext(false);
  EXPECT_EQ(pane.grid()->currentIndex(), model.index(0, 1));

  QTest::keyClick(pane.filterBox(), Qt::Key_Escape);
  EXPECT_FALSE(pane.filterBox()->isVisible());
  EXPECT_TRUE(pane.filterBox()->text().isEmpty());
  EXPECT_EQ(pane.resultLine()->text(), QStringLiteral("全社員一覧 — 4 件"));
  EXPECT_EQ(model.rowCount(), 4);

  // A new result closes the box and shows every record.
  pane.OpenFilter();
  pane.filterBox()->insert(QStringLiteral("佐藤"));
  pane.grid()->ShowResult(Store({{"7", "x"}}));
  EXPECT_FALSE(pane.filterBox()->isVisible());
  EXPECT_EQ(pane.resultLine()->text(), QStringLiteral("全社員一覧 — 1 件"));
}

}  // namespace
}  // namespace vintrel
