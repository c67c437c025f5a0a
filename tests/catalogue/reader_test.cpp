// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/reader.h"

#include <gtest/gtest.h>

#include "tests/catalogue/catalogue_dump.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

const std::string kPlaceholder = "|||||\n";
const std::string kBegin = "[mainbegin]=====";
const std::string kEnd = "[mainend]=====";

// The lines of a file joined with CR LF.
std::string Lines(std::initializer_list<std::string> lines, const std::string& eol = "\r\n") {
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return out;
}

std::string Load(const std::string& bytes, bool complete = true) {
  QPCatalogue cat;
  ParseCatalogue(bytes, cat, complete);
  return test::Dump(cat);
}

std::string Block(const std::string& category, const std::string& title, const std::string& body,
                  const std::string& eol = "\r\n") {
  return Lines({kBegin, "[connect]Provider=SQLite", "[category]" + category, "[title]" + title, "[use]note",
                "[querybegin]--", body, "[queryend]--", kEnd, ""},
               eol);
}

TEST(ParseCatalogue, FilesAndTheirCatalogues) {
  struct Case {
    const char* what;
    std::string file;
    std::string expected;  // after the placeholder
  };
  const std::string one = Block("C", "T", "SELECT 1");
  const Case cases[] = {
      {"empty file", "", ""},
      {"no block", Lines({"hello", "[title]x"}), ""},
      {"CR LF lines", one, "C|T|Provider=SQLite|note||SELECT 1\\r\n"},
      {"lone CR lines", Block("C", "T", "SELECT 1", "\r"), "C|T|Provider=SQLite|note||SELECT 1\\r\n"},
      {"lone LF is one line", Block("C", "T", "SELECT 1", "\n"), ""},
      {"LF inside a line is a byte; a mainend line in the body belongs to it",
       Lines({kBegin, "[category]C", "[querybegin]", "a\nb", "[mainend]"}, "\r"), "C|||||a\\nb\\r[mainend]\\r\n"},
      {"byte-order mark skips the first block", "\xEF\xBB\xBF" + one + Block("D", "U", "x"),
       "D|U|Provider=SQLite|note||x\\r\n"},
      {"Ctrl-Z ends the file", one + "\x1A" + Block("D", "U", "x"), "C|T|Provider=SQLite|note||SELECT 1\\r\n"},
      {"Ctrl-Z inside a line",
       Lines({kBegin, "[category]C",
              "[title]ab\x1A"
              "cd",
              "[mainend]"}),
       "C|ab||||\n"},
      {"missing mainend at the end", Lines({kBegin, "[category]C", "[title]T", "[querybegin]", "a", "b"}),
       "C|T||||a\\rb\\r\n"},
      {"missing mainend in the middle joins two blocks",
       Lines({kBegin, "[category]C", "[title]T1", "[parameter]" + Sj("【A】"), "[querybegin]", "S1", "[queryend]", "",
              kBegin, "[category]D", "[title]T2", "[parameter]" + Sj("【B】"), "[querybegin]", "S2", "[queryend]",
              kEnd}),
       "D|T2|||A,,,;B,,,;|S1\\rS2\\r\n"},
      {"a body line starting with mainend ends the query",
       Lines({kBegin, "[category]C", "[querybegin]", "S1", "[mainend]x", "S2", "[title]ignored", "[queryend]", kEnd,
              kBegin, "[category]C", "[title]next", kEnd}),
       "C|||||S1\\r[mainend]x\\r\nC|next||||\n"},
      {"interleaved categories gather", Block("A", "a1", "1") + Block("B", "b1", "2") + Block("A", "a2", "3"),
       "A|a1|Provider=SQLite|note||1\\r\nA|a2|Provider=SQLite|note||3\\r\nB|b1|Provider=SQLite|note||2\\r\n"},
      {"tags in other case or with blanks are no tags",
       Lines({kBegin, "[category]C", "[Title]x", " [title]y", "[ title]z", "[title]ok", kEnd}), "C|ok||||\n"},
      {"empty category drops the block", Lines({kBegin, "[category]", "[title]T", kEnd}), ""},
      {"no category drops the block", Lines({kBegin, "[title]T", kEnd}), ""},
      {"the second title wins", Lines({kBegin, "[category]C", "[title]1", "[title]2", kEnd}), "C|2||||\n"},
      {"empty body", Lines({kBegin, "[category]C", "[querybegin]", "[queryend]", kEnd}), "C|||||\n"},
      {"body of one empty line", Lines({kBegin, "[category]C", "[querybegin]", "", "[queryend]", kEnd}), "C|||||\\r\n"},
      {"a second body is appended",
       Lines({kBegin, "[category]C", "[querybegin]", "a", "[queryend]", "[querybegin]", "b", "[queryend]", kEnd}),
       "C|||||a\\rb\\r\n"},
      {"parameter after the body counts",
       Lines({kBegin, "[category]C", "[querybegin]", "a", "[queryend]", "[parameter]" + Sj("【P】"), kEnd}),
       "C||||P,,,;|a\\r\n"},
      {"blank lines and a second mainbegin are ignored in a block",
       Lines({kBegin, "", "[category]C", kBegin, "[queryend]", "[title]T", kEnd}), "C|T||||\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.file), kPlaceholder + c.expected) << c.what;
}

TEST(ParseCatalogue, AfterAReadErrorTheOpenBlockIsDropped) {
  const std::string file = Block("A", "a1", "1") + Lines({kBegin, "[category]B", "[title]cut"});
  EXPECT_EQ(Load(file, false), kPlaceholder + "A|a1|Provider=SQLite|note||1\\r\n");
  EXPECT_EQ(Load(file, true), kPlaceholder + "A|a1|Provider=SQLite|note||1\\r\nB|cut||||\n");
}

// Records what the reader tells its observer.
class RoleLog : public ReadObserver {
 public:
  void OnLine(std::size_t offset, std::string_view line, LineRole role) override {
    lines.push_back({offset, std::string(line), role});
  }
  void OnBlock(const std::string& category, const QPRec& query) override {
    blocks.push_back(category + "|" + query.Title);
  }
  struct Line {
    std::size_t offset;
    std::string text;
    LineRole role;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;
  std::vector<std::string> blocks;
};

TEST(ParseCatalogue, TellsTheObserverWhatEachLineWas) {
  using R = LineRole;
  const std::string file =
      Lines({"note",        kBegin,         "[connect]c",   "[category]C", "[title]T",    "[use]u",     "[parameter]p",
             "[chart]k",    "[Title]x",     "[querybegin]", "S",           "[queryend]",  kEnd,         kBegin,
             "[category]D", "[querybegin]", "cut",          "[mainend]",   "[mainbegin]", "[category]E"}) +
      ""
      "after";
  RoleLog log;
  QPCatalogue cat;
  ParseCatalogue(file, cat, true, &log);
  const R expected[] = {R::Outside,   R::BlockBegin, R::Connect,      R::Category,   R::Title,
                        R::Use,       R::Parameter,  R::Chart,        R::Ignored,    R::BodyBegin,
                        R::BodyLine,  R::BodyEnd,    R::BlockEnd,     R::BlockBegin, R::Category,
                        R::BodyBegin, R::BodyLine,   R::BodyCutShort, R::BlockBegin, R::Category};
  ASSERT_EQ(log.lines.size(), std::size(expected));
  for (std::size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.lines[i].role, expected[i]) << log.lines[i].text;
  EXPECT_EQ(log.lines[1].offset, 6u);
  EXPECT_EQ(log.lines[1].text, kBegin);
  EXPECT_EQ(log.blocks, (std::vector<std::string>{"C|T", "D|", "E|"}));
  EXPECT_EQ(ReadablePart(file).size(), file.find('\x1A'));
}

TEST(ParseParameterLine, CutsFieldsByTheirMarkers) {
  struct Case {
    std::string line;
    QPParam expected;
  };
  const Case cases[] = {
      {Sj("【ID】社員番号[initial value]100[update value]200"), {"ID", Sj("社員番号"), "100", "200"}},
      {Sj("前【ID】r[initial value]i[update value]u"), {"ID", "r", "i", "u"}},
      {"", {"", "", "", ""}},
      // No markers at all: the current value starts at byte 14.
      {"0123456789ABCDEFG", {"", "", "", "DEFG"}},
      {Sj("【N】R"), {"N", "", "", ""}},
      {Sj("【N】R[update value]u"), {"N", "", "", "u"}},
      {Sj("【a【b】r[initial value]i[update value]u"), {Sj("a【b"), "r", "i", "u"}},
      {Sj("【N】r】x[initial value]i[update value]u"), {"N", Sj("r】x"), "i", "u"}},
      {Sj("【N】r[initial value]i[update value]u[update value]【】"), {"N", "r", "i", Sj("u[update value]【】")}},
      // ＝ (0x81 0x81) followed by 0x79: no 【 begins on a trail byte.
      {"\x81\x81\x79X" + Sj("】r[initial value]i[update value]u"), {"\x81\x79X", "r", "i", "u"}},
  };
  for (const Case& c : cases) {
    const QPParam got = ParseParameterLine(c.line);
    EXPECT_TRUE(SameFields(got, c.expected)) << test::Visible(c.line);
    // A line that is not the writer's form of its fields is kept as it was read.
    EXPECT_EQ(got.Verbatim, ParameterLine(got) == c.line ? "" : c.line) << test::Visible(c.line);
  }
}

}  // namespace
}  // namespace vintrel
