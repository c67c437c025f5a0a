// SPDX-License-Identifier: GPL-3.0-or-later
// Filtering and finding: full-width and half-width forms alike, ASCII case folded, NULL never.
#include "browse/search_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <numeric>

namespace vintrel {
namespace {

ResultStore Store(const std::vector<std::vector<const char*>>& rows) {
  ResultStore store;
  std::vector<FieldInfo> fields;
  for (std::size_t c = 0; c < rows.front().size(); ++c) fields.push_back({"f" + std::to_string(c)});
  store.SetFields(std::move(fields));
  for (const auto& row : rows)
    for (const char* value : row) value ? store.AppendValue(value) : store.AppendNull();
  return store;
}

TEST(SearchText, FullWidthHalfWidthAndCaseMatchAlike) {
  struct Case {
    const char* value;
    const char* typed;
    bool holds;
  };
  const Case cases[] = {
      {"ＡＢＣ商事", "abc", true},  {"abc商事", "ＡＢＣ", true},  {"Yamada@Example.COM", "example.com", true},
      {"ｶﾞｰﾃﾞﾝ", "ガーデン", true}, {"ガーデン", "ｶﾞｰﾃﾞﾝ", true}, {"カ\u3099ーデン", "ガー", true},
      {"電話１２３", "123", true},  {"電話123", "１２３", true},  {"株式会社　山田", "会社 山", true},
      {"①番", "1番", true},         {"㈱山田", "(株)", true},     {"山田", "田中", false},
      {"ＡＢＣ", "abd", false},     {"Straße", "STRASSE", false}, {"İ", "i", false},
  };
  SearchFolder folder;
  for (const Case& c : cases)
    EXPECT_EQ(folder.Holds(c.value, FoldForSearch(c.typed)), c.holds) << c.value << " / " << c.typed;
}

// The fast path leaves alone only what NFKC leaves alone: every code point of the kana and
// ideograph blocks folds as Qt's NFKC does.
TEST(SearchText, FoldingAgreesWithNfkcOverTheJapaneseBlocks) {
  for (const auto& [first, last] : {std::pair{0x3000u, 0x30FFu}, std::pair{0x3400u, 0x4DBFu},
                                    std::pair{0x4E00u, 0x9FFFu}, std::pair{0xFF00u, 0xFFEFu}}) {
    for (char32_t c = first; c <= last; ++c) {
      const QString one = QString::fromUcs4(&c, 1);
      const QByteArray utf8 = one.toUtf8();
      const QByteArray nfkc = one.normalized(QString::NormalizationForm_KC).toLower().toUtf8();
      const std::string folded =
          FoldForSearch(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
      // toLower also folds non-ASCII letters; in these blocks only the full-width Latin ones,
      // which NFKC has already made ASCII.
      ASSERT_EQ(folded, nfkc.toStdString()) << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(SearchText, RecordsHoldingKeepTheirOrderAndNullHoldsNothing) {
  const ResultStore store = Store({{"山田", nullptr}, {"佐藤", "ﾔﾏﾀﾞ"}, {nullptr, "NULL"}, {"ヤマダ商店", "x"}});
  const std::vector<std::uint32_t> candidates = {3, 2, 1, 0};
  std::atomic<bool> stop{false};
  EXPECT_EQ(RecordsHolding(store, candidates, FoldForSearch("ヤマダ"), stop), (std::vector<std::uint32_t>{3, 1}));
  EXPECT_EQ(RecordsHolding(store, candidates, FoldForSearch("null"), stop), (std::vector<std::uint32_t>{2}));
  stop = true;
  EXPECT_EQ(RecordsHolding(store, candidates, FoldForSearch("山田"), stop), std::nullopt);
}

TEST(SearchText, FindCellGoesRoundInReadingOrderBothWays) {
  ResultStore store = Store({{"a", "山田"}, {"山田", nullptr}, {"b", "c"}, {"x", "ﾔﾏﾀﾞ 山田"}});
  const std::string folded = FoldForSearch("山田");
  EXPECT_EQ(FindCell(store, folded, {0, 0}, true), (CellPosition{0, 1}));
  EXPECT_EQ(FindCell(store, folded, {0, 1}, true), (CellPosition{1, 0}));
  EXPECT_EQ(FindCell(store, folded, {1, 0}, true), (CellPosition{3, 1}));
  EXPECT_EQ(FindCell(store, folded, {3, 1}, true), (CellPosition{0, 1}));
  EXPECT_EQ(FindCell(store, folded, {0, 1}, false), (CellPosition{3, 1}));
  EXPECT_EQ(FindCell(store, folded, {3, 1}, false), (CellPosition{1, 0}));
  EXPECT_EQ(FindCell(store, FoldForSearch("zzz"), {0, 0}, true), std::nullopt);
  // Among the records shown, in the order shown.
  store.ShowRecords({3, 2});
  EXPECT_EQ(FindCell(store, folded, {1, 1}, true), (CellPosition{0, 1}));
  EXPECT_EQ(FindCell(store, FoldForSearch("a"), {0, 0}, true), std::nullopt);
}

// With grouped numbers a number also holds what its shown text holds: "1,250" finds 1250000,
// and a double's shortest text finds it; a year is shown as it is. The fields are moved, so that
// the order the database gave them and the order shown differ.
TEST(SearchText, GroupedNumbersAreFoundByTheirShownText) {
  ResultStore store;
  store.SetFields({{"amount", -1, ValueKind::Integer, "int"},
                   {"year", -1, ValueKind::Integer, "year"},
                   {"ratio", -1, ValueKind::Float, "double"},
                   {"note", -1, ValueKind::Text, "text"}});
  for (const char* value :
       {"1250000", "2024", "1250000.0", "a", "7", "1999", "1.0e+300", "1,250", "2024", "2024", "0.5", "b"})
    store.AppendValue(value);
  store.MoveField(1, 3);  // amount, ratio, note, year
  const std::vector<std::uint32_t> all = {0, 1, 2};
  const std::atomic<bool> stop{false};
  const auto holding = [&](const char* typed, bool grouped) {
    return *RecordsHolding(store, all, FoldForSearch(typed), stop, grouped);
  };
  using Records = std::vector<std::uint32_t>;
  EXPECT_EQ(holding("1,250", true), (Records{0, 1}));
  EXPECT_EQ(holding("1,250", false), (Records{1}));
  EXPECT_EQ(holding("１，２５０", true), (Records{0, 1}));  // typed in full width
  EXPECT_EQ(holding("2,024", true), (Records{2}));
  EXPECT_EQ(holding("2,024", false), Records{});
  EXPECT_EQ(holding("1e+300", true), (Records{1}));
  EXPECT_EQ(holding("1e+300", false), Records{});
  EXPECT_EQ(holding("1250000", true), (Records{0}));  // the database's text still matches
  const std::string comma = FoldForSearch("1,250");
  EXPECT_EQ(FindCell(store, comma, {0, 0}, true, true), (CellPosition{0, 1}));
  EXPECT_EQ(FindCell(store, comma, {0, 1}, true, true), (CellPosition{1, 2}));
  EXPECT_EQ(FindCell(store, comma, {0, 0}, true, false), (CellPosition{1, 2}));
  EXPECT_EQ(FindCell(store, FoldForSearch("2,024"), {0, 0}, true, true), (CellPosition{2, 0}));
}

}  // namespace
}  // namespace vintrel
