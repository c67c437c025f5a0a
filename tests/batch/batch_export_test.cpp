// SPDX-License-Identifier: GPL-3.0-or-later
// The file vintrel-batch writes is the window's, byte for byte. "The window's" here is the
// window's own path without its widgets: the catalogue loaded by CatalogueFile, the values set
// as the parameter grid stores them, the run made by ExecuteRun from MakeRunRequest in the
// catalogue's folder (where the window is started) and the file written by ExportResult, the
// calls TMainForm's DoQueryClick and export commands make. An .xlsx holds the time it was
// written: there the cells are compared, as python3-openpyxl reads them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/unique_fd.h"
#include "catalogue/catalogue_file.h"
#include "query/connection.h"
#include "report/export_workflow.h"
#include "report/run_workflow.h"
#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/query/pg_test_db.h"
#include "tests/query/query_test_util.h"
#include "tests/support/process.h"
#include "tests/support/spreadsheets.h"

namespace vintrel {
namespace {

using test::MakeQuery;

struct Param {
  std::string name, value;  // UTF-8
};

// Runs the query and saves its result as the window does, started in the catalogue's folder.
ExportOutcome WindowExport(const std::filesystem::path& cataloguePath, const std::string& category,
                           const std::string& title, const std::vector<Param>& params, ExportFormat format,
                           const std::filesystem::path& target) {
  QPCatalogue catalogue;
  EXPECT_TRUE(CatalogueFile(cataloguePath).Load(catalogue).ok());
  QPRec* query = catalogue.FindQuery(test::Sj(category), test::Sj(title));
  if (!query) {
    ADD_FAILURE() << "no query " << title;
    return {};
  }
  for (const Param& p : params) EXPECT_TRUE(SetParamValue(*query, test::Sj(p.name), test::Sj(p.value)));
  const UniqueFd here(::open(".", O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(::chdir(cataloguePath.parent_path().c_str()), 0);
  Connection connection;
  RunCallbacks callbacks;
  callbacks.confirmBlankParameters = [] { return true; };
  const RunOutcome run = ExecuteRun(connection, MakeRunRequest(*query), callbacks);
  EXPECT_EQ(::fchdir(here.get()), 0);
  if (!run.status) {
    ADD_FAILURE() << run.status.message();
    return {};
  }
  // As the window saves after a run: with the chart the query names.
  ExportContext context(title);
  if (ChartDefinition chart; !query->ChartLines.empty() && ParseChartDefinition(query->ChartLines.front(), chart))
    context.chart = chart;
  return ExportResult(run.result, format, target.string(), nullptr, context);
}

// What the file holds: its bytes, or for an .xlsx its sheet as python3-openpyxl reads it.
std::string Content(const std::filesystem::path& path, ExportFormat format) {
  return format == ExportFormat::Xlsx ? test::ReadXlsx(path) : test::ReadAll(path);
}

struct Compared {
  std::string category, title;
  std::vector<Param> params;
};

// Both ways, every format (XLS where the sheet holds the result): the same content, and the '?'
// and cut-text counts on standard error.
void ExpectSameFiles(const test::BatchFolders& folders, const Compared& c) {
  for (const ExportFormatRow& format : ExportFormats()) {
    SCOPED_TRACE(c.title + " " + std::string(format.format.name()));
    const std::filesystem::path window = folders.output() / ("window." + std::string(format.format.name()));
    const std::filesystem::path batch = folders.output() / ("batch." + std::string(format.format.name()));
    const ExportOutcome windowSaved =
        WindowExport(folders.cataloguePath(), c.category, c.title, c.params, format.format, window);
    // The batch file named relative to the caller's folder, not the catalogue's; the window's
    // blank-parameter question answered yes as on the window's side.
    std::vector<std::string> args{"--catalogue",
                                  folders.cataloguePath().string(),
                                  "--category",
                                  c.category,
                                  "--title",
                                  c.title,
                                  std::string(format.batchOption),
                                  std::filesystem::relative(batch, folders.caller()).string(),
                                  "--allow-blank"};
    for (const Param& p : c.params) args.insert(args.end(), {"--param", p.name + "=" + p.value});
    const test::BatchResult run = test::RunBatch(args, folders.caller());
    if (windowSaved.status.kind() == StatusKind::Refused) {
      EXPECT_EQ(run.exitCode, 3) << run.err;
      EXPECT_FALSE(std::filesystem::exists(batch));
      continue;
    }
    ASSERT_TRUE(windowSaved.status) << windowSaved.status.message();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string written = Content(window, format.format);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(Content(batch, format.format), written);
    EXPECT_EQ(run.err, (windowSaved.replaced > 0 ? ReplacedCharactersText(windowSaved.replaced) + "\n" : "") +
                           (windowSaved.cut > 0 ? CutTextsText(windowSaved.cut) + "\n" : ""));
  }
}

TEST(BatchExport, TheSampleCatalogueAsTheWindowSavesIt) {
  test::BatchFolders folders;
  const std::filesystem::path samples = std::filesystem::path(VINTREL_SOURCE_DIR) / "samples";
  std::filesystem::copy_file(samples / "VRstartup.txt", folders.cataloguePath());
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", test::ReadAll(samples / "sample.sql"));
  QPCatalogue catalogue;
  ASSERT_TRUE(CatalogueFile(folders.cataloguePath()).Load(catalogue).ok());
  std::size_t compared = 0;
  for (std::size_t k = 1; k < catalogue.size(); ++k) {
    for (const QPRec& query : catalogue[k].Queries) {
      const std::string category = Cp932ToUtf8Lossy(catalogue[k].Category);
      // Only the SQLite queries run here.
      if (query.Connect.find("sample.db") == std::string::npos) continue;
      ExpectSameFiles(folders, {category, Cp932ToUtf8Lossy(query.Title), {}});
      ++compared;
    }
  }
  EXPECT_GE(compared, 4u);
  // One query with a value given on the command line.
  ExpectSameFiles(folders, {"社員", "部署別社員一覧", {{"部署コード", "20"}, {"入社日From", "2015-01-01"}}});
}

TEST(BatchExport, JapaneseTextNullsQuotesAndLineBreaks) {
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", test::kMixedData);
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"),
                     MakeQuery("名前で", {{"名前", "山田"}},
                               "SELECT * FROM t\nWHERE 名前 LIKE '%【名前】%' OR '【名前】' = '全部'\nORDER BY ID"));
  std::vector<Compared> cases = {{"試験", "名前で", {{"名前", "全部"}}}, {"試験", "名前で", {}}};

  test::PgServer server;
  if (test::FindPgServer(server)) {
    ASSERT_EQ(test::MakePgTestDatabase(server, "vintrel_batch"), "");
    catalogue.AddQuery(
        test::Sj("試験"),
        MakeQuery("PostgreSQL", {}, "SELECT i, s, tx, c, d, ts, E'x\\r\\ny' AS \"備考\", 'a\"b' AS q FROM t ORDER BY i",
                  "Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                      ";Initial Catalog=vintrel_batch;User ID=" + server.user + ";Password=" + server.password));
    cases.push_back({"試験", "PostgreSQL", {}});
  } else {
    std::cout << "[ SKIPPED  ] the PostgreSQL case: VINTREL_PG_* unset\n";
  }
  folders.WriteCatalogue(catalogue);
  for (const Compared& c : cases) ExpectSameFiles(folders, c);
}

// Written as they come, the records reach the file in many batches, the first of them long
// enough to measure the xlsx columns on; the file is still the window's.
TEST(BatchExport, RecordsInManyBatches) {
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", "CREATE TABLE u(i INTEGER);");
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"),
                     MakeQuery("多数", {},
                               "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000)\n"
                               "SELECT x, printf('%.*c', x % 90, '名') AS 名前, x * 0.5 AS f,\n"
                               "CASE WHEN x % 7 = 0 THEN NULL ELSE date('2024-01-01', '+' || x || ' days') END AS d\n"
                               "FROM c",
                               "Provider=SQLite;Data Source=sample.db"));
  folders.WriteCatalogue(catalogue);
  ExpectSameFiles(folders, {"試験", "多数", {}});
}

}  // namespace
}  // namespace vintrel
