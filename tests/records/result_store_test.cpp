// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/result_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace vintrel {
namespace {

ResultStore Make(std::size_t rows, std::size_t fields) {
  ResultStore s;
  std::vector<FieldInfo> f;
  for (std::size_t c = 0; c < fields; ++c) f.push_back({"f" + std::to_string(c), static_cast<int>(c)});
  s.SetFields(f);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < fields; ++c) {
      if (c == 1 && r % 3 == 0)
        s.AppendNull();
      else
        s.AppendValue("r" + std::to_string(r) + "c" + std::to_string(c));
    }
  return s;
}

TEST(ResultStore, KeepsValuesAndNullsApartFromEmptyTexts) {
  ResultStore s;
  s.SetFields({{"a", -1}, {"b", 10}});
  s.AppendValue("");
  s.AppendNull();
  s.AppendValue(std::string(300, 'x'));  // a length that needs two varint bytes
  s.AppendValue("日本");
  ASSERT_EQ(s.RecordCount(), 2u);
  EXPECT_EQ(s.Value(0, 0), "");
  EXPECT_FALSE(s.IsNull(0, 0));
  EXPECT_EQ(s.Value(0, 1), "");
  EXPECT_TRUE(s.IsNull(0, 1));
  EXPECT_EQ(s.Value(1, 0), std::string(300, 'x'));
  EXPECT_EQ(s.Value(1, 1), "日本");
  EXPECT_EQ(s.Field(1).declaredSize, 10);
}

TEST(ResultStore, RowsSpanningManyChunksStayWhole) {
  ResultStore s = Make(200000, 3);
  ASSERT_EQ(s.RecordCount(), 200000u);
  for (std::size_t r : {0u, 1u, 65535u, 199999u}) {
    EXPECT_EQ(s.Value(r, 0), "r" + std::to_string(r) + "c0");
    EXPECT_EQ(s.IsNull(r, 1), r % 3 == 0);
    EXPECT_EQ(s.Value(r, 2), "r" + std::to_string(r) + "c2");
  }
  ResultStore big;
  big.SetFields({{"blob", -1}});
  big.AppendValue(std::string(3 << 20, 'b'));  // larger than a chunk
  big.AppendValue("after");
  EXPECT_EQ(big.Value(0, 0).size(), 3u << 20);
  EXPECT_EQ(big.Value(1, 0), "after");
}

// Collects what a store hands on: every record once, in order, in batches; read where they
// are, or taken away first.
struct Collected : RecordSink {
  explicit Collected(bool taking) : take(taking) {}
  void Records(ResultStore& store) override {
    const ResultStore taken = take ? store.TakeRecords() : ResultStore();
    const ResultStore& batch = take ? taken : store;
    EXPECT_EQ(store.RecordCount(), take ? 0u : batch.RecordCount());
    batches.push_back(batch.RecordCount());
    for (std::size_t r = 0; r < batch.RecordCount(); ++r) values.emplace_back(batch.Value(r, 0));
  }
  bool take;
  std::vector<std::size_t> batches;
  std::vector<std::string> values;
};

TEST(ResultStore, HandsRecordsOnInBatchesAndHoldsOnlyTheLast) {
  for (const auto& [bytes, take] : {std::pair{std::size_t{10}, false}, std::pair{std::size_t{200000}, false},
                                    std::pair{std::size_t{200000}, true}}) {
    SCOPED_TRACE(std::to_string(bytes) + (take ? " taken" : ""));
    Collected sink(take);
    std::atomic<std::size_t> counter{0};
    ResultStore s;
    s.ReportRecordsTo(&counter);
    s.HandRecordsTo(&sink);
    s.SetFields({{"a", -1}, {"b", -1}});
    const std::size_t records = 5000;
    std::size_t peak = 0;
    for (std::size_t r = 0; r < records; ++r) {
      s.AppendValue(std::to_string(r));
      s.AppendValue(std::string(bytes, 'x'));
      peak = std::max(peak, s.ByteSize());
    }
    EXPECT_EQ(counter.load(), records);
    // The last batch stays for the caller.
    sink.Records(s);
    ASSERT_EQ(sink.values.size(), records);
    for (std::size_t r = 0; r < records; ++r) ASSERT_EQ(sink.values[r], std::to_string(r));
    EXPECT_GE(sink.batches.size(), 3u);
    // Large records come in batches of a few megabytes, but the first holds enough to measure.
    EXPECT_GE(sink.batches.front(), kFirstBatchRecords);
    EXPECT_LT(peak, bytes * 100 + (24u << 20));
  }
}

