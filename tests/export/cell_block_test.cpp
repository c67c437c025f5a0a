// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cell_block.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/export/store_fixture.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Cell;
using test::MakeStore;
using test::MakeTypedStore;
using K = ValueKind;

// How a cell marked as text, and a name, begin.
const std::string kTd = "<td style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";
const std::string kTh = "<th style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";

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
    // A text is marked as text; an empty cell has nothing a spreadsheet could read otherwise.
    const std::string open = c.value && !c.value->empty() ? kTd : "<td>";
    EXPECT_EQ(TableBody(CellBlockAsHtml(store, block)),
              "<tr>" + kTd + "L</td>" + open + c.html + "</td>" + kTd + "R</td></tr>\n");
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
  EXPECT_EQ(TableBody(CellBlockAsHtml(store, block)), "<tr>" + kTh + "名前</th>" + kTh + "&lt;x&gt;</th>" + kTh +
                                                          "a&quot;b</th></tr>\n" + "<tr>" + kTd + "佐藤</td>" + kTd +
                                                          "u</td>" + kTd + "t</td></tr>\n" + "<tr>" + kTd +
                                                          "山田</td>" + kTd + "q</td>" + kTd + "p</td></tr>\n");
  // Without names; the record holding NULL gives an empty cell.
  const CellBlock second{{1}, {1, 2}, false};
  EXPECT_EQ(CellBlockAsTsv(store, second), "2\t\r\n");
  EXPECT_EQ(TableBody(CellBlockAsHtml(store, second)), "<tr>" + kTd + "2</td><td></td></tr>\n");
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

// What the typed workbook writes as a number, a boolean, a date or a time is left for the
// spreadsheet to read; every other text is marked, however much it looks like a number.
TEST(CellBlock, TheHtmlMarksAsTextWhatASpreadsheetMustNotRead) {
  struct Case {
    ValueKind field;
    test::TypedCell value;
    bool marked;
  };
  const Case cases[] = {
      {K::Text, "00123", true},
      {K::Text, "1-2", true},
      {K::Text, "2024-01", true},
      {K::Integer, "1250000", false},
      {K::Integer, "18446744073709551615", true},  // more digits than a spreadsheet's number keeps
      {K::Decimal, "1250000.50", false},
      {K::Float, "0.1", false},
      {K::Float, "NaN", true},
      {K::Boolean, "t", false},
      {K::Date, "2024-01-02", false},
      {K::Time, "03:04:05", false},
      {K::Timestamp, "2024-01-02 03:04:05", false},
      {K::TimestampTz, "2024-01-02 03:04:05+09", true},
      {K::Binary, "0012", true},
      {K::Dynamic, {"42", K::Integer}, false},
      {K::Dynamic, {"1-2", K::Text}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.value.text);
    const ResultStore store = MakeTypedStore({{"v", c.field}}, {{c.value}});
    EXPECT_EQ(TableBody(CellBlockAsHtml(store, CellBlock{{0}, {0}, false})),
              "<tr>" + (c.marked ? kTd : std::string("<td>")) + *c.value.text + "</td></tr>\n");
  }
}

// The cell types of each row's cells as python3-openpyxl reads them ("s", "n", "d"), with
// their values, from LibreOffice's import of an HTML table.
std::map<std::string, std::string> CellsAfterImport(const std::string& back) {
  std::map<std::string, std::string> cells;
  std::istringstream lines(back);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
    if (parts.size() == 6 && parts[0] == "cell") cells[parts[1]] = parts[2] + " " + parts[5];
  }
  return cells;
}

// LibreOffice's HTML import, with the recognition of dates and other special numbers that a
// paste offers, keeps the marked texts as they are and still reads numbers and dates; the same
// table without the marks loses "00123" and "1-2", which shows the import would change them.
TEST(CellBlock, LibreOfficeKeepsTheMarkedTextsAndReadsNumbersAndDates) {
  REQUIRE_OR_SKIP(std::filesystem::exists("/usr/bin/soffice"), "no LibreOffice");
  REQUIRE_OR_SKIP(test::HavePythonModule("openpyxl"), "no python3-openpyxl");
  const ResultStore store =
      MakeTypedStore({{"コード", K::Text}, {"金額", K::Integer}, {"単価", K::Decimal}, {"日付", K::Date}},
                     {{"00123", "1250000", "1250000.50", "2024-01-02"},
                      {"1-2", "-7", "0.5", "1999-12-31"},
                      {"2024-01", "0", "12.00", std::nullopt}});
  std::string html = CellBlockAsHtml(store, CellBlock{{0, 1, 2}, {0, 1, 2, 3}, true});
  test::TempDir dir;
  std::ofstream(dir / "marked.html", std::ios::binary) << html;
  for (std::size_t at; (at = html.find(kTd)) != std::string::npos;) html.replace(at, kTd.size(), "<td>");
  std::ofstream(dir / "plain.html", std::ios::binary) << html;
  const auto r =
      test::RunProcess({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
                        "--infilter=HTML (StarCalc):1041 1", "--convert-to", "xlsx", "--outdir", (dir / "out").string(),
                        (dir / "marked.html").string(), (dir / "plain.html").string()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::map<std::string, std::string> marked = CellsAfterImport(test::ReadXlsx(dir / "out" / "marked.xlsx"));
  const std::map<std::string, std::string> expected = {
      {"A1", "s コード"},  {"B1", "s 金額"},    {"C1", "s 単価"},      {"D1", "s 日付"},
      {"A2", "s 00123"},   {"B2", "n 1250000"}, {"C2", "n 1250000.5"}, {"D2", "d 2024-01-02 00:00:00"},
      {"A3", "s 1-2"},     {"B3", "n -7"},      {"C3", "n 0.5"},       {"D3", "d 1999-12-31 00:00:00"},
      {"A4", "s 2024-01"}, {"B4", "n 0"},       {"C4", "n 12"},
  };
  EXPECT_EQ(marked, expected);
  const std::map<std::string, std::string> plain = CellsAfterImport(test::ReadXlsx(dir / "out" / "plain.xlsx"));
  EXPECT_EQ(plain.at("A2"), "n 123");
  EXPECT_EQ(plain.at("A3").substr(0, 2), "d ");
}

}  // namespace
}  // namespace vintrel
