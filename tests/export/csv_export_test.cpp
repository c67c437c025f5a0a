// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/csv_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "export/export_format.h"
#include "tests/export/store_fixture.h"
#include "tests/file_system.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Cell;
using test::MakeStore;
using test::ReadAll;
using test::Sj;
using test::TempDir;

// Writes `store` and returns the file's bytes.
std::string CsvOf(const ResultStore& store, std::size_t* replaced = nullptr) {
  // The file lives in a directory of this call alone, and its bytes are read before the TempDir
  // goes out of scope.
  TempDir dir;
  const auto path = dir / "out.CSV";
  const ExportOutcome r = ExportResult(store, ExportFormat::Csv, path.string());
  EXPECT_TRUE(r.status) << r.status.message();
  // Set even when the export failed; a caller that passes no pointer ignores the count.
  if (replaced) *replaced = r.replaced;
  return ReadAll(path);
}

// The columns written run up to and including the first one after column 0 whose name is exactly
// 備考. With 備考, 名前, 備考, 更新日 the match at index 0 is passed over, the one at index 2 ends the list,
// and 更新日 is dropped. A longer name or one with a blank around it does not match.
TEST(CsvExport, ColumnsEndAtTheFirstRemarksColumnAfterTheFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    const char* expected;  // UTF-8
  };
  const Case cases[] = {
      {"remarks third", {"ID", "名前", "備考", "更新日"}, "\"ID\",\"名前\",\"備考\"\r\n\"v0\",\"v1\",\"v2\"\r\n"},
      {"remarks first is never compared",
       {"備考", "名前", "更新日"},
       "\"備考\",\"名前\",\"更新日\"\r\n\"v0\",\"v1\",\"v2\"\r\n"},
      {"the first remarks after column 0 ends",
       {"備考", "名前", "備考", "更新日"},
       "\"備考\",\"名前\",\"備考\"\r\n\"v0\",\"v1\",\"v2\"\r\n"},
      {"remarks last", {"ID", "備考"}, "\"ID\",\"備考\"\r\n\"v0\",\"v1\"\r\n"},
      {"similar names do not stop",
       {"ID", "備考欄", "備考 ", " 備考", "更新日"},
       "\"ID\",\"備考欄\",\"備考 \",\" 備考\",\"更新日\"\r\n\"v0\",\"v1\",\"v2\",\"v3\",\"v4\"\r\n"},
      {"no remarks", {"ID", "名前"}, "\"ID\",\"名前\"\r\n\"v0\",\"v1\"\r\n"},
      {"a single column", {"ID"}, "\"ID\"\r\n\"v0\"\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<Cell> row;
    // Each value carries its column's index, so the expected line shows which columns were kept.
    for (std::size_t i = 0; i < c.names.size(); ++i) row.push_back("v" + std::to_string(i));
    EXPECT_EQ(CsvOf(MakeStore(c.names, {row})), Sj(c.expected)) << c.what;
  }
}

// The cut at 備考 applies to the header even when there are no records: 更新日 is missing here too.
TEST(CsvExport, NoRecordsGiveTheHeaderAlone) {
  EXPECT_EQ(CsvOf(MakeStore({"ID", "名前", "備考", "更新日"}, {})), Sj("\"ID\",\"名前\",\"備考\"\r\n"));
}

// NULL and an empty text both become a pair of quotes and cannot be told apart in the file. A
// value of two quotes becomes six: each is doubled, and one more stands at either end. Line ends
// inside a value are kept as they are, while records end in CR LF.
TEST(CsvExport, QuotesEveryTextAndKeepsSeparatorsInside) {
  const ResultStore store = MakeStore({"say \"x\"", "b"}, {
                                                              {"He said \"hi\"", "a,b"},
                                                              {"line1\r\nline2", "cr\ronly, lf\nonly"},
                                                              {std::nullopt, ""},
                                                              {" \t", "\"\""},
                                                          });
  EXPECT_EQ(CsvOf(store),
            "\"say \"\"x\"\"\",\"b\"\r\n"
            "\"He said \"\"hi\"\"\",\"a,b\"\r\n"
            "\"line1\r\nline2\",\"cr\ronly, lf\nonly\"\r\n"
            "\"\",\"\"\r\n"
            "\" \t\",\"\"\"\"\"\"\r\n");
}