// A large value is held once, not in a chunk twice its size, whether it is copied in or made
// in its place; the cells around it keep their values.
TEST(ResultStore, ALargeValueTakesItsOwnSizeOnce) {
  const std::size_t large = 64u << 20;
  ResultStore s;
  s.SetFields({{"a", -1}, {"b", -1}, {"c", -1}});
  s.AppendValue("before");
  s.AppendValue(std::string(large, 'x'));
  s.AppendValue("after");
  s.AppendValue("next");
  s.AppendValueFilled(large, ValueKind::Text, [&](char* where) { std::fill_n(where, large, 'y'); });
  s.AppendNull();
  ASSERT_EQ(s.RecordCount(), 2u);
  EXPECT_EQ(s.Value(0, 0), "before");
  EXPECT_EQ(s.Value(0, 1), std::string(large, 'x'));
  EXPECT_EQ(s.Value(0, 2), "after");
  EXPECT_EQ(s.Value(1, 0), "next");
  EXPECT_EQ(s.Value(1, 1), std::string(large, 'y'));
  EXPECT_TRUE(s.IsNull(1, 2));
  EXPECT_LT(s.ByteSize(), 2 * large + (8u << 20));
}

TEST(ResultStore, MovingAFieldMovesItInEveryRow) {
  ResultStore s = Make(5, 4);
  s.MoveField(3, 0);  // f3 f0 f1 f2
  s.MoveField(1, 2);  // f3 f1 f0 f2
  EXPECT_EQ(s.Field(0).name, "f3");
  EXPECT_EQ(s.Field(1).name, "f1");
  EXPECT_EQ(s.Field(2).name, "f0");
  std::vector<std::string_view> row;
  s.Row(4, row);
  EXPECT_EQ(row, (std::vector<std::string_view>{"r4c3", "r4c1", "r4c0", "r4c2"}));
  EXPECT_EQ(s.Value(3, 1), "");
  EXPECT_TRUE(s.IsNull(3, 1));
}

TEST(ResultStore, KindsComeFromTheFieldOrForDynamicFieldsFromTheCell) {
  ResultStore s;
  s.SetFields({{"typed", -1, ValueKind::Decimal, "numeric"}, {"expr", -1, ValueKind::Dynamic, ""}});
  const std::string longText(200, 'x');    // a length whose varint needs two bytes with the tag
  s.AppendValue("1.50", ValueKind::Text);  // a typed field keeps its own kind
  s.AppendValue("42", ValueKind::Integer);
  s.AppendNull();
  s.AppendValue("2.5", ValueKind::Float);
  s.AppendValue("7");
  s.AppendValue(longText, ValueKind::Binary);
  s.AppendValue("8");
  s.AppendValue("", ValueKind::Text);
  EXPECT_EQ(s.Kind(0, 0), ValueKind::Decimal);
  EXPECT_EQ(s.Kind(0, 1), ValueKind::Integer);
  EXPECT_TRUE(s.IsNull(1, 0));
  EXPECT_EQ(s.Kind(1, 1), ValueKind::Float);
  EXPECT_EQ(s.Kind(2, 1), ValueKind::Binary);
  EXPECT_EQ(s.Value(2, 1), longText);
  EXPECT_EQ(s.Kind(3, 1), ValueKind::Text);
  EXPECT_EQ(s.Value(3, 1), "");
  EXPECT_FALSE(s.IsNull(3, 1));
  s.MoveField(1, 0);
  EXPECT_EQ(s.Kind(0, 0), ValueKind::Integer);
  EXPECT_EQ(s.Kind(0, 1), ValueKind::Decimal);
  EXPECT_EQ(s.Value(0, 1), "1.50");
}

}  // namespace
}  // namespace vintrel
