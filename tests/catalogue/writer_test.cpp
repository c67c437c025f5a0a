// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/writer.h"

#include <gtest/gtest.h>

#include "catalogue/reader.h"
#include "tests/catalogue/catalogue_dump.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Pins the exact bytes FormatCatalogue produces and checks that ParseCatalogue reads them back
// into an equal catalogue. The layout tests build records by hand, while the round trip starts
// from an untidy file, edits a value, saves, loads and saves again. In memory each SQL line ends
// with a lone CR; in the file each line ends with CR LF.
TEST(FormatCatalogue, WritesTheBlockLayoutByteForByte) {
  QPCatalogue cat;
  QPRec q;
  q.Connect = "Provider=SQLite;Data Source=a.db";
  q.Title = Sj("社員一覧");
  q.Use = Sj("番号で探す");
  q.Params = {{"ID", Sj("社員番号"), "1", "42"}, {"N", "", "", ""}};
  q.SqlText = "SELECT *\rFROM t WHERE id = " + Sj("【ID】") + "\r";
  cat.AddQuery(Sj("人事"), q);
  cat.AddQuery("Z", QPRec{});

  const std::string sep1 = "[mainbegin]" + std::string(121, '=') + "\r\n";
  const std::string sep2 = "[mainend]" + std::string(123, '=') + "\r\n";
  // The tags differ in length but the separators do not: 11 + 121 + 2 and 9 + 123 + 2 both make
  // 134 bytes with the CR LF.
  ASSERT_EQ(sep1.size(), 134u);
  ASSERT_EQ(sep2.size(), 134u);
  const std::string begin = "[querybegin]" + Sj("--▼クエリー本文ここから--") + "\r\n";
  const std::string end = "[queryend]" + Sj("--▲クエリー本文ここまで--") + "\r\n";
  const std::string expected = sep1 + "[connect]Provider=SQLite;Data Source=a.db\r\n" + "[category]" + Sj("人事") +
                               "\r\n" + "[title]" + Sj("社員一覧") + "\r\n" + "[use]" + Sj("番号で探す") + "\r\n" +
                               "[parameter]" + Sj("【ID】社員番号[initial value]1[update value]42") + "\r\n" +
                               "[parameter]" + Sj("【N】[initial value][update value]") + "\r\n" + begin +
                               "SELECT *\r\nFROM t WHERE id = " + Sj("【ID】") + "\r\n" + end + sep2 + "\r\n" +
                               // A query without parameters and with an empty SQL text.
                               sep1 + "[connect]\r\n[category]Z\r\n[title]\r\n[use]\r\n" + begin + end + sep2 + "\r\n";
  EXPECT_EQ(FormatCatalogue(cat), expected);
}

TEST(FormatCatalogue, PlaceholderAloneWritesNothing) { EXPECT_EQ(FormatCatalogue(QPCatalogue{}), ""); }

TEST(FormatCatalogue, SingleCrBodyGivesOneEmptyLine) {
  QPCatalogue cat;
  QPRec q;
  // One CR stands for one empty line, so a blank line appears between the body markers. An empty
  // SqlText writes no line there at all.
  q.SqlText = "\r";
  cat.AddQuery("C", q);
  const std::string out = FormatCatalogue(cat);
  EXPECT_NE(out.find(Sj("ここから--") + "\r\n\r\n[queryend]"), std::string::npos);
}

TEST(FormatCatalogue, LoadSaveLoadGivesTheSameCatalogue) {
  // A file in an untidy form: lone CRs, repeated tags, interleaved categories, a parameter
  // line without markers, lines outside blocks.
  const std::string file =
      "junk\r[mainbegin]\r[category]A\r[title]x\r[title]a1\r[use]u\r[connect]c\r"
      "[parameter]" +
      Sj("【P】r[initial value]i[update value]v") +
      "\r[parameter]nomarkers\r"
      "[querybegin]\rSELECT 1\r\r  -- note\r[queryend]\r[mainend]\r"
      "[mainbegin]\r[category]B\r[title]b1\r[mainend]\r"
      "[mainbegin]\r[category]A\r[title]a2\r[querybegin]\r[queryend]\r[mainend]";
  QPCatalogue first;
  ParseCatalogue(file, first);
  // Gathering puts a1 and a2 together in category 1, so this is the first parameter of a1. The
  // edit makes the save carry a value that the file never held.
  first.Query(1, 0).Params[0].UpdateValue = "edited";
  const std::string saved = FormatCatalogue(first);
  QPCatalogue second;
  ParseCatalogue(saved, second);
  // The dumps are compared first because they show as text where two catalogues differ; the
  // equality check after them compares the objects themselves.
  EXPECT_EQ(test::Dump(second), test::Dump(first));
  EXPECT_EQ(second, first);
  // Tidying happens in the first save only: formatting what was read back must give the same
  // bytes.
  EXPECT_EQ(FormatCatalogue(second), saved);
}

}  // namespace
}  // namespace vintrel
