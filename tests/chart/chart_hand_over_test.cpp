// SPDX-License-Identifier: GPL-3.0-or-later
// The text handed to the drawing program: every kind of chart data comes back as written, and a
// damaged or hostile text is refused with a message that says where, without a large allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>

#include "chart/chart_hand_over.h"
#include "chart/chart_image_size.h"

namespace vintrel {
namespace {

// Sample charts (bars, a time line, an empty scatter) are written with ChartHandOverText, read
// back through Read and compared by ExpectSame. Many refusal cases take the text of a sample and
// alter one spot, so that a message can be tied to its cause. Further tests cover size limits,
// delivery in pieces to a receiver that can stop it, and the reading of image sizes and file name
// endings.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal, NaN being equal to NaN.
bool SameNumbers(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

void ExpectSame(const ChartHandOver& a, const ChartHandOver& b) {
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.data.kind, b.data.kind);
  EXPECT_EQ(a.data.summed, b.data.summed);
  EXPECT_EQ(a.data.xName, b.data.xName);
  EXPECT_EQ(a.data.xKind, b.data.xKind);
  EXPECT_EQ(a.data.axis, b.data.axis);
  EXPECT_EQ(a.data.labels, b.data.labels);
  EXPECT_TRUE(SameNumbers(a.data.x, b.data.x));
  EXPECT_EQ(a.data.others, b.data.others);
  EXPECT_EQ(a.data.skippedRecords, b.data.skippedRecords);
  // Stops here when the counts differ, since the loop would otherwise index past the end of the
  // shorter list.
  ASSERT_EQ(a.data.series.size(), b.data.series.size());
  for (std::size_t i = 0; i < a.data.series.size(); ++i) {
    EXPECT_EQ(a.data.series[i].name, b.data.series[i].name);
    EXPECT_TRUE(SameNumbers(a.data.series[i].y, b.data.series[i].y));
  }
}

Status Read(const std::string& text, ChartHandOver& handOver) {
  std::istringstream in(text);
  return ReadChartHandOver(in, handOver);
}

ChartHandOver Bars() {
  ChartHandOver h;
  // Backslash, LF and CR would break a format of one item a line unless escaped, so the title
  // holds all three. The empty label below has to survive as well.
  h.title = "部署別\\月給\n（速報）\r";
  h.data.kind = ChartKind::Bar;
  h.data.summed = true;
  h.data.xName = "部署";
  h.data.labels = {"営業", "", "経理\\総務", "その他"};
  h.data.x = {0, 1, 2, 3};
  // Edited searches the written text for pieces of this chart, such as "123456.5" and "label 経理",
  // so changing values here breaks the refusal cases below.
  h.data.series = {{"月給", {123456.5, kNaN, 0.1, -1e300}}, {"賞与", {1, 2, 3, 4}}};
  h.data.others = true;
  h.data.skippedRecords = 7;
  return h;
}

ChartHandOver TimeLine() {
  ChartHandOver h;
  h.data.kind = ChartKind::Line;
  h.data.xName = "日付";
  h.data.xKind = ValueKind::Date;
  h.data.axis = ChartAxis::Time;
  // Equal neighbours are allowed: ascending does not mean strictly so. The last two values are
  // adjacent doubles, which come back distinct only if enough digits are written.
  h.data.x = {-86400000.0, 0, 0, 1.7e12, 1.7000000000000002e12};
  // The same demand on digits: 1 + 2^-52 is the double next above 1, and 5e-324 is the smallest
  // positive one.
  h.data.series = {{"売上", {std::nextafter(1.0, 2.0), 5e-324, kNaN, 3, 4}}};
  return h;
}

ChartHandOver EmptyScatter() {
  ChartHandOver h;
  h.data.kind = ChartKind::Scatter;
  h.data.xKind = ValueKind::Float;
  h.data.axis = ChartAxis::Number;
  // A chart may have no points, but it needs a series: "series 0" is refused further down.
  h.data.series = {{"y", {}}};
  return h;
}

TEST(ChartHandOver, ComesBackAsWritten) {
  for (const ChartHandOver& h : {Bars(), TimeLine(), EmptyScatter()}) {
    ASSERT_TRUE(CheckChartHandOverSize(h.data));
    const std::string text = ChartHandOverText(h);
    ChartHandOver back;
    const Status read = Read(text, back);
    ASSERT_TRUE(read) << read.message() << "\n" << text;
    ExpectSame(h, back);
  }
}

TEST(ChartHandOver, LongTextsAreCutAtACharactersStart) {
  ChartHandOver h = TimeLine();
  // The limit counts bytes. 「月」 takes three and only one is left, so it goes entirely. The writer
  // does the cutting; a text over the limit is refused on reading.
  h.title = std::string(kMaxHandOverText - 1, 'a') + "月給";  // "月" straddles the limit
  ChartHandOver back;
  ASSERT_TRUE(Read(ChartHandOverText(h), back));
  EXPECT_EQ(back.title, std::string(kMaxHandOverText - 1, 'a'));
}

// The limits are met on the sizes alone: the series' values are not looked at.
TEST(ChartHandOver, DataBeyondTheLimitsIsRefused) {
  ChartHandOver values;
  // X counts like a series, so three series make four values a point. With a limit of 10 this
  // would be 10 / 4 + 1 = 3 points and 12 values, just past it.
  values.data.x.resize(kMaxHandOverValues / 4 + 1);
  values.data.series.resize(3);
  ChartHandOver series;
  series.data.series.resize(kMaxHandOverSeries + 1);
  for (const auto& [h, message] :
       {std::pair{&values, "グラフの値が多すぎます"}, std::pair{&series, "Y の列が多すぎます"}}) {
    const Status checked = CheckChartHandOverSize(h->data);
    EXPECT_EQ(checked.kind(), StatusKind::Refused);
    EXPECT_NE(checked.message().find(message), std::string::npos) << checked.message();
  }
}

TEST(ChartHandOver, IsWrittenInPiecesUntilTheReceiverStops) {
  ChartHandOver h = TimeLine();
  h.data.x.resize(100000);
  std::iota(h.data.x.begin(), h.data.x.end(), 0.0);
  // The series must have as many values as X, so it is refilled to the new length.
  h.data.series[0].y.assign(h.data.x.size(), 1.5);
  std::vector<std::size_t> pieces;
  WriteChartHandOver(h, [&](std::string_view piece) {
    pieces.push_back(piece.size());
    return true;
  });
  // The X values alone come to nearly half a million digits, so pieces below 70,000 bytes must
  // number more than five. Their sum equals the whole text's size, so nothing is lost or sent
  // twice.
  EXPECT_GT(pieces.size(), 5u);
  EXPECT_LT(*std::max_element(pieces.begin(), pieces.end()), std::size_t{70000});
  EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::size_t{0}), ChartHandOverText(h).size());
  int calls = 0;
  // The receiver's result decides whether writing goes on: the first call returns true, the second
  // false, and no third may follow.
  WriteChartHandOver(h, [&](std::string_view) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);
}

