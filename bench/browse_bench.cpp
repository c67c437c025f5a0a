// SPDX-License-Identifier: GPL-3.0-or-later
// Browsing a held result: sorting 1,000,000 and 10,000,000 records of 8 fields by each kind of
// field, and filtering 1,000,000 x 8 as the user types. Prints its figures beside the aims:
// a sort of 1,000,000 within 1 s, of 10,000,000 within 15 s; a filter of 1,000,000 x 8 within
// 0.5 s. No folded copy of the texts is kept: the memory figure is the store's alone.
#include <atomic>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "browse/search_text.h"
#include "browse/sort_order.h"

namespace {

using vintrel::FieldInfo;
using vintrel::ResultStore;
using vintrel::ValueKind;
using vintrel::bench::BestOf;

// Records like an office report's: numbers, codes, Japanese names, decimals, dates, notes. The
// values come in a scrambled order, so that sorting has work to do.
ResultStore Report(std::size_t records) {
  ResultStore store;
  store.SetFields({{"番号", -1, ValueKind::Integer},
                   {"コード", -1, ValueKind::Text},
                   {"氏名", -1, ValueKind::Text},
                   {"金額", -1, ValueKind::Decimal},
                   {"数量", -1, ValueKind::Integer},
                   {"日付", -1, ValueKind::Date},
                   {"備考", -1, ValueKind::Text},
                   {"有効", -1, ValueKind::Boolean}});
  const char* const names[] = {"山田", "佐藤", "鈴木", "ﾀﾅｶ", "ＹＡＭＡＤＡ", "高橋", "伊藤", "渡辺"};
  char day[16];
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t x = (r * 2654435761u) % records;
    store.AppendValue(std::to_string(x));
    store.AppendValue("C" + std::to_string(1000000 + x % 900000));
    store.AppendValue(std::string(names[x % 8]) + std::to_string(x % 1000));
    store.AppendValue(std::to_string(x % 100000) + "." + std::to_string(10 + x % 90));
    store.AppendValue(std::to_string(x % 1000));
    std::snprintf(day, sizeof day, "%04zu-%02zu-%02zu", 2000 + x % 25, 1 + x % 12, 1 + x % 28);
    store.AppendValue(day);
    x % 7 ? store.AppendValue("備考 " + std::to_string(x % 5000)) : store.AppendNull();
    store.AppendValue(x % 2 ? "t" : "f");
  }
  return store;
}

void Sorts(std::size_t records, double aimMs, const std::vector<std::size_t>& fields) {
  const ResultStore store = Report(records);
  for (const std::size_t col : fields) {
    const double ms = BestOf(records > 1000000 ? 1 : 3, [&] {
      std::vector<std::uint32_t> order(store.FetchedCount());
      std::iota(order.begin(), order.end(), 0u);
      vintrel::SortRecords(store, col, vintrel::SortDirection::Ascending, order);
    });
    std::printf("sort %zu records by %s: %.0f ms (aim < %.0f ms)\n", records, store.Field(col).name.c_str(), ms, aimMs);
  }
  std::printf("  the store of %zu records x 8 fields: %.0f MB; the sort's order 4 bytes a record (%.0f MB)\n", records,
              static_cast<double>(store.ByteSize()) / 1e6, static_cast<double>(records) * 4 / 1e6);
}

void Filters() {
  const ResultStore store = Report(1000000);
  std::vector<std::uint32_t> all(store.FetchedCount());
  std::iota(all.begin(), all.end(), 0u);
  const std::atomic<bool> never{false};
  std::size_t kept = 0;
  for (const char* typed : {"山", "山田1", "ﾔﾏﾀﾞ", "yamada", "c1234", "備考 49", "zzz"}) {
    const std::string folded = vintrel::FoldForSearch(typed);
    const double ms = BestOf(3, [&] { kept = vintrel::RecordsHolding(store, all, folded, never)->size(); });
    std::printf("filter 1,000,000 records x 8 fields for \"%s\" (%zu kept): %.0f ms (aim < 500 ms)\n", typed, kept, ms);
  }
}

}  // namespace

int main() {
  Sorts(1000000, 1000, {0, 1, 2, 3, 5, 7});
  Filters();
  Sorts(10000000, 15000, {0, 2});
  return 0;
}