TEST(CsvExport, WritesCp932AndCountsWhatItCannotHold) {
  // WAVE DASH and MINUS SIGN as Windows maps them; a Hangul syllable and an emoji have no
  // CP932 form.
  const ResultStore store = MakeStore({"名前"}, {{"山田～"}, {"〜−"}, {"가😀表"}});
  // 가 and 😀 each turn into one question mark and count once, which gives 2. The two mapped signs
  // in the second record are not counted. The second byte of 表 in CP932 is 0x5C, the backslash,
  // and it has to come through unchanged.
  std::size_t replaced = 0;
  EXPECT_EQ(CsvOf(store, &replaced), Sj("\"名前\"\r\n\"山田～\"\r\n") +
                                         "\"\x81\x60\x81\x7C\"\r\n"
                                         "\"??" +
                                         Sj("表") + "\"\r\n");
  EXPECT_EQ(replaced, 2u);
}

// The same lines in UTF-8 after a byte-order mark: nothing replaced, quotes doubled, the
// columns ending at 備考, CR LF.
TEST(CsvExport, WritesUtf8WithAByteOrderMarkAndReplacesNothing) {
  const ResultStore store = MakeStore({"名前", "値", "備考", "更新日"}, {
                                                                            {"가😀表", "〜−～", "say \"x\"", "x"},
                                                                            {std::nullopt, "a,b\r\nc", "", "x"},
                                                                        });
  TempDir dir;
  const auto path = dir / "utf8.CSV";
  const ExportOutcome r = ExportResult(store, ExportFormat::CsvUtf8, path.string());
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(r.replaced, 0u);
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF"
            "\"名前\",\"値\",\"備考\"\r\n"
            "\"가😀表\",\"〜−～\",\"say \"\"x\"\"\"\r\n"
            "\"\",\"a,b\r\nc\",\"\"\r\n");
  // The directory holds the exported file and nothing else, so no temporary file was left behind.
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"utf8.CSV"});
}

// The cut at 備考 goes by the current order of the fields, not the order they were created in.
// Unmoved, this store would lose 名前, which stands after 備考. The second move starts from the order
// the first one left.
TEST(CsvExport, FollowsMovedFields) {
  ResultStore store = MakeStore({"ID", "備考", "名前"}, {{"1", "r", "n"}});
  store.MoveField(2, 1);  // ID, 名前, 備考
  EXPECT_EQ(CsvOf(store), Sj("\"ID\",\"名前\",\"備考\"\r\n\"1\",\"n\",\"r\"\r\n"));
  store.MoveField(2, 0);  // 備考, ID, 名前: the first column's name is never compared
  EXPECT_EQ(CsvOf(store), Sj("\"備考\",\"ID\",\"名前\"\r\n\"r\",\"1\",\"n\"\r\n"));
}

TEST(CsvExport, ReplacesAnExistingFile) {
  TempDir dir;
  const auto path = dir / "old.csv";
  // The old content is far longer than the 10 bytes that replace it, so a file overwritten without
  // being shortened would show a tail of z.
  test::WriteAll(path, std::string(5000, 'z'));
  ASSERT_TRUE(ExportResult(MakeStore({"a"}, {{"1"}}), ExportFormat::Csv, path.string()).status);
  EXPECT_EQ(ReadAll(path), "\"a\"\r\n\"1\"\r\n");
}

// Another program's reader: Python's csv module, decoding CP932 strictly.
TEST(CsvExport, ReadBackByPythonCsv) {
  REQUIRE_OR_SKIP(test::HavePythonModule("csv"), "no /usr/bin/python3");
  TempDir dir;
  const auto path = dir / "back.csv";
  const ResultStore store =
      MakeStore({"番号", "値", "備考", "更新日"}, {
                                                      {"1", "He said \"hi\", twice", "a\r\nb", "x"},
                                                      {"2", std::nullopt, "", "x"},
                                                      {"3", "全角〜−", " c\rd\ne ", "x"},
                                                  });
  ASSERT_TRUE(ExportResult(store, ExportFormat::Csv, path.string()).status);
  // CP932 0x8160 and 0x817C read back as FULLWIDTH TILDE and FULLWIDTH HYPHEN-MINUS, as on Windows.
  EXPECT_EQ(test::ReadCp932Csv(path),
            "番号\x1f値\x1f備考\x1e"
            "1\x1fHe said \"hi\", twice\x1f"
            "a\r\nb\x1e"
            "2\x1f\x1f\x1e"
            "3\x1f全角～－\x1f c\rd\ne \x1e");
}

