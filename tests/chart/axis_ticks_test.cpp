// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/axis_ticks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace vintrel {
namespace {

// Texts measured as 7 pixels a byte, as a small Latin font about draws digits.
double SevenPerByte(std::string_view text) { return 7.0 * static_cast<double>(text.size()); }

// Keeps only the labels, so that a case can compare a whole axis with one list.
std::vector<std::string> Texts(const AxisTicks& ticks) {
  std::vector<std::string> texts;
  for (const AxisTick& tick : ticks.ticks) texts.push_back(tick.text);
  return texts;
}

// Ticks cover the range and keep their texts apart.
void ExpectReadable(const AxisTicks& ticks, double low, double high, double length) {
  // Two ticks are the least that show a scale. The ASSERT leaves only this helper, not the test
  // that called it.
  ASSERT_GE(ticks.ticks.size(), 2u);
  EXPECT_LE(ticks.low, low);
  EXPECT_GE(ticks.high, high);
  const double scale = length / (ticks.high - ticks.low);
  for (std::size_t i = 1; i < ticks.ticks.size(); ++i) {
    const double apart = (ticks.ticks[i].value - ticks.ticks[i - 1].value) * scale;
    // Labels are taken as centred on their ticks, so half of each lies in the space between.
    // "10,000" and "20,000" are 42 pixels wide each and need 42 plus the gap.
    EXPECT_GE(apart, (SevenPerByte(ticks.ticks[i].text) + SevenPerByte(ticks.ticks[i - 1].text)) / 2 + kAxisTextGap)
        << ticks.ticks[i].text;
  }
}

TEST(ValueTicks, UnitsSeparatorsAndDecimalsFollowTheAxis) {
  struct Case {
    double low, high, length;
    const char* unit;
    std::vector<std::string> texts;
  };
  // The unit shortens the labels only: under 万 (10,000) the label "50" stands at the value
  // 500,000, and 1.2e13 in 億 (100,000,000) is 120,000, rounded up to an axis end of 150,000.
  // Labels share their number of decimals, hence "0.0". The last case has just 60 pixels and still
  // gets two ticks.
  const std::vector<Case> cases{
      {0,
       95000,
       600,
       "",
       {"0", "10,000", "20,000", "30,000", "40,000", "50,000", "60,000", "70,000", "80,000", "90,000", "100,000"}},
      {0, 95000, 250, "", {"0", "50,000", "100,000"}},
      {0, 2400000, 300, "万", {"0", "50", "100", "150", "200", "250"}},
      {-350000, 120000, 300, "万", {"-40", "-30", "-20", "-10", "0", "10", "20"}},
      {0, 3.2e9, 200, "億", {"0", "10", "20", "30", "40"}},
      {0, 1.2e13, 300, "億", {"0", "50,000", "100,000", "150,000"}},
      {0, 0.75, 300, "", {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}},
      {0, 150000, 60, "万", {"0", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.high);
    const AxisTicks ticks = ValueTicks(c.low, c.high, c.length, SevenPerByte);
    EXPECT_EQ(ticks.unit, c.unit);
    EXPECT_EQ(Texts(ticks), c.texts);
    // A value axis ends exactly on its outer ticks; the time axis below need not.
    EXPECT_EQ(ticks.ticks.front().value, ticks.low);
    EXPECT_EQ(ticks.ticks.back().value, ticks.high);
    ExpectReadable(ticks, c.low, c.high, c.length);
  }
}

TEST(ValueTicks, OneValueOrNoneStillGivesAnAxis) {
  // A range of no width would make the scale divide by zero, so the axis must be widened. NaN
  // stands for having no value; it compares false with everything, so only the width is checked
  // for it.
  for (const double value : {0.0, 5.0, -2e6, std::nan("")}) {
    SCOPED_TRACE(value);
    const AxisTicks ticks = ValueTicks(value, value, 300, SevenPerByte);
    ASSERT_GE(ticks.ticks.size(), 2u);
    EXPECT_LT(ticks.low, ticks.high);
    if (std::isfinite(value)) {
      EXPECT_LE(ticks.low, value);
      EXPECT_GE(ticks.high, value);
    }
  }
}

// Milliseconds since 1970-01-01 00:00, with no time zone applied. Ms(1970, 1, 2, 1, 30) is one day
// of 86,400,000 plus 90 minutes of 60,000, which is 91,800,000.
double Ms(int year, int month, int day, int hour = 0, int minute = 0) {
  const std::chrono::sys_days date =
      std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day));
  return static_cast<double>(date.time_since_epoch().count()) * 86400000.0 + (hour * 60 + minute) * 60000.0;
}

