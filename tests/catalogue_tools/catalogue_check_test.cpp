// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/catalogue_check.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;
using Expected = std::vector<std::pair<std::size_t, FindingKind>>;
using K = FindingKind;

// A block's lines (UTF-8 in the source). An empty line is left out, so a case drops a tag by
// blanking it. With everything present the lines are numbered:
// 1 [mainbegin], 2 [connect], 3 [category], 4 [title], 5 [use], 6 [parameter], 7 [querybegin],
// 8 SQL, 9 [queryend], 10 [mainend].
struct Block {
  // The defaults make a block without findings, so whatever a case reports comes from the part it
  // changed. The parameter name and the placeholder in the SQL are both 部署; changing one alone
  // gives an unused parameter, an unknown placeholder or both.
  std::string connect = "[connect]Provider=SQLite;Data Source=sample.db";
  std::string category = "[category]社員";
  std::string title = "[title]部署別一覧";
  std::vector<std::string> params = {"[parameter]【部署】部署コード[initial value]10[update value]10"};
  std::vector<std::string> sql = {"SELECT * FROM employees WHERE dept = 【部署】"};
  std::string queryEnd = "[queryend]--";
  std::string mainEnd = "[mainend]=====";

  // Puts the parts in file order with fixed [mainbegin], [use] and [querybegin] lines. Extra
  // entries in params or sql push the later lines down, and a blanked part pulls them up, so
  // expected line numbers must be counted again after such a change.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out = {"[mainbegin]=====", connect, category, title, "[use]説明"};
    out.insert(out.end(), params.begin(), params.end());
    out.push_back("[querybegin]--");
    out.insert(out.end(), sql.begin(), sql.end());
    out.push_back(queryEnd);
    out.push_back(mainEnd);
    // This removes every empty string, also one inside params or sql. A case that needs a real
    // blank line has to add it outside the block, as File({""}) does.
    std::erase(out, std::string());
    return out;
  }
};

// The first list is taken by value, so the caller's list stays as it was and calls can be nested.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines in CP932, each followed by `eol`.
std::string File(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string out;
  for (const std::string& line : lines) out += Sj(line) + eol;
  return out;
}

// `file` with its only `mark` replaced by `bytes`: for bytes no UTF-8 source text can hold.
std::string Replaced(std::string file, std::string_view mark, std::string_view bytes) {
  // The mark has to occur in the file: otherwise find gives npos and replace throws
  // std::out_of_range.
  return file.replace(file.find(mark), mark.size(), bytes);
}

// Applies a change to a fresh default block and returns it by value, so one case cannot affect
// another and each states only what it alters.
template <typename Change>
Block With(Change change) {
  Block b;
  change(b);
  return b;
}

// Drops the message text and keeps line and kind in the order reported, so the table below also
// fixes the order and number of findings. The wording is checked in tests of its own.
Expected Kinds(const std::vector<Finding>& findings) {
  Expected out;
  for (const Finding& f : findings) out.emplace_back(f.line, f.kind);
  return out;
}