// Writes Bars() and changes it: `from` (the first occurrence) becomes `to`.
std::string Edited(std::string_view from, std::string_view to) {
  std::string text = ChartHandOverText(Bars());
  const std::size_t at = text.find(from);
  // An EXPECT, because ASSERT cannot be used in a function that returns a value. If the piece is
  // missing, replace throws std::out_of_range and the test ends there.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(ChartHandOver, DamagedOrHostileTextsAreRefusedSayingWhere) {
  const std::string whole = ChartHandOverText(Bars());
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "途中で終わっています（1 行目）"},
      {"PNG\n", "グラフのデータではないか、版が違います（1 行目）"},
      {"vintrel-chart-data 2\n", "版が違います"},
      {whole.substr(0, whole.size() - 4), "途中で終わっています"},
      {whole.substr(0, whole.size() / 2), "途中で終わっています"},
      {whole + "more\n", "終わりの行の後にデータがあります"},
      {Edited("kind bar", "kind donut"), "グラフの種類「donut」を知りません（3 行目）"},
      {Edited("sum 1", "sum 2"), "「sum」が上限 1 を超えています"},
      {Edited("x-kind text", "x-kind blob"), "「x-kind」の値「blob」を知りません"},
      {Edited("axis category", "axis number"), "この種類のグラフの X は分類でなければなりません"},
      {Edited("kind bar", "kind scatter"), "散布図の X は数か日付・時刻でなければなりません"},
      {Edited("points 4", "points 18446744073709551615"), "「points」が上限 20000000 を超えています"},
      {Edited("points 4", "points 99999999999999999999999"), "「points」の値が数ではありません"},
      {Edited("points 4\nseries 2", "points 20000000\nseries 3"), "値が多すぎます"},
      {Edited("points 4", "points 5000000"), "「label」の行がありません（16 行目）"},
      {Edited("points 4", "points -1"), "「points」の値が数ではありません"},
      {Edited("series 2", "series 0"), "Y の列がありません"},
      {Edited("series 2", "series 257"), "「series」が上限 256 を超えています"},
      {Edited("kind bar", "kind pie"), "円グラフの Y の列は一つだけです"},
      {Edited("skipped 7", "skipped"), "「skipped」の行がありません"},
      {Edited("label 営業", "lable 営業"), "「label」の行がありません（12 行目）"},
      {Edited("label 経理", "label \\t経理"), "「\\」の使い方が正しくありません"},
      {Edited("\\\\総務", "\\"), "「\\」の使い方が正しくありません"},
      {Edited("123456.5", "3e999"), "数として読めない値があります"},
      {Edited("123456.5", "inf"), "数として読めない値があります"},
      {Edited("123456.5", "0x10"), "数として読めない値があります"},
      {Edited("123456.5", "1 2"), "数として読めない値があります"},
      {Edited("title ", "title " + std::string(3 * kMaxHandOverText, 'a')), "行が長すぎます（2 行目）"},
      {Edited("title ", "title " + std::string(kMaxHandOverText + 1, 'a')), "文字列が長すぎます"},
      {Edited("title ", std::string("title \0", 7)), "NUL 文字が含まれています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ChartHandOver back;
    const Status read = Read(c.text, back);
    EXPECT_EQ(read.kind(), StatusKind::Refused);
    EXPECT_TRUE(read.message().starts_with("グラフのデータを読めません: ")) << read.message();
    EXPECT_NE(read.message().find(c.message), std::string::npos) << read.message();
  }
}

