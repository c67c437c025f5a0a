// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cell_block.h"

#include <gtest/gtest.h>

#include "tests/export/store_fixture.h"

namespace vintrel {
namespace {

using test::Cell;
using test::MakeStore;

// The HTML between the document's opening and closing lines.
std::string TableBody(const std::string& html) {
  const std::string open = "<table>\n";
  const std::size_t begin = html.find(open);
  const std::size_t end = html.find("</table>");
  EXPECT_NE(begin, std::string::npos) << html;
  EXPECT_NE(end, std::string::npos) << html;
  return html.substr(begin + open.size(), end - begin - open.size());
}

TEST(CellBlock, EachValueAsACellOfTextAndOfHtml) {
  struct Case {
    const char* what;
    Cell value;
    const char* tsv;
    const char* html;
  };
  const Case cases[] = {
      {"plain", "abc 123", "abc 123", "abc 123"},
      {"tab", "a\tb", "\"a\tb\"", "a\tb"},
      {"CR", "a\rb", "\"a\rb\"", "a<br>b"},
      {"LF", "a\nb", "\"a\nb\"", "a<br>b"},
      {"CR LF is one line end", "a\r\nb", "\"a\r\nb\"", "a<br>b"},
      {"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\"", "say &quot;hi&quot;"},
      {"a lone quote", "\"", "\"\"\"\"", "&quot;"},
      {"markup", "<b>&amp;</b>", "<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {"Japanese", "日本語・ｶﾅ①", "日本語・ｶﾅ①", "日本語・ｶﾅ①"},
      {"empty text", "", "", ""},
      {"NULL", std::nullopt, "", ""},
      {"leading and trailing blanks kept", "  x  ", "  x  ", "  x  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Between two plain cells, so that the separators around it show too.
    const ResultStore store = MakeStore({"l", "v", "r"}, {{"L", c.value, "R"}});
    const CellBlock block{{0}, {0, 1, 2}, false};
    EXPECT_EQ(CellBlockAsTsv(store, block), std::string("L\t") + c.tsv + "\tR\r\n");
    EXPECT_EQ(TableBody(CellBlockAsHtml(store, block)),
              std::string("<tr><td>L</td><td>") + c.html + "</td><td>R</td></tr>\n");
  }
}

TEST(CellBlock, OnlyTheGivenRecordsAndFieldsInTheGivenOrderWithNamesFirst) {
  ResultStore store = MakeStore({"id", "名前", "a\"b", "<x>"},
                                {{"1", "山田", "p", "q"}, {"2", std::nullopt, "r", "s"}, {"3", "佐藤", "t", "u"}});
  store.MoveField(3, 0);  // the user dragged <x> to the front: positions are <x>, id, 名前, a"b
  const CellBlock block{{2, 0}, {2, 0, 3}, true};
  EXPECT_EQ(CellBlockAsTsv(store, block),
            "名前\t<x>\t\"a\"\"b\"\r\n"
            "佐藤\tu\tt\r\n"
            "山田\tq\tp\r\n");
  EXPECT_EQ(TableBody(CellBlockAsHtml(store, block)),
            "<tr><th>名前</th><th>&lt;x&gt;</th><th>a&quot;b</th></tr>\n"
            "<tr><td>佐藤</td><td>u</td><td>t</td></tr>\n"
            "<tr><td>山田</td><td>q</td><td>p</td></tr>\n");
  // Without names; the record holding NULL gives an empty cell.
  const CellBlock second{{1}, {1, 2}, false};
  EXPECT_EQ(CellBlockAsTsv(store, second), "2\t\r\n");
  EXPECT_EQ(TableBody(CellBlockAsHtml(store, second)), "<tr><td>2</td><td></td></tr>\n");
}

TEST(CellBlock, NothingSelectedIsAnEmptyTextAndAnEmptyTable) {
  const ResultStore store = MakeStore({"a"}, {{"1"}});
  for (const CellBlock& block : {CellBlock{{0}, {}, true}, CellBlock{{}, {}, false}}) {
    EXPECT_EQ(CellBlockAsTsv(store, block), "");
    EXPECT_EQ(TableBody(CellBlockAsHtml(store, block)), "");
  }
  // Fields but no records: the names alone.
  EXPECT_EQ(CellBlockAsTsv(store, CellBlock{{}, {0}, true}), "a\r\n");
  EXPECT_EQ(CellBlockAsTsv(ResultStore(), CellBlock{{}, {}, true}), "");
}

}  // namespace
}  // namespace vintrel