TEST(CheckCatalogue, EachFindingWithItsLine) {
  struct Case {
    const char* what;
    std::string file;
    Expected expected;
  };
  const std::string good = File(Block{}.Lines());
  const Case cases[] = {
      {"a well-formed block", good, {}},
      {"lone CR line ends are read as written", File(Block{}.Lines(), "\r"), {}},
      {"LF line ends: the whole file is one line that opens a block",
       File(Block{}.Lines(), "\n"),
       {{1, K::BareLf}, {1, K::MissingMainEnd}, {1, K::MissingCategory}, {1, K::MissingTitle}, {1, K::MissingConnect}}},
      {"one LF joins the category and title lines",
       File({"[mainbegin]", "[connect]Provider=SQLite;Data Source=a.db"}) + Sj("[category]社員\n[title]一覧\r\n") +
           File({"[querybegin]", "SELECT 1", "[queryend]", "[mainend]"}),
       {{1, K::MissingTitle}, {3, K::BareLf}}},
      {"bytes that are not CP932",
       Replaced(File(With([](Block& b) { b.title = "[title]@@"; }).Lines()), "@@", "\x82 "),
       {{4, K::NotCp932}}},
      {"written in UTF-8",
       "[mainbegin]\r\n[connect]Provider=SQLite;Data Source=a.db\r\n[category]社員\r\n[title]一覧\r\n"
       "[querybegin]\r\nSELECT 1\r\n[queryend]\r\n[mainend]\r\n",
       {{0, K::LooksLikeUtf8}}},
      {"a UTF-8 mark hides the first block",
       "\xEF\xBB\xBF" + good + good,
       {{0, K::LooksLikeUtf8}, {1, K::ByteOrderMark}, {1, K::IgnoredLine}}},
      {"a UTF-16 mark: nothing else is read", std::string("\xFF\xFE[\0m\0", 6), {{1, K::ByteOrderMark}}},
      {"no category", File(With([](Block& b) { b.category.clear(); }).Lines()), {{1, K::MissingCategory}}},
      {"an empty title", File(With([](Block& b) { b.title = "[title]"; }).Lines()), {{1, K::MissingTitle}}},
      {"no connection string", File(With([](Block& b) { b.connect.clear(); }).Lines()), {{1, K::MissingConnect}}},
      {"no mainend at the end of the file",
       File(With([](Block& b) { b.mainEnd.clear(); }).Lines()),
       {{1, K::MissingMainEnd}}},
      {"no mainend before the next block: the two are read as one",
       File(Join(With([](Block& b) { b.mainEnd.clear(); }).Lines(),
                 With([](Block& b) { b.title = "[title]別"; }).Lines())),
       {{1, K::MissingMainEnd}}},
      {"mainend inside the SQL", File(With([](Block& b) { b.queryEnd.clear(); }).Lines()), {{9, K::BodyCutShort}}},
      {"notes between blocks are kept, a tag in the wrong case inside a block is not read",
       File(Join({"メモ: 社員用", "", "二行目"}, With([](Block& b) { b.title = "[Title]一覧"; }).Lines())),
       {{4, K::MissingTitle}, {7, K::IgnoredLine}}},
      {"tag-like lines outside blocks, in one run",
       File(Join({" [mainbegin]", "[category]x", "メモ"}, Block{}.Lines())),
       {{1, K::IgnoredLine}}},
      {"a second block after 0x1A is not read", good + "\x1A" + good, {{11, K::IgnoredLine}}},
      {"0x1A at the very end is fine", good + "\x1A", {}},
      {"the same category and title twice", good + File({""}) + good, {{12, K::DuplicateQuery}}},
      {"a placeholder without its parameter, and a parameter never used",
       File(With([](Block& b) {
              b.sql = {"SELECT *", "FROM t WHERE d = 【部門】 OR e = 【部門】"};
            }).Lines()),
       {{6, K::UnusedParameter}, {9, K::UnknownPlaceholder}}},
      {"a parameter name holding a bracket of its own is still its placeholder",
       File(With([](Block& b) {
              // The name runs from the first 【 to the first 】, giving 部【署. The placeholder in the
              // SQL has to be cut the same way, or this would report both an unused parameter and
              // an unknown placeholder.
              b.params = {"[parameter]【部【署】説明[initial value]1[update value]1"};
              b.sql = {"SELECT * FROM t WHERE d = 【部【署】"};
            }).Lines()),
       {}},
      {"a parameter line without its brackets",
       File(With([](Block& b) { b.params = {"[parameter]部署 部署コード[initial value]10[update value]10"}; }).Lines()),
       {{6, K::BadParameterLine}, {8, K::UnknownPlaceholder}}},
      {"a forbidden word anywhere in the SQL, even in a comment",
       File(With([](Block& b) {
              b.sql = {"SELECT * FROM t -- UPDATE later", "WHERE d = 【部署】"};
            }).Lines()),
       {{8, K::ForbiddenWord}}},
      {"lower-case words are not forbidden",
       File(With([](Block& b) { b.sql = {"SELECT updated_at FROM t WHERE d = 【部署】"}; }).Lines()),
       {}},
      {"a connection string that does not parse",
       File(With([](Block& b) { b.connect = "[connect]Provider=SQLite;Data Source='a.db"; }).Lines()),
       {{2, K::BadConnectionString}}},
      {"a provider this program does not run",
       File(With([](Block& b) { b.connect = "[connect]Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"; }).Lines()),
       {{2, K::UnsupportedProvider}}},
      {"ODBC without a provider is supported",
       File(With([](Block& b) { b.connect = "[connect]Driver={SQLite3};Database=a.db"; }).Lines()),
       {}},
      // The type lines follow the parameter line: lines 7 on.
      {"every kind written well",
       File(With([](Block& b) {
              b.params = {"[parameter]【部署】[initial value][update value]",
                          "[parameter]【日】[initial value][update value]",
                          "[parameter]【数】[initial value][update value]",
                          "[parameter]【課】[initial value][update value]",
                          "[paramtype]【部署】list:10|20",
                          "[paramtype]【日】date:yyyy年M月d日",
                          "[paramtype]【数】number",
                          "[paramtype]【課】query:SELECT code, name FROM sections WHERE dept = 【部署】"};
              // All four names appear here, so no unused parameter adds to the result.
              b.sql = {"SELECT * FROM t WHERE d = 【部署】 AND e = 【日】 AND f = 【数】 AND g = 【課】"};
            }).Lines()),
       {}},
      {"type lines the window cannot use",
       File(With([](Block& b) {
              b.params.insert(b.params.end(), {"[paramtype]部署 number", "[paramtype]【部署】integer",
                                               "[paramtype]【課】number", "[paramtype]【部署】list:|",
                                               "[paramtype]【部署】date:yy/MM/dd", "[paramtype]【部署】date:yyyy/MM",
                                               "[paramtype]【部署】query:DELETE FROM t", "[paramtype]【部署】query: "});
            }).Lines()),
       {{7, K::BadTypeLine},
        {8, K::UnknownParamKind},
        {9, K::TypeWithoutParameter},
        {10, K::EmptyList},
        {11, K::BadDateFormat},
        {12, K::BadDateFormat},
        {13, K::RefusedListQuery},
        {14, K::RefusedListQuery}}},
      // The chart lines follow the parameter line too; whether their columns exist is told after a run.
      {"a chart line written well, with columns the SQL may not return",
       File(With([](Block& b) { b.params.push_back("[chart]bar+sum:部署:月給, 賞与"); }).Lines()),
       {}},
      {"chart lines the window cannot use, and a second good one",
       File(With([](Block& b) {
              b.params.insert(b.params.end(), {"[chart]bars:部署:月給", "[chart]bar+avg:部署:月給", "[chart]bar:部署",
                                               "[chart]line::月給", "[chart]line:日:月給,,賞与",
                                               "[chart]pie:部署:月給,賞与", "[chart]", "[chart]line:日:月給"});
            }).Lines()),
       {{7, K::UnknownChartKind},
        {8, K::UnknownChartKind},
        {9, K::BadChartLine},
        {10, K::BadChartLine},
        {11, K::BadChartLine},
        {12, K::BadChartLine},
        {13, K::BadChartLine},
        {14, K::ExtraChartLine}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(CheckCatalogue(c.file).findings), c.expected) << c.what;
}

TEST(CheckCatalogue, TheSampleCatalogueHasNoFinding) {
  const std::string sample = test::ReadAll(VINTREL_SOURCE_DIR "/samples/VRstartup.txt");
  // Without this, a sample that came back empty would pass, since the loop below would have
  // nothing to report.
  ASSERT_FALSE(sample.empty());
  // ADD_FAILURE does not stop the test, so one run lists every finding in the form a user would
  // read.
  for (const Finding& f : CheckCatalogue(sample).findings) ADD_FAILURE() << FormatFinding("VRstartup.txt", f);
}

TEST(CheckCatalogue, MessagesNameWhatTheReaderDoes) {
  Block first;
  first.mainEnd.clear();
  const std::vector<Finding> joined = CheckCatalogue(File(Join(first.Lines(), Block{}.Lines()))).findings;
  // Both blocks have the same category and title, yet no duplicate is reported, because they were
  // read as a single block.
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_NE(joined[0].text.find("10行目からのブロックと一つに読まれます"), std::string::npos) << joined[0].text;

  const std::vector<Finding> lf = CheckCatalogue(File({"[mainbegin]", "a", "[mainend]"}, "\n")).findings;
  ASSERT_FALSE(lf.empty());
  EXPECT_NE(lf[0].text.find("1行目から 3行目までの行末が LF だけ"), std::string::npos) << lf[0].text;

  // An ignored line is named by its tag alone: the rest may hold a password.
  const std::vector<Finding> ignored =
      CheckCatalogue(File(Join({"[Connect]Provider=SQLite;Password=secret"}, Block{}.Lines()))).findings;
  ASSERT_EQ(ignored.size(), 1u);
  EXPECT_NE(ignored[0].text.find("「[Connect]」"), std::string::npos) << ignored[0].text;
  EXPECT_EQ(ignored[0].text.find("secret"), std::string::npos) << ignored[0].text;

  // The lists' own names, as the window shows them.
  const std::vector<Finding> untitled =
      CheckCatalogue(File(With([](Block& b) { b.title = "[title]"; }).Lines())).findings;
  ASSERT_EQ(untitled.size(), 1u);
  EXPECT_EQ(untitled[0].text, "[title]（クエリータイトル）がないか空です。");
  const std::vector<Finding> twice = CheckCatalogue(File(Join(Block{}.Lines(), Block{}.Lines()))).findings;
  ASSERT_EQ(twice.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(twice[0].text.rfind("カテゴリ名", 0), 0u) << twice[0].text;

  const std::vector<Finding> chart =
      CheckCatalogue(File(With([](Block& b) { b.params.push_back("[chart]棒:部署:月給"); }).Lines())).findings;
  ASSERT_EQ(chart.size(), 1u);
  EXPECT_EQ(FormatFinding("VRstartup.txt", chart[0]),
            "VRstartup.txt 7行目: グラフの種類「棒」は bar・hbar・line・area・pie・scatter のどれでもありません"
            "（X ごとの合計は bar+sum のように書きます）。このグラフは開かれません。");
}

// Every line saving keeps as a note is counted where it stands, and none is a finding; lines that
// look like tags still are.
TEST(CheckCatalogue, NotesAreCountedNotReported) {
  const std::vector<std::string> block = Block{}.Lines();                      // 10 lines
  std::vector<std::string> lines = Join({"■ 営業部用", "  "}, block);          // 1, 2 blank
  lines = Join(lines, {"2024-04 改訂", "[mainbegin]===", "[title]分類なし"});  // 13; 14-15 a block without a category
  lines.push_back("[mainend]===");                                             // 16
  std::vector<std::string> inner = block;
  inner.insert(inner.begin() + 5, "作成: 総務");     // 22
  inner.insert(inner.begin() + 6, "［title］全角");  // 23
  lines = Join(lines, inner);                        // 17-28
  lines.push_back("以上");                           // 29
  const CatalogueCheck check = CheckCatalogue(File(lines));
  EXPECT_EQ(check.noteLines, (std::vector<std::size_t>{1, 13, 22, 29}));
  EXPECT_EQ(
      Kinds(check.findings),
      (Expected{{14, K::MissingCategory}, {14, K::MissingConnect}, {17, K::DuplicateQuery}, {23, K::IgnoredLine}}));
  // The count and the list of lines both come from noteLines, so the expected text has to follow
  // any change to the lines above.
  EXPECT_EQ(NotesSummary("VRstartup.txt", check.noteLines),
            "VRstartup.txt: メモ（読まれない行）が 4行あります（1・13・22・29行目）。保存しても消えません。"
            "ブロックの外のメモは次のブロックの前に（最後のブロックの後ろのものは最後に）、"
            "ブロックの中のメモはそのブロックの [querybegin] の行の前に書き戻されます。");
  // With no notes the summary is an empty string, not a sentence about zero lines.
  EXPECT_EQ(NotesSummary("VRstartup.txt", {}), "");
}

TEST(CheckCatalogue, ReportLines) {
  // These findings are built by hand, so only the formatting is under test. A line number of 0
  // means the whole file, and the line part is then left out.
  EXPECT_EQ(FormatFinding("VRstartup.txt", {12, K::MissingTitle, "題名がありません。"}),
            "VRstartup.txt 12行目: 題名がありません。");
  EXPECT_EQ(FormatFinding("VRstartup.txt", {0, K::LooksLikeUtf8, "UTF-8 です。"}), "VRstartup.txt: UTF-8 です。");
  // A count of zero has a sentence of its own instead of a number.
  EXPECT_EQ(CheckSummary("a.txt", 0), "a.txt: 問題は見つかりませんでした。");
  EXPECT_EQ(CheckSummary("a.txt", 3), "a.txt: 3件の問題が見つかりました。");
}

}  // namespace
}  // namespace vintrel
