// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/proposed_name.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

// std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. The
// weekday and day of the year stay 0, as nothing here normalises the value.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ProposedFileName, TitleThenTimeThenExtension) {
  struct Case {
    const char* title;
    std::tm time;
    std::string_view extension;
    const char* expected;
  };
  // Each time field is zero-padded: 5 March, 07:08:09 gives 0305070809 after the year. An empty
  // title leaves the digits to start the name.
  const Case cases[] = {
      {"月次売上", At(2024, 3, 5, 7, 8, 9), kCsvExtension, "月次売上20240305070809.CSV"},
      {"", At(1999, 12, 31, 23, 59, 59), kXlsExtension, "19991231235959.XLS"},
      {"在庫 (倉庫A)", At(2025, 1, 1, 0, 0, 0), kCsvExtension, "在庫 (倉庫A)20250101000000.CSV"},
      // A '/' would make a folder part on Linux.
      {"売上/返品/月次", At(2024, 10, 20, 13, 45, 30), kXlsExtension, "売上_返品_月次20241020134530.XLS"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProposedFileName(c.title, c.time, c.extension), c.expected) << c.title;
}

}  // namespace
}  // namespace vintrel
