// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch saving a query whose block has a "[chart]" line: an --xlsx save carries the
// chart, a chart the result cannot give is a warning beside a saved workbook, and the other
// formats ignore the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/file_system.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"

namespace vintrel {
namespace {

TEST(BatchXlsxChart, AnXlsxSaveCarriesTheQuerysChart) {
  REQUIRE_OR_SKIP(test::HavePythonModule("openpyxl"), "no python3-openpyxl");
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", test::kMixedData);
  struct Case {
    const char* title;
    const char* chart;  // the "[chart]" value, UTF-8
    const char* format;
    const char* sheets;   // read back from an xlsx, "" for another format
    const char* warning;  // in standard error, "" for none
  };
  const Case cases[] = {
      {"棒", "bar+sum:更新日:ID", "--xlsx", "sheets\t棒\tグラフ\tグラフデータ", ""},
      {"列なし", "bar:名前:売上", "--xlsx", "sheets\t列なし",
       "グラフの列「売上」が結果にありません（結果の列: ID・名前・備考・更新日）。グラフなしで保存しました。"},
      {"読めない", "donut:名前:ID", "--xlsx", "sheets\t読めない", "[chart] 行を読めないため、グラフなしで保存します。"},
      {"CSV", "donut:名前:ID", "--csv", "", ""},
  };
  QPCatalogue catalogue;
  for (const Case& c : cases) {
    QPRec query = test::MakeQuery(c.title, {}, "SELECT * FROM t WHERE ID < 3 ORDER BY ID");
    query.ChartLines = {test::Sj(c.chart)};
    catalogue.AddQuery(test::Sj("図"), query);
  }
  folders.WriteCatalogue(catalogue);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::filesystem::path target = folders.output() / (std::string(c.title) + (*c.sheets ? ".xlsx" : ".csv"));
    const test::BatchResult run = test::RunBatch({"--catalogue", folders.cataloguePath().string(), "--category", "図",
                                                  "--title", c.title, c.format, target.string()},
                                                 folders.caller());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (*c.warning) {
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    if (!*c.sheets) continue;
    const std::string read = test::ReadXlsxCharts(target);
    EXPECT_TRUE(read.starts_with(std::string(c.sheets) + "\n")) << read;
    if (std::string(c.sheets).ends_with("グラフデータ")) {
      EXPECT_NE(read.find("chart\tグラフ\tBarChart col\t棒\n"), std::string::npos) << read;
    }
  }
}

// The notes after the save come in the window's order: the chart left out, then the texts cut.
TEST(BatchXlsxChart, TheNotesComeInTheWindowsOrder) {
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", test::kMixedData);
  QPRec query = test::MakeQuery("長文", {}, "SELECT ID, hex(zeroblob(20000)) AS 長文 FROM t WHERE ID < 3 ORDER BY ID");
  query.ChartLines = {test::Sj("bar:長文:売上")};
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("図"), query);
  folders.WriteCatalogue(catalogue);
  const std::filesystem::path target = folders.output() / "長文.xlsx";
  const test::BatchResult run = test::RunBatch({"--catalogue", folders.cataloguePath().string(), "--category", "図",
                                                "--title", "長文", "--xlsx", target.string()},
                                               folders.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err,
            "グラフの列「売上」が結果にありません（結果の列: ID・長文）。グラフなしで保存しました。\n"
            "Excelのセルに入りきらない長い文字列が 2 件あったため、32767 文字までに切り詰めて保存しました。\n");
  EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace vintrel
