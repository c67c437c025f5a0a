// SPDX-License-Identifier: GPL-3.0-or-later
// Saving keeps the lines the reader does not use: the author's notes stay where they stood, a
// block without a category stays whole, and nothing the writer writes itself is doubled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/reader.h"
#include "catalogue/writer.h"
#include "tests/catalogue/catalogue_dump.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;
using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines (UTF-8 here) in CP932, each ending with CR LF.
std::string File(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += Sj(line) + "\r\n";
  return out;
}

const std::string kBegin = "[mainbegin]" + std::string(121, '=');
const std::string kEnd = "[mainend]" + std::string(123, '=');
const std::string kBodyBegin = "[querybegin]--▼クエリー本文ここから--";
const std::string kBodyEnd = "[queryend]--▲クエリー本文ここまで--";

// A block as the writer writes it, with `notes` just before its "[querybegin]".
Lines Saved(const std::string& category, const std::string& title, const Lines& notes = {}) {
  return Lines{kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]" + category, "[title]" + title,
               "[use]"} +
         notes + Lines{kBodyBegin, "SELECT 1", kBodyEnd, kEnd, ""};
}

TEST(SavingKeepsNotes, EachNoteOnceInItsPlace) {
  struct Case {
    const char* what;
    std::string file;
    std::string saved;
  };
  const Lines a = Saved("営業", "一覧");
  const Case cases[] = {
      {"before the first block, blank lines dropped", File(Lines{"■ 営業部用", "", "  "} + a),
       File(Lines{"■ 営業部用"} + a)},
      {"between blocks: a note goes with the block after it when categories are gathered",
       File(Saved("A", "a1") + Lines{"B の説明"} + Saved("B", "b") + Lines{"a2 の説明", "改訂 2024-04"} +
            Saved("A", "a2")),
       File(Saved("A", "a1") + Lines{"a2 の説明", "改訂 2024-04"} + Saved("A", "a2") + Lines{"B の説明"} +
            Saved("B", "b"))},
      {"after the last block", File(a + Lines{"以上", "", "担当: 山田"}), File(a + Lines{"以上", "担当: 山田"})},
      {"inside a block: before its [querybegin], in file order",
       File(Lines{"[mainbegin]", "作成: 総務", "[connect]Provider=SQLite;Data Source=a.db", "[category]営業",
                  "[title]一覧", "[use]", "[querybegin]", "SELECT 1", "[queryend]", "確認済み", "[mainend]"}),
       File(Saved("営業", "一覧", {"作成: 総務", "確認済み"}))},
      {"after a body cut short by [mainend]: the rest of the body is a note, the writer's own lines are not",
       File(Lines{kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧", "[use]",
                  kBodyBegin, "SELECT 1", "[mainend]", "WHERE x = 1", kBodyEnd, kEnd, ""} +
            Saved("営業", "二")),
       File(Lines{kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧", "[use]",
                  kBodyBegin, "SELECT 1", "[mainend]", kBodyEnd, kEnd, "", "WHERE x = 1"} +
            Saved("営業", "二"))},
      {"a block without a category is kept whole where it stood",
       File(Lines{"メモ", "[mainbegin]", "[title]分類なし", "", "[querybegin]", "SELECT 2", "", "[queryend]",
                  "[mainend]"} +
            a),
       File(Lines{"メモ", "[mainbegin]", "[title]分類なし", "", "[querybegin]", "SELECT 2", "", "[queryend]",
                  "[mainend]"} +
            a)},
      {"a block without a category at the end of the file, with no [mainend]",
       File(a + Lines{"[mainbegin]", "[title]書きかけ"}), File(a + Lines{"[mainbegin]", "[title]書きかけ"})},
      {"two blocks read as one: the writer's own [mainbegin] line is not doubled",
       File(Lines{kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧", "[use]",
                  kBodyBegin, "SELECT 1", kBodyEnd, "[mainbegin]旧版", ""} +
            a),
       File(Lines{kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧", "[use]",
                  "[mainbegin]旧版", kBodyBegin, "SELECT 1", "SELECT 1", kBodyEnd, kEnd, ""})},
      {"a file of notes alone", File({"メモだけ", "二行目"}), File({"メモだけ", "二行目"})},
      {"what follows a 0x1A byte", File(a) + "\x1A" + File(Lines{"旧版"} + a),
       File(a) + "\x1A" + File(Lines{"旧版"} + a)},
      {"a file written by the saver stays as it is", File(a + Saved("経理", "月次")), File(a + Saved("経理", "月次"))},
  };
  for (const Case& c : cases) {
    QPCatalogue first;
    ParseCatalogue(c.file, first);
    const std::string saved = FormatCatalogue(first);
    EXPECT_EQ(test::Visible(saved), test::Visible(c.saved)) << c.what;
    // Read back: the same queries and notes, and saving again changes nothing.
    QPCatalogue second;
    ParseCatalogue(saved, second);
    EXPECT_EQ(test::Dump(second), test::Dump(first)) << c.what;
    EXPECT_TRUE(second == first) << c.what;
    EXPECT_EQ(FormatCatalogue(second), saved) << c.what;
  }
}

