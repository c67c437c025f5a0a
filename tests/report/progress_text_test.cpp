// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/progress_text.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

// The cases sit on both sides of where a comma appears: 999 has none and 1000 has the first.
// 100000 checks that a full leading group gets no comma before it, and 1234567 that the grouping
// repeats.
TEST(FetchedText, GroupsTheDigitsByThrees) {
  const std::pair<std::size_t, const char*> cases[] = {{0, "0 件取得"},
                                                       {7, "7 件取得"},
                                                       {999, "999 件取得"},
                                                       {1000, "1,000 件取得"},
                                                       {12345, "12,345 件取得"},
                                                       {100000, "100,000 件取得"},
                                                       {1234567, "1,234,567 件取得"}};
  for (const auto& [records, text] : cases) EXPECT_EQ(FetchedText(records), text) << records;
}

}  // namespace
}  // namespace vintrel