TEST(ChartHandOver, XOnANumberAxisMustBeFiniteAndAscending) {
  const std::string text = ChartHandOverText(TimeLine());
  // The line ends are part of the searched text, so a whole line is replaced and not digits within
  // another number. Putting 1 first makes the following 0 a step down. NaN is refused in X, though
  // a Y value may be NaN.
  for (const auto& [from, to, message] : {std::tuple{"\n-86400000\n", "\nnan\n", "X の値がありません"},
                                          std::tuple{"\n-86400000\n", "\n1\n", "小さい順に並んでいません"}}) {
    std::string edited = text;
    edited.replace(edited.find(from), std::string_view(from).size(), to);
    ChartHandOver back;
    const Status read = Read(edited, back);
    EXPECT_NE(read.message().find(message), std::string::npos) << read.message();
  }
}

TEST(ChartImageSize, ReadsWidthByHeightWithinItsLimits) {
  // Both limits are inclusive: 16 and 8192 pass, 15 and 8193 do not. The text must be plain digits
  // around one "x" of either case, so signs, blanks, full-width digits and a third number are
  // refused.
  const struct {
    std::string_view text;
    std::optional<ChartImageSize> size;
  } cases[] = {
      {"640x480", ChartImageSize{640, 480}},
      {"16X8192", ChartImageSize{16, 8192}},
      {"15x100", std::nullopt},
      {"100x8193", std::nullopt},
      {"640", std::nullopt},
      {"x480", std::nullopt},
      {"640x", std::nullopt},
      {"-640x480", std::nullopt},
      {"640x480x2", std::nullopt},
      {" 640x480", std::nullopt},
      {"99999999999x2", std::nullopt},
      {"６４０x480", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseChartImageSize(c.text), c.size) << c.text;
  // Only the last ending counts, in either case: "a.png.txt" has none that fits, and "png" without
  // a dot has no ending at all.
  EXPECT_EQ(ChartImageFormatFor("月次.PNG"), ChartImageFormat::Png);
  EXPECT_EQ(ChartImageFormatFor("a/b.Svg"), ChartImageFormat::Svg);
  EXPECT_EQ(ChartImageFormatFor("b.svgz"), std::nullopt);
  EXPECT_EQ(ChartImageFormatFor("a.png.txt"), std::nullopt);
  EXPECT_EQ(ChartImageFormatFor("png"), std::nullopt);
}

}  // namespace
}  // namespace vintrel