std::vector<double> Months(int count) {
  std::vector<double> months;
  // Counts from April 2024: i = 8 gives 11 / 12 = 0 and 11 % 12 + 1 = 12, December 2024; i = 9
  // gives 12 / 12 = 1 and 12 % 12 + 1 = 1, January 2025.
  for (int i = 0; i < count; ++i) months.push_back(Ms(2024 + (3 + i) / 12, (3 + i) % 12 + 1, 1));
  return months;
}

TEST(TimeTicks, TheSpanChoosesTheTextsAndTheWidthTheirNumber) {
  const std::vector<double> year = Months(12);  // 2024/04 … 2025/03
  ASSERT_TRUE(AllMonthStarts(year));
  // A month start needs both the first day and midnight: the 15th fails, and so does the first at
  // 10:00.
  EXPECT_FALSE(AllMonthStarts({Ms(2024, 4, 1), Ms(2024, 4, 15)}));
  EXPECT_FALSE(AllMonthStarts({Ms(2024, 4, 1, 10)}));
  struct Case {
    const char* what;
    double low, high;
    bool monthStarts;
    double length;
    std::vector<std::string> texts;
  };
  // Ticks fall on round calendar steps, not on the first value: the narrow axis starts at 2024/05
  // although the data start in April, because two-month steps run from January. Half-year steps
  // likewise land on January and July. A single instant is widened to one minute.
  const std::vector<Case> cases{
      {"12 months, wide",
       year.front(),
       year.back(),
       true,
       740,
       {"2024/04", "2024/05", "2024/06", "2024/07", "2024/08", "2024/09", "2024/10", "2024/11", "2024/12", "2025/01",
        "2025/02", "2025/03"}},
      {"12 months, narrow",
       year.front(),
       year.back(),
       true,
       400,
       {"2024/05", "2024/07", "2024/09", "2024/11", "2025/01", "2025/03"}},
      {"three years of days",
       Ms(2021, 5, 3),
       Ms(2024, 2, 20),
       false,
       500,
       {"2021/07", "2022/01", "2022/07", "2023/01", "2023/07", "2024/01"}},
      {"days within a year",
       Ms(2024, 4, 15),
       Ms(2024, 4, 24),
       false,
       500,
       {"4/15", "4/16", "4/17", "4/18", "4/19", "4/20", "4/21", "4/22", "4/23", "4/24"}},
      {"across new year", Ms(2023, 11, 20), Ms(2024, 2, 10), false, 300, {"12/1", "1/1", "2/1"}},
      {"within a day",
       Ms(2024, 4, 15, 9, 10),
       Ms(2024, 4, 15, 17, 40),
       false,
       500,
       {"10:00", "11:00", "12:00", "13:00", "14:00", "15:00", "16:00", "17:00"}},
      {"one instant", Ms(2024, 4, 15, 10, 30), Ms(2024, 4, 15, 10, 30), false, 300, {"10:30", "10:31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AxisTicks ticks = TimeTicks(c.low, c.high, c.monthStarts, c.length, SevenPerByte);
    EXPECT_EQ(Texts(ticks), c.texts);
    ExpectReadable(ticks, c.low, c.high, c.length);
  }
}

}  // namespace
}  // namespace vintrel
