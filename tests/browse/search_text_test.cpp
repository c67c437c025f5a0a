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

}  // namespace
}  // namespace vintrel
