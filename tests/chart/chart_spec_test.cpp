// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_spec.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Checks how the one-line text of a chart, a kind with an optional +sum, an X column and its Y
// columns, becomes a ChartSpec. Accepted texts are compared with the expected spec, then written
// by ChartSpecText and read again by ParseChartSpecUtf8, so the writer and the reader must agree.
// Refused texts must give a status, a problem and a message that fit together. A new row in either
// table runs through the full set of checks of its test.
TEST(ParseChartSpec, ReadsKindSumAndColumns) {
  struct Case {
    std::string value;  // UTF-8 here, CP932 in the catalogue
    ChartSpec expected;
  };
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
    ChartSpec spec;
    // Starts as Malformed so that None afterwards proves the parser sets it on success too.
    ChartSpecProblem problem = ChartSpecProblem::Malformed;
    ASSERT_TRUE(ParseChartSpec(Sj(c.value), spec, &problem));
    EXPECT_EQ(problem, ChartSpecProblem::None);
    EXPECT_EQ(spec, c.expected);
    ChartSpec again;
    ASSERT_TRUE(ParseChartSpecUtf8(ChartSpecText(spec), again));
    EXPECT_EQ(again, spec);
  }
}

TEST(ParseChartSpec, RefusesWithTheReason) {
  struct Case {
    std::string cp932;
    ChartSpecProblem problem;
    std::string message;  // a part of it
  };
  // The last case bypasses Sj because it must be broken CP932: 0x81 opens a two-byte character,
  // and ":" cannot be its second byte.
  const Case cases[] = {
      {Sj(""), ChartSpecProblem::Malformed, "「種類:X の列:Y の列[,Y の列…]」の形"},
      {Sj("bar:部署"), ChartSpecProblem::Malformed, "「種類:X の列:Y の列[,Y の列…]」の形"},
      {Sj("Bar:部署:月給"), ChartSpecProblem::UnknownKind, "グラフの種類「Bar」は bar・hbar・line・area・pie・scatter"},
      {Sj("bar+avg:部署:月給"), ChartSpecProblem::UnknownKind, "「bar+avg」"},
      {Sj("+sum:部署:月給"), ChartSpecProblem::UnknownKind, "「+sum」"},
      {Sj("bar: :月給"), ChartSpecProblem::Malformed, "X の列名がありません"},
      {Sj("bar:部署:"), ChartSpecProblem::Malformed, "Y の列名に空のもの"},
      {Sj("bar:部署:月給,"), ChartSpecProblem::Malformed, "Y の列名に空のもの"},
      {Sj("pie:部署:月給,賞与"), ChartSpecProblem::Malformed, "円グラフ（pie）の Y の列は一つだけ"},
      {"bar:\x81:y", ChartSpecProblem::Malformed, "CP932（Shift_JIS）として読めないバイト"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Filled beforehand so that the check of x below can show that a refusal leaves the caller's
    // spec alone.
    ChartSpec spec{ChartKind::Line, true, "kept", {"kept"}};
    ChartSpecProblem problem = ChartSpecProblem::None;
    const Status s = ParseChartSpec(c.cp932, spec, &problem);
    EXPECT_EQ(s.kind(), StatusKind::Refused);
    EXPECT_EQ(problem, c.problem);
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_EQ(spec.x, "kept");
  }
}

}  // namespace
}  // namespace vintrel
