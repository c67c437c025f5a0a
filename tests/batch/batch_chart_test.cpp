// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch --chart as a scheduler runs it, with no display: the picture vintrel-chart draws
// (PNG of the size asked, SVG), beside a saved file or alone; the refusals with exit status 3;
// vintrel-chart refusing a text that is not a chart's.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/support/process.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// Runs the programs as separate processes and judges them from outside, by exit status, standard
// error and the files they leave. Before each fixture test, SetUp writes this table and a
// catalogue of queries on it; Run then picks a query by title and adds the test's own options.
// Pictures are read back by other programs, ImageMagick for PNG and Python for SVG. The last test
// needs no catalogue and starts vintrel-chart directly.
constexpr const char* kStaff = R"(
  CREATE TABLE 社員(名前 TEXT, 部署 TEXT, 月給 INTEGER, 入社日 DATE);
  INSERT INTO 社員 VALUES ('山田', '営業', 300000, '2020-04-01'), ('佐藤', '経理', 280000, '2021-04-01'),
                        ('鈴木', '営業', 320000, '2019-10-01'), ('高橋', '開発', NULL, '2022-01-15');
)";

QPRec ChartQuery(const char* title, const char* chart) {
  QPRec query = test::MakeQuery(title, {}, "SELECT 名前, 部署, 月給, 入社日 FROM 社員 ORDER BY 名前");
  // An empty chart text leaves ChartLines empty, so the query has no [chart] line at all instead
  // of a blank one.
  if (*chart) query.ChartLines = {test::Sj(chart)};
  return query;
}

class BatchChart : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(folders_.catalogueDir() / "sample.db", kStaff);
    QPCatalogue catalogue;
    // Two queries that can be drawn, then four that cannot: no chart line, a column the SELECT
    // does not return, a text column as the value, and a definition with its last field left out.
    for (const auto& [title, chart] :
         {std::pair{"部署別", "bar+sum:部署:月給"}, std::pair{"入社", "line:入社日:月給"}, std::pair{"グラフなし", ""},
          std::pair{"列なし", "bar:部署:給与"}, std::pair{"文字の列", "bar:部署:名前"}, std::pair{"誤り", "bar:部署"}})
      catalogue.AddQuery(test::Sj("社員"), ChartQuery(title, chart));
    folders_.WriteCatalogue(catalogue);
  }

  // The program starts in the caller's folder, not the catalogue's, so tests that use Run give
  // output paths in full through Out or folders_.
  test::BatchResult Run(const char* title, const std::vector<std::string>& more,
                        const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {
        "--catalogue", folders_.cataloguePath().string(), "--category", "社員", "--title", title, "--quiet"};
    args.insert(args.end(), more.begin(), more.end());
    return test::RunBatch(args, folders_.caller(), env);
  }

  fs::path Out(const char* name) const { return folders_.output() / name; }

  test::BatchFolders folders_;
};

// "WIDTH HEIGHT COLOURS" of a picture, as ImageMagick reads it.
std::string PictureFacts(const fs::path& png) {
  const test::ProcessResult facts = test::RunProcess({"identify", "-format", "%m %w %h %k", png.string()});
  EXPECT_EQ(facts.exitCode, 0) << facts.err;
  return facts.out;
}