// Three targets that cannot be saved to: a file in a folder that does not exist, a device, and a
// directory. The message must name the path as given, followed by the cause.
TEST(CsvExport, ReportsWhatCannotBeWrittenWithTheCause) {
  TempDir dir;
  struct Case {
    std::string path;
    const char* cause;
  };
  const Case cases[] = {
      {(dir / "missing" / "x.csv").string(), "保存先のフォルダが見つかりません。"},
      {"/dev/full", "通常のファイルではありません。"},
      {dir.path().string(), "通常のファイルではありません。"},
  };
  for (const Case& c : cases) {
    const ExportOutcome r = ExportResult(MakeStore({"a"}, {{"1"}}), ExportFormat::Csv, c.path);
    EXPECT_FALSE(r.status) << c.path;
    EXPECT_EQ(r.status.message(), "ファイル " + c.path + " を保存できません。" + c.cause);
  }
  // Checks that the failed saves neither created the missing folder nor left a file in the
  // directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// More lines than the limits below let through; about 3 MB.
ResultStore ManyLines() {
  std::vector<std::vector<Cell>> rows;
  // Starting at 100000 keeps the number at six digits, so each line is 103 bytes with its quotes,
  // comma and CR LF: 30,000 lines make 3,090,000 bytes.
  for (int i = 0; i < 30000; ++i) rows.push_back({std::to_string(100000 + i), std::string(90, 'x')});
  return MakeStore({"n", "v"}, rows);
}

// An old file of 105 KB.
std::string OldFile() {
  std::string old;
  // The running number makes the lines differ, so a comparison also notices parts that were moved
  // or repeated.
  for (int i = 0; old.size() < 105 * 1024; ++i) old += "\"old\",\"" + std::to_string(i) + "\"\r\n";
  return old;
}

// A file size limit stops the writing part of the way: the old file stays whole and nothing
// new is left.
TEST(CsvExport, AFailurePartOfTheWayLeavesTheOldFileWhole) {
  TempDir dir;
  const ResultStore store = ManyLines();
  const auto path = dir / "cut.csv";
  const std::string old = OldFile();
  test::WriteAll(path, old);
  // The limit of 1,572,864 bytes lies above the old file's size and at about half of the new
  // one's, so the failure comes in the middle of the data.
  constexpr rlim_t kLimit = 1536 * 1024;
  // The limit is set in a child process because it holds for the whole process, and an
  // unprivileged process cannot raise a hard limit again. The store and the old file are made
  // before the fork, so the child finds both ready.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead
    // and the exporter can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ExportOutcome r = ExportResult(store, ExportFormat::Csv, path.string());
    // The exit code carries the result, since a failed check in the child would not reach the
    // parent's test. _exit leaves at once, without running the destructor of the child's copy of
    // the TempDir.
    _exit(!r.status && r.status.message() == "ファイル " + path.string() + " を保存できません。ファイルが大きすぎます。"
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False if a signal ended the child, in which case there is no exit code to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"cut.csv"});
}

TEST(CsvExport, AFullDiskLeavesTheOldFileWhole) {
  // 512 KB hold the old file of about 105 KB but not the new one of about 3 MB beside it.
  test::TmpfsMount disk(512 * 1024);
  VINTREL_NEED_TMPFS(disk);
  const auto path = disk / "old.csv";
  const std::string old = OldFile();
  test::WriteAll(path, old);
  const ExportOutcome r = ExportResult(ManyLines(), ExportFormat::Csv, path.string());
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.status.message(), "ファイル " + path.string() + " を保存できません。ディスクの空き容量が足りません。");
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(test::Names(disk.path()), std::vector<std::string>{"old.csv"});
}

}  // namespace
}  // namespace vintrel
