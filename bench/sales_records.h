// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result the chart benchmarks plot.
#include <cmath>
#include <cstdio>
#include <string>

#include "records/result_store.h"

namespace vintrel::bench {

// Sales by day over some 2,700 years of days, out of date order, with a department and a noisy
// amount.
inline ResultStore Sales(std::size_t records) {
  ResultStore store;
  store.SetFields({{"日付", -1, ValueKind::Timestamp},
                   {"部署", -1, ValueKind::Text},
                   {"売上", -1, ValueKind::Decimal},
                   {"件数", -1, ValueKind::Integer}});
  const char* const depts[] = {"営業一課", "営業二課", "総務", "開発", "経理", "人事", "製造", "品質保証"};
  char when[48];
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t x = (r * 2654435761u) % records;
    std::snprintf(when, sizeof when, "%04zu-%02zu-%02zu %02zu:%02zu:00", 1000 + x / 365, 1 + x % 12, 1 + x % 28, x % 24,
                  x % 60);
    store.AppendValue(when);
    store.AppendValue(depts[x % 8]);
    store.AppendValue(std::to_string(1000 + static_cast<long>(500 * std::sin(static_cast<double>(x) / 1000))) + "." +
                      std::to_string(10 + x % 90));
    store.AppendValue(std::to_string(x % 1000));
  }
  return store;
}

}  // namespace vintrel::bench