// A parameter line that is not the writer's form of its fields (markers missing, out of order,
// or inside a field) is written back as it was read while its current value is unchanged: one
// such line grew at every save, others lost their text. An edited value is written in the
// writer's form, which the next save then keeps.
TEST(SavingKeepsNotes, AParameterLineOutOfFormStaysAsItWas) {
  const std::string lines[] = {
      "[parameter]【n】r[update value]U[initial value]I",
      "[parameter]【a[initial value]b】r[initial value]I[update value]U",
      "[parameter]foo bar",
      "[parameter]【n】remark only",
      "[parameter]【n】r[update value]U",
  };
  for (const std::string& line : lines) {
    const std::string file = File(Lines{kBegin, "[connect]c", "[category]営業", "[title]一覧", "[use]", line,
                                        kBodyBegin, "SELECT 1", kBodyEnd, kEnd, ""});
    QPCatalogue catalogue;
    ParseCatalogue(file, catalogue);
    EXPECT_EQ(FormatCatalogue(catalogue), file) << line;
    // Edited, then saved twice: the second save changes nothing more.
    catalogue.Query(1, 0).Params[0].UpdateValue = "edited";
    const std::string once = FormatCatalogue(catalogue);
    EXPECT_NE(once.find("edited"), std::string::npos) << line;
    QPCatalogue again;
    ParseCatalogue(once, again);
    EXPECT_NE(again.Query(1, 0).Params[0].UpdateValue.find("edited"), std::string::npos) << line;
    EXPECT_EQ(FormatCatalogue(again), once) << line;
  }
}

