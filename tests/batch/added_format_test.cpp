// SPDX-License-Identifier: GPL-3.0-or-later
// A format row added to the table at run time, with nothing of vintrel-batch changed for it:
// its option is read, refused with the others', listed by --help, and a run saves its file.
#include <gtest/gtest.h>

#include <atomic>

#include "batch/batch_job.h"
#include "batch/command_line.h"
#include "tests/batch/batch_catalogue.h"
#include "tests/export/tab_separated_format.h"

namespace vintrel {
namespace {

class AddedFormat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::AddTabSeparatedFormat()); }
};

Status Parse(std::vector<std::string_view> args, BatchOptions& options) { return ParseCommandLine(args, options); }

TEST_F(AddedFormat, ItsOptionIsReadAndRefusedWithTheOthers) {
  BatchOptions o;
  ASSERT_TRUE(Parse({"--category", "c", "--title", "t", "--tsv=out.tsv"}, o));
  EXPECT_EQ(o.format, test::kTabSeparated);
  EXPECT_EQ(o.output, "out.tsv");
  EXPECT_EQ(Parse({"--category", "c", "--title", "t", "--csv", "a", "--tsv", "b"}, o).message(),
            "--csv・--xls・--xlsx・--csv-utf8・--tsv はどれか一つだけ指定してください。");
  EXPECT_EQ(Parse({"--category", "c", "--title", "t"}, o).message(),
            "--csv・--xls・--xlsx・--csv-utf8・--tsv のどれかで保存先のファイルを指定してください。");
  EXPECT_EQ(Parse({"--tsv", "a", "--list"}, o).message(), "--tsv は --list と一緒には使えません。");
  EXPECT_EQ(Parse({"--category", "c", "--title", "t", "--tsv", "a", "--tsv", "b"}, o).message(),
            "--tsv が二度指定されています。");

  const std::string help = HelpText();
  EXPECT_NE(help.find("                (--csv FILE | --xls FILE | --xlsx FILE | --csv-utf8 FILE | --tsv FILE)\n"),
            std::string::npos)
      << help;
  // Its line after the program's own formats, its text in the column of the others.
  EXPECT_NE(help.find("  --csv-utf8 FILE      CSV を UTF-8（BOM 付き）で保存する（文字の置き換えなし）\n"
                      "  --tsv FILE           タブ区切り（UTF-8）で保存する\n"
                      "  --chart FILE         "),
            std::string::npos)
      << help;
  // A second row of the same name or option is refused.
  EXPECT_FALSE(test::AddTabSeparatedFormat());
}

TEST_F(AddedFormat, ARunSavesItsFile) {
  test::BatchFolders folders;
  test::MakeSqliteDb(folders.catalogueDir() / "sample.db", test::kMixedData);
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"),
                     test::MakeQuery("一覧", {}, "SELECT ID, 名前, 備考 FROM t WHERE ID <> 2 ORDER BY ID"));
  folders.WriteCatalogue(catalogue);
  const std::string target = (folders.output() / "一覧.tsv").string();
  BatchOptions o;
  ASSERT_TRUE(Parse(
      {"--catalogue", folders.cataloguePath().c_str(), "--category", "試験", "--title", "一覧", "--tsv", target}, o));
  const std::atomic<bool> stop{false};
  EXPECT_EQ(RunJob(o, stop, false), ExitStatus::Written);
  EXPECT_EQ(test::ReadAll(target), "ID\t名前\t備考\n1\t山田 \"太郎\"\ta,b\n3\t한글\t\n");
}

}  // namespace
}  // namespace vintrel
