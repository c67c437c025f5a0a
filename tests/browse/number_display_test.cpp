// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the grid shows them: grouped by threes, a double as its shortest text.
#include "browse/number_display.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

using K = ValueKind;

TEST(NumberDisplay, EachKindShowsItsNumberGroupedOrAsGiven) {
  struct Case {
    K kind;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {K::Integer, "0", "0"},
      {K::Integer, "999", "999"},
      {K::Integer, "1000", "1,000"},
      {K::Integer, "1250000", "1,250,000"},
      {K::Integer, "-1250000", "-1,250,000"},
      {K::Integer, "-123456", "-123,456"},
      {K::Integer, "18446744073709551615", "18,446,744,073,709,551,615"},
      {K::Decimal, "1250000.50", "1,250,000.50"},  // the scale's zeros stay
      {K::Decimal, "-0.5", "-0.5"},
      {K::Decimal, "1234.000001", "1,234.000001"},
      {K::Decimal, "NaN", "NaN"},
      {K::Decimal, "Infinity", "Infinity"},
      {K::Float, "1250000.0", "1,250,000"},
      {K::Float, "1250000.5", "1,250,000.5"},
      {K::Float, "0.1", "0.1"},
      {K::Float, "0.333333333333333", "0.333333333333333"},
      {K::Float, "-1234.5", "-1,234.5"},
      {K::Float, "1.0e+300", "1e+300"},  // an exponent: not grouped
      {K::Float, "1e300", "1e+300"},
      {K::Float, "0.0000001", "1e-07"},
      {K::Float, "1.5e-7", "1.5e-07"},
      {K::Float, "123456789012345680", "123,456,789,012,345,680"},
      {K::Float, "-1.7976931348623157e308", "-1.7976931348623157e+308"},
      {K::Float, "-0.0", "-0"},
      {K::Float, "NaN", "NaN"},
      {K::Float, "Infinity", "Infinity"},
      {K::Float, "-Inf", "-Inf"},
      // SQLite keeps what it is given in any column: a text stays as it is.
      {K::Integer, "abc", "abc"},
      {K::Integer, "", ""},
      {K::Integer, "12-34", "12-34"},
      {K::Decimal, "1.", "1."},
      {K::Decimal, ".5", ".5"},
      {K::Float, " 1", " 1"},
      {K::Float, "1,5", "1,5"},
      // Other kinds as given, however they look.
      {K::Text, "1250000", "1250000"},
      {K::Boolean, "1000", "1000"},
      {K::Date, "2024-01-02", "2024-01-02"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownNumber(c.text, c.kind), c.shown) << c.text;
}

TEST(NumberDisplay, AYearColumnIsNotGrouped) {
  EXPECT_FALSE(GroupsDigits({"y", -1, K::Integer, "year"}));
  EXPECT_FALSE(GroupsDigits({"y", -1, K::Decimal, "YEAR(4)"}));  // as SQLite keeps a declaration
  EXPECT_TRUE(GroupsDigits({"n", -1, K::Integer, "int"}));
  EXPECT_TRUE(GroupsDigits({"n", -1, K::Integer, "years"}));
  EXPECT_TRUE(GroupsDigits({"n", -1, K::Integer, ""}));
}

}  // namespace
}  // namespace vintrel