TEST_F(BatchChart, DrawsThePictureWithoutADisplay) {
  const struct {
    const char* title;
    std::vector<std::string> env;
  } cases[] = {
      {"部署別", {}},
      // A platform the environment asks for that has no display is not used.
      {"入社", {"QT_QPA_PLATFORM=xcb", "DISPLAY=:9999"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const fs::path png = Out("グラフ.png");
    const test::BatchResult run = Run(c.title, {"--chart", png.string(), "--chart-size", "640x480"}, c.env);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream facts(PictureFacts(png));
    std::string format;
    // If identify prints nothing, these zeros and the empty format remain and the checks below
    // fail.
    int width = 0, height = 0, colours = 0;
    facts >> format >> width >> height >> colours;
    EXPECT_EQ(format, "PNG");
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // A flat background has very few colours; more than 16 shows that something was drawn without
    // fixing its exact look.
    EXPECT_GT(colours, 16) << "a blank picture";
    // The chart alone: no other file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders_.output()), fs::directory_iterator()), 1);
    // Both cases use the same file name, so a picture left here could pass for the next case's.
    fs::remove(png);
  }
}

TEST_F(BatchChart, SvgAndASavedFileTogether) {
  // The extension in capitals must still select SVG.
  const test::BatchResult run =
      Run("部署別", {"--csv-utf8", Out("社員.csv").string(), "--chart", Out("部署別.SVG").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string svg = test::ReadAll(Out("部署別.SVG"));
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 100);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("営業"), std::string::npos) << "the labels are text in the picture";
  const std::string csv = test::ReadAll(Out("社員.csv"));
  // The CSV keeps the query's single records, here 鈴木's own 320000, whatever the chart does with
  // that column.
  EXPECT_NE(csv.find("\"鈴木\",\"営業\",\"320000\",\"2019-10-01\""), std::string::npos) << csv;
}

TEST_F(BatchChart, AChartThatCannotBeMadeExitsWithStatus3) {
  const struct {
    const char* title;
    const char* message;
  } cases[] = {
      {"グラフなし", "クエリー「グラフなし」には [chart] 行がないため、グラフを描けません。"},
      {"誤り", "クエリー「誤り」の [chart] 行: "},
      {"列なし", "グラフの列「給与」が結果にありません（結果の列: 名前・部署・月給・入社日）。"},
      {"文字の列", "列「名前」は数値の列ではないため、グラフの Y（値）には使えません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const test::BatchResult run = Run(c.title, {"--csv", Out("社員.csv").string(), "--chart", Out("c.png").string()});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Out("c.png")));
  }
}

// A title and values that look like markup are text in the picture: the SVG stays XML, runs no
// script, and says them as they are.
TEST_F(BatchChart, AnSvgHoldsTitleAndLabelsAsText) {
  // Unescaped, the bare & would break the XML, and the closing tag would end the title early and
  // let the script become an element.
  const char* title = "&</title><script>alert(1)</script>";
  test::MakeSqliteDb(folders_.catalogueDir() / "markup.db", R"(
    CREATE TABLE t(部署 TEXT, 月給 INTEGER);
    INSERT INTO t VALUES ('<i>営業</i>&amp;', 10), ('<script>x()</script>', 20);
  )");
  QPCatalogue catalogue;
  QPRec query = test::MakeQuery(title, {}, "SELECT 部署, 月給 FROM t", "Provider=SQLite;Data Source=markup.db");
  query.ChartLines = {test::Sj("bar:部署:月給")};
  catalogue.AddQuery(test::Sj("社員"), query);
  // Replaces the catalogue SetUp wrote at the same path.
  folders_.WriteCatalogue(catalogue);

  const test::BatchResult run = Run(title, {"--chart", Out("c.svg").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Python's own XML reader: every element's name, then the title's text, then every text joined
  // (a long label is drawn in pieces, a line each).
  const test::ProcessResult read =
      test::RunProcess({"/usr/bin/python3", "-c",
                        "import sys, xml.etree.ElementTree as E\n"
                        "root = E.parse(sys.argv[1]).getroot()\n"
                        "print(' '.join(sorted({e.tag.split('}')[-1] for e in root.iter()})))\n"
                        "print(next(e.text for e in root.iter() if e.tag.endswith('title')))\n"
                        "print(''.join(t.strip() for t in root.itertext()))\n",
                        Out("c.svg").string()});
  // E.parse raises an error on malformed XML and Python then exits with a non-zero status, so this
  // is the check that the SVG is well formed.
  ASSERT_EQ(read.exitCode, 0) << read.err;
  std::istringstream lines(read.out);
  std::string elements, shownTitle, texts;
  std::getline(lines, elements);
  std::getline(lines, shownTitle);
  std::getline(lines, texts);
  // The list holds element names only, so the word "script" inside a label does not count.
  EXPECT_EQ(elements.find("script"), std::string::npos) << elements;
  EXPECT_EQ(shownTitle, title);
  // The reader has undone one level of escaping. A value holding &amp; must therefore come back as
  // &amp;, where a plain & would mean it was written unescaped.
  EXPECT_NE(texts.find("<i>営業</i>&amp;"), std::string::npos) << texts;
  EXPECT_NE(texts.find("<script>x()</script>"), std::string::npos) << texts;
}

// The picture may not be written over the file saved beside it, under whatever name.
TEST_F(BatchChart, APictureOverTheSavedFileIsRefused) {
  // Known content, to show after each refusal that the existing file was not touched.
  test::WriteAll(Out("r.png"), "saved before\n");
  fs::create_symlink("r.png", Out("link.png"));
  // The link can be matched only by following it to r.png. new.png does not exist yet, so there
  // its two spellings must be matched as paths.
  const struct {
    std::string output, chart;
  } cases[] = {
      {"./r.png", "r.png"},
      {Out("r.png").string(), "r.png"},
      {"r.png", "link.png"},
      {"new.png", "./new.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " / " + c.chart);
    std::vector<std::string> args = {"--catalogue", folders_.cataloguePath().string(),
                                     "--category",  "社員",
                                     "--title",     "部署別",
                                     "--quiet",     "--csv",
                                     c.output,      "--chart",
                                     c.chart};
    // Started in the output folder, unlike Run, so that the bare names and the link are found
    // there.
    const test::BatchResult run = test::RunBatch(args, folders_.output());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("--chart と保存先のファイルが同じです: " + c.chart), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadAll(Out("r.png")), "saved before\n");
    EXPECT_FALSE(fs::exists(Out("new.png")));
  }
}

// The drawing program missing beside vintrel-batch, or failing to save: status 5, saying why.
TEST_F(BatchChart, APictureNotDrawnExitsWithStatus5) {
  test::TempDir alone;
  // Only the batch program is copied, so the folder where it looks for vintrel-chart has none.
  fs::copy_file(test::kBatchProgram, alone / "vintrel-batch");
  const std::vector<std::string> args = {
      "--catalogue", folders_.cataloguePath().string(), "--category", "社員", "--title", "部署別", "--chart", "c.png"};
  std::vector<std::string> argv = {(alone / "vintrel-batch").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const test::BatchResult run = test::RunProcess(argv, test::BatchOptions(folders_.caller(), {}));
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_NE(run.err.find("グラフを描くプログラム vintrel-chart (" + (alone / "vintrel-chart").string() +
                         ") を実行できません。"),
            std::string::npos)
      << run.err;

  // The folder なし is never created, so the drawing program starts but cannot save. Its own message
  // comes first on standard error, and the batch program's, naming status 5, must be there too.
  const test::BatchResult unsaved = Run("部署別", {"--chart", (folders_.output() / "なし" / "c.png").string()});
  EXPECT_EQ(unsaved.exitCode, 5);
  EXPECT_TRUE(unsaved.err.starts_with("vintrel-chart: ")) << unsaved.err;
  EXPECT_NE(unsaved.err.find("を保存できませんでした（vintrel-chart が終了ステータス 5 で終了しました）。"),
            std::string::npos)
      << unsaved.err;
}

TEST(ChartProgram, RefusesATextThatIsNotAChartsAndWritesNothing) {
  test::TempDir dir;
  // The unknown kind stands on the third line, the number the message must give.
  test::WriteAll(dir / "input", "vintrel-chart-data 1\ntitle x\nkind donut\n");
  test::ProcessOptions options;
  options.bareEnvironment = true;
  options.input = dir / "input";
  const test::ProcessResult run =
      test::RunProcess({VINTREL_CHART, "--output", (dir / "c.png").string(), "--size", "100x100"}, options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "vintrel-chart: グラフのデータを読めません: グラフの種類「donut」を知りません（3 行目）。\n");
  EXPECT_FALSE(fs::exists(dir / "c.png"));
}

}  // namespace
}  // namespace vintrel
