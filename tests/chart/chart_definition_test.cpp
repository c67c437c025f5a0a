// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_definition.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Checks the reading of one-line chart definitions, a kind with an optional "+sum", an X column
// and Y columns. Accepted values are parsed from CP932, written out as UTF-8 text and parsed
// again, which must give an equal definition. Refused ones must yield a problem kind and a fitting
// message, and leave the caller's X column name untouched.
TEST(ParseChartDefinition, ReadsKindSumAndColumns) {
  struct Case {
    std::string value;  // UTF-8 here, CP932 in the catalogue
    ChartDefinition expected;
  };
  // Blanks around the parts are dropped, so " line : 日付 : 売上 , 原価 " yields bare names. Only the
  // first two colons separate, which is why "a:b" survives as one Y name.
  const Case cases[] = {
      {"bar:部署:月給", {ChartKind::Bar, false, "部署", {"月給"}}},
      {"bar+sum:部署:月給,賞与", {ChartKind::Bar, true, "部署", {"月給", "賞与"}}},
      {"hbar:部署:月給", {ChartKind::HBar, false, "部署", {"月給"}}},
      {" line : 日付 : 売上 , 原価 ", {ChartKind::Line, false, "日付", {"売上", "原価"}}},
      {"area+sum:month:total", {ChartKind::Area, true, "month", {"total"}}},
      {"pie+sum:地域:件数", {ChartKind::Pie, true, "地域", {"件数"}}},
      {"scatter:x:y", {ChartKind::Scatter, false, "x", {"y"}}},
      // A Y name may hold ":", the X name its full-width blank.
      {"line:受付　日:a:b", {ChartKind::Line, false, "受付　日", {"a:b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ChartDefinition definition;
    // Starts as a problem, so that the None below must have been set by the parser.
    ChartDefinitionProblem problem = ChartDefinitionProblem::Malformed;
    ASSERT_TRUE(ParseChartDefinition(Sj(c.value), definition, &problem));
    EXPECT_EQ(problem, ChartDefinitionProblem::None);
    EXPECT_EQ(definition, c.expected);
    ChartDefinition again;
    ASSERT_TRUE(ParseChartDefinitionUtf8(ChartDefinitionText(definition), again));
    EXPECT_EQ(again, definition);
  }
}

TEST(ParseChartDefinition, RefusesWithTheReason) {
  struct Case {
    std::string cp932;
    ChartDefinitionProblem problem;
    std::string message;  // a part of it
  };
  // Kinds are matched in lower case, so "Bar" is unknown, and a wrong suffix makes the whole word
  // unknown. A comma at the end leaves an empty second Y name. In the last value 0x81 opens a
  // two-byte character that ":" cannot complete.
  const Case cases[] = {
      {Sj(""), ChartDefinitionProblem::Malformed, "「種類:X の列:Y の列[,Y の列…]」の形"},
      {Sj("bar:部署"), ChartDefinitionProblem::Malformed, "「種類:X の列:Y の列[,Y の列…]」の形"},
      {Sj("Bar:部署:月給"), ChartDefinitionProblem::UnknownKind,
       "グラフの種類「Bar」は bar・hbar・line・area・pie・scatter"},
      {Sj("bar+avg:部署:月給"), ChartDefinitionProblem::UnknownKind, "「bar+avg」"},
      {Sj("+sum:部署:月給"), ChartDefinitionProblem::UnknownKind, "「+sum」"},
      {Sj("bar: :月給"), ChartDefinitionProblem::Malformed, "X の列名がありません"},
      {Sj("bar:部署:"), ChartDefinitionProblem::Malformed, "Y の列名に空のもの"},
      {Sj("bar:部署:月給,"), ChartDefinitionProblem::Malformed, "Y の列名に空のもの"},
      {Sj("pie:部署:月給,賞与"), ChartDefinitionProblem::Malformed, "円グラフ（pie）の Y の列は一つだけ"},
      {"bar:\x81:y", ChartDefinitionProblem::Malformed, "CP932（Shift_JIS）として読めないバイト"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ChartDefinition definition{ChartKind::Line, true, "kept", {"kept"}};
    ChartDefinitionProblem problem = ChartDefinitionProblem::None;
    const Status s = ParseChartDefinition(c.cp932, definition, &problem);
    EXPECT_EQ(s.kind(), StatusKind::Refused);
    EXPECT_EQ(problem, c.problem);
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_EQ(definition.x, "kept");
  }
}

}  // namespace
}  // namespace vintrel