TEST(SavingKeepsNotes, EditedValuesAndNotesTogether) {
  const std::string file =
      File(Lines{"部署別の一覧です"} + Lines{kBegin, "[connect]c", "[category]社員", "[title]一覧", "[use]",
                                             "[parameter]【部署】[initial value]10[update value]10", "古い条件: 20",
                                             kBodyBegin, "SELECT 【部署】", kBodyEnd, kEnd, ""});
  QPCatalogue catalogue;
  ParseCatalogue(file, catalogue);
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue.Query(1, 0).NotesBefore, Lines{Sj("部署別の一覧です")});
  EXPECT_EQ(catalogue.Query(1, 0).Notes, Lines{Sj("古い条件: 20")});
  catalogue.Query(1, 0).Params[0].UpdateValue = "30";
  std::string expected = file;
  expected.replace(expected.find("[update value]10"), 16, "[update value]30");
  EXPECT_EQ(FormatCatalogue(catalogue), expected);
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// Type lines go back after the block's parameter lines and before its notes, in the order read,
// and an edited value beside them changes nothing else.
TEST(SavingKeepsTypeLines, AfterTheParametersBeforeTheNotes) {
  const Lines params = {"[parameter]【開始日】[initial value]2024/01/01[update value]2024/01/01",
                        "[parameter]【部署】[initial value]10[update value]10"};
  const Lines types = {"[paramtype]【部署】list:10|20||30", "[paramtype]【開始日】date:yyyy/MM/dd",
                       "[paramtype]【開始日】unknown"};
  const Lines head = {kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧", "[use]"};
  const Lines tail = {kBodyBegin, "SELECT 1", kBodyEnd, kEnd, ""};
  const std::string saved = File(head + params + types + Lines{"メモ"} + tail);
  // Written in place, the file comes back byte for byte; written elsewhere in the block, the
  // lines move to their place.
  for (const std::string& file : {saved, File(head + Lines{types[0], "メモ"} + params +
                                              Lines{types[1], kBodyBegin, "SELECT 1", kBodyEnd, types[2], kEnd, ""})}) {
    QPCatalogue catalogue;
    ParseCatalogue(file, catalogue);
    ASSERT_EQ(catalogue.Query(1, 0).TypeLines.size(), 3u);
    EXPECT_EQ(FormatCatalogue(catalogue), saved);
    QPCatalogue again;
    ParseCatalogue(FormatCatalogue(catalogue), again);
    EXPECT_EQ(again, catalogue);
  }
  QPCatalogue catalogue;
  ParseCatalogue(saved, catalogue);
  catalogue.Query(1, 0).Params[1].UpdateValue = "20";
  EXPECT_EQ(FormatCatalogue(catalogue),
            File(head + Lines{params[0], "[parameter]【部署】[initial value]10[update value]20"} + types +
                 Lines{"メモ"} + tail));
}

}  // namespace
}  // namespace vintrel

namespace vintrel {
namespace {

// The chart line goes back after the block's type lines, else its parameter lines, else its
// "[use]" line; read anywhere in the block outside the body it moves there, and a line the chart
// cannot use (a bad kind, a second chart line) is kept byte for byte all the same.
TEST(SavingKeepsChartLines, AfterTheTypesElseTheParametersElseTheUse) {
  const Lines head = {kBegin, "[connect]Provider=SQLite;Data Source=a.db", "[category]営業", "[title]一覧",
                      "[use]月別"};
  const Lines param = {"[parameter]【部署】[initial value]10[update value]10"};
  const Lines type = {"[paramtype]【部署】list:10|20"};
  const Lines body = {kBodyBegin, "SELECT 部署, 月給 FROM 社員", kBodyEnd};
  const Lines tail = Lines{"メモ"} + body + Lines{kEnd, ""};
  const std::string chart = "[chart]bar+sum:部署:月給,賞与";
  struct Case {
    const char* what;
    Lines saved;  // as the writer writes it
    Lines read;   // the same lines elsewhere in the block
  };
  const Case cases[] = {
      {"after the types", head + param + type + Lines{chart} + tail, head + Lines{chart} + param + type + tail},
      {"after the parameters", head + param + Lines{chart} + tail,
       Lines{kBegin, chart} + Lines(head.begin() + 1, head.end()) + param + tail},
      {"after the use", head + Lines{chart} + tail, head + Lines{"メモ"} + body + Lines{chart, kEnd, ""}},
      {"a bad kind, then a second line", head + Lines{"[chart]bars:部署", "[chart]pie:部署:月給"} + tail,
       head + Lines{"[chart]bars:部署", "メモ"} + body + Lines{"[chart]pie:部署:月給", kEnd, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Lines& lines : {c.saved, c.read}) {
      QPCatalogue catalogue;
      ParseCatalogue(File(lines), catalogue);
      ASSERT_EQ(catalogue.size(), 2u);
      EXPECT_EQ(FormatCatalogue(catalogue), File(c.saved));
      EXPECT_EQ(catalogue.Query(1, 0).Notes, Lines{Sj("メモ")});
    }
  }
  // Inside the body the tag is SQL text.
  QPCatalogue catalogue;
  ParseCatalogue(File(head + Lines{kBodyBegin, chart, kBodyEnd, kEnd}), catalogue);
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_TRUE(catalogue.Query(1, 0).ChartLines.empty());
  EXPECT_EQ(catalogue.Query(1, 0).SqlText, Sj(chart) + "\r");
}

}  // namespace
}  // namespace vintrel
