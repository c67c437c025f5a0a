// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/excel_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "export/export_format.h"
#include "tests/export/biff_records.h"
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
using test::ParseBiff;
using test::ReadAll;
using test::Sj;
using test::TempDir;

using test::ReadXls;

// Exports small and extreme stores as BIFF2 sheets and reads the files back in two ways: with the
// record parser, which also copes with the largest sheets, and with Python's xlrd, where that is
// installed. The expected sizes follow from one header row above the records and from dimensions
// that are 2 larger than the counts of rows and columns. An export gives two results, one for
// filling the sheet and one for saving it, and the failure tests check that they stay apart. Tests
// that limit memory or disk space also check what is left on the disk afterwards.
bool HaveXlrd() { return test::HavePythonModule("xlrd"); }

TEST(ExcelExport, OneFieldAndOneRecordGiveThe153ByteFile) {
  TempDir dir;
  const auto path = dir / "id.XLS";
  const ExportOutcome r = ExportResult(MakeStore({"ID"}, {{"7"}}), ExportFormat::Xls, path.string());
  ASSERT_TRUE(r.filled);
  ASSERT_TRUE(r.status);
  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 153u);
  // The tail is two labels and the end record: 14 + 13 + 4 = 31 bytes. A label has a 4-byte head,
  // then row, column, three attribute bytes, a length byte and the text, so "ID" gives a record
  // length of 8 + 2 = 10, or 0x0A. The explicit 31 is needed because the literal contains zero
  // bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 31), std::string("\x04\x00\x0A\x00\x00\x00\x00\x00\x00\x00\x00\x02ID"
                                                         "\x04\x00\x09\x00\x01\x00\x00\x00\x00\x00\x00\x01"
                                                         "7\x0A\x00\x00\x00",
                                                         31));
  const auto sheet = ParseBiff(bytes);
  EXPECT_TRUE(sheet.wellFormed);
  EXPECT_EQ(sheet.dimensionRows, 4);  // RowCount 2, + 2
  EXPECT_EQ(sheet.dimensionCols, 3);  // ColCount 1, + 2
}

TEST(ExcelExport, ReadBackByXlrd) {
  REQUIRE_OR_SKIP(HaveXlrd(), "no python3-xlrd");
  TempDir dir;
  const auto path = dir / "sheet.xls";
  // Every column, 備考 included and those after it; numbers stay text; NULL and empty are
  // both empty texts.
  ResultStore store = MakeStore({"番号", "備考", "金額", "名前"}, {
                                                                      {"1", "メモ", "1234.50", "山田　太郎"},
                                                                      {"2", std::nullopt, "-7", ""},
                                                                  });
  store.MoveField(3, 1);  // 番号, 名前, 備考, 金額
  const ExportOutcome r = ExportResult(store, ExportFormat::Xls, path.string());
  ASSERT_TRUE(r.filled);
  ASSERT_TRUE(r.status);
  EXPECT_EQ(r.replaced, 0u);
  // The first line gives the sheet's size, and each further line a row, a column and the text. The
  // header is row 0, so record 0 is found in row 1.
  EXPECT_EQ(ReadXls(path),
            "rows\t3\tcols\t4\n"
            "0\t0\t番号\n0\t1\t名前\n0\t2\t備考\n0\t3\t金額\n"
            "1\t0\t1\n1\t1\t山田　太郎\n1\t2\tメモ\n1\t3\t1234.50\n"
            "2\t0\t2\n2\t1\t\n2\t2\t\n2\t3\t-7\n");
}

TEST(ExcelExport, AnEmptyResultGivesTheHeaderRow) {
  TempDir dir;
  const auto path = dir / "empty.xls";
  ASSERT_TRUE(ExportResult(MakeStore({"ID", "名前"}, {}), ExportFormat::Xls, path.string()).status);
  const auto sheet = ParseBiff(ReadAll(path));
  EXPECT_TRUE(sheet.wellFormed);
  EXPECT_EQ(sheet.dimensionRows, 3);  // RowCount 1, + 2
  // The checks above need only the record parser, so they have already run when xlrd is absent.
  REQUIRE_OR_SKIP(HaveXlrd(), "no python3-xlrd");
  EXPECT_EQ(ReadXls(path), "rows\t1\tcols\t2\n0\t0\tID\n0\t1\t名前\n");
}

// A text is limited to 255 bytes of CP932 and never ends in half a character. 127 kanji take 254
// bytes and a 128th would need 256, so one byte stays unused. With a one-byte question mark in
// front, the same 127 kanji fill all 255.
TEST(ExcelExport, CutsLongTextsOnCharactersAndCountsOnlyKeptReplacements) {
  TempDir dir;
  const auto path = dir / "long.xls";
  std::string kanji200, kanji127;
  for (int i = 0; i < 200; ++i) kanji200 += "漢";
  for (int i = 0; i < 127; ++i) kanji127 += "漢";
  // The Hangul syllable is kept as '?' and counted; the emoji falls beyond the cut.
  const ResultStore store = MakeStore({"v"}, {{std::string(300, 'a')}, {kanji200}, {"가" + kanji200 + "😀"}, {"😀x"}});
  const ExportOutcome r = ExportResult(store, ExportFormat::Xls, path.string());
  ASSERT_TRUE(r.status);
  // One for 가 and one for the emoji in the last record. The emoji behind 200 kanji is cut off and
  // not counted.
  EXPECT_EQ(r.replaced, 2u);
  const auto sheet = ParseBiff(ReadAll(path));
  // The header's label and one for each of the four records.
  ASSERT_EQ(sheet.labels.size(), 5u);
  EXPECT_EQ(sheet.labels[1].text, std::string(255, 'a'));
  EXPECT_EQ(sheet.labels[2].text, Sj(kanji127));
  EXPECT_EQ(sheet.labels[3].text, "?" + Sj(kanji127));
  EXPECT_EQ(sheet.labels[4].text, "?x");
  REQUIRE_OR_SKIP(HaveXlrd(), "no python3-xlrd");
  EXPECT_EQ(ReadXls(path), "rows\t5\tcols\t1\n0\t0\tv\n1\t0\t" + std::string(255, 'a') + "\n2\t0\t" + kanji127 +
                               "\n3\t0\t?" + kanji127 + "\n4\t0\t?x\n");
}

// Tries both limits from either side: 65,532 records and 256 fields are accepted, one more of
// either is refused. The largest sheet has a row dimension of 65,532 + 3 = 65,535, the highest
// value its 16-bit field can hold.
TEST(ExcelExport, RefusesSheetsBeyondTheLimitsBeforeWritingAnything) {
  TempDir dir;
  struct Case {
    const char* what;
    std::size_t records, fields;
    bool accepted;
  };
  const Case cases[] = {
      {"65,533 records", 65533, 1, false},
      {"257 fields", 1, 257, false},
      {"65,532 records", 65532, 1, true},
      {"256 fields", 1, 256, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (std::size_t f = 0; f < c.fields; ++f) names.push_back("f" + std::to_string(f));
    std::vector<std::vector<Cell>> rows(c.records);
    // Each cell names its own record and field, as in "65531/0", so the last label shows that
    // nothing was shifted or dropped.
    for (std::size_t i = 0; i < c.records; ++i)
      for (std::size_t f = 0; f < c.fields; ++f) rows[i].push_back(std::to_string(i) + "/" + std::to_string(f));
    const ResultStore store = MakeStore(names, rows);
    const auto path = dir / (std::string(c.what) + ".xls");
    // The check alone and the full export must agree on what is accepted.
    EXPECT_EQ(CheckExcelLimits(store).ok(), c.accepted) << c.what;
    const ExportOutcome r = ExportResult(store, ExportFormat::Xls, path.string());
    EXPECT_EQ(r.status.ok(), c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(r.status.message(),
                "Excel形式で保存できるのは 65532 件・256 列までです。CSV形式で保存してください。"
                "Excel(xlsx)形式（1048575 件・16384 列まで）でも保存できます。")
          << c.what;
      EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
      continue;
    }
    const auto sheet = ParseBiff(ReadAll(path));
    ASSERT_TRUE(sheet.wellFormed) << c.what;
    EXPECT_EQ(sheet.dimensionRows, c.records + 3) << c.what;
    EXPECT_EQ(sheet.dimensionCols, c.fields + 2) << c.what;
    ASSERT_EQ(sheet.labels.size(), (c.records + 1) * c.fields) << c.what;
    // Comparing the last label's row, column and text shows that the numbering did not wrap on the
    // way to the largest sheet.
    const test::BiffLabel& last = sheet.labels.back();
    EXPECT_EQ(last.row, c.records) << c.what;
    EXPECT_EQ(last.col, c.fields - 1) << c.what;
    EXPECT_EQ(last.text, std::to_string(c.records - 1) + "/" + std::to_string(c.fields - 1)) << c.what;
  }
}

TEST(ExcelExport, ASaveFailureCarriesTheWritersText) {
  TempDir dir;
  const std::string path = (dir / "missing" / "x.xls").string();
  const ExportOutcome r = ExportResult(MakeStore({"a"}, {{"1"}}), ExportFormat::Xls, path);
  // Filling succeeded and only saving failed, so the cause appears in status while filled stays
  // true.
  EXPECT_TRUE(r.filled);
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.status.message(), "ファイル " + path + " を保存できません。保存先のフォルダが見つかりません。");
}

// A disk that fills up while the sheet is written: the old file stays byte for byte and no
// temporary file is left.
TEST(ExcelExport, AFullDiskLeavesTheOldFileWhole) {
  // The disk has room for the old file of about 100 KB but not for a new sheet of more than 2 MB
  // beside it.
  test::TmpfsMount disk(512 * 1024);
  VINTREL_NEED_TMPFS(disk);
  const auto path = disk / "old.xls";
  std::string old;
  for (int i = 0; old.size() < 100 * 1024; ++i) old += "old sheet " + std::to_string(i) + "\n";
  test::WriteAll(path, old);
  std::vector<std::vector<test::Cell>> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back({std::to_string(i), std::string(90, 'x')});
  const ExportOutcome r = ExportResult(MakeStore({"n", "v"}, rows), ExportFormat::Xls, path.string());
  EXPECT_TRUE(r.filled);
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.status.message(), "ファイル " + path.string() + " を保存できません。ディスクの空き容量が足りません。");
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(test::Names(disk.path()), std::vector<std::string>{"old.xls"});
}

TEST(ExcelExport, ReplacesAnExistingFile) {
  TempDir dir;
  const auto path = dir / "old.xls";
  test::WriteAll(path, std::string(5000, 'z'));
  ASSERT_TRUE(ExportResult(MakeStore({"ID"}, {{"7"}}), ExportFormat::Xls, path.string()).status);
  // The old file had 5,000 bytes; exactly 153 means that none of them remain after the new sheet.
  EXPECT_EQ(ReadAll(path).size(), 153u);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro of its own, Clang through __has_feature. The nested
// test is needed because a compiler without __has_feature could not parse the call.
#define VINTREL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VINTREL_ASAN 1
#endif
#endif

// Memory running out while the sheet is filled: the file is still written with the cells
// before the failure, whole, and the failure is told apart from a failed save.
TEST(ExcelExport, AFillingFailureStillWritesTheCellsBefore) {
#ifdef VINTREL_ASAN
  // AddressSanitizer reserves a huge range of addresses for its shadow memory, so a limit near the
  // current size cannot be used with it.
  SKIP_NOT_APPLICABLE("an address space limit does not work under AddressSanitizer");
#else
  // The first number in statm is the process's whole address space in pages, the quantity that
  // RLIMIT_AS limits.
  const auto addressSpaceBytes = [] {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  };
  TempDir dir;
  const auto path = dir / "partial.xls";
  constexpr std::size_t kRecords = 65532;
  ResultStore store = MakeStore({"a", "b", "c", "d"}, {});
  // Each value has 6 + 240 = 246 characters, short enough not to be cut, and makes a label of 258
  // bytes. The 262,128 values need about 67.6 million bytes, slightly more than 64 MB
  // (67,108,864), so the buffer has to grow once more near the end.
  for (std::size_t i = 0; i < kRecords * 4; ++i) store.AppendValue(std::to_string(100000 + i) + std::string(240, 'v'));

  // The store is filled before the fork, so its memory is already part of the size the child
  // measures, and the limit does not touch the parent.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Room for the sheet's buffer to grow to 64 MB, not to its next size.
    const rlim_t room = addressSpaceBytes() + 120 * 1024 * 1024;
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    const ExportOutcome r = ExportResult(store, ExportFormat::Xls, path.string());
    // The code tells which expectation failed: 1 if filling reported success, 2 if saving failed,
    // 3 if the message differs, 0 if all is as expected.
    _exit(r.filled ? 1 : !r.status ? 2 : r.filled.message() != "メモリが不足しています" ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const std::string bytes = ReadAll(path);
  // The end record must follow the last whole cell even though filling stopped early.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\x0A\x00\x00\x00", 4));
  const auto sheet = ParseBiff(bytes);
  // More than the header but less than the full sheet, which shows that the failure really came
  // while records were being filled in.
  ASSERT_GT(sheet.labels.size(), 4u);
  ASSERT_LT(sheet.labels.size(), (kRecords + 1) * 4);
  for (std::size_t i = 0; i < sheet.labels.size(); ++i) {
    const test::BiffLabel& l = sheet.labels[i];
    // Labels run row by row with four to a row, so a gap would shift all that follow. Label 9
    // belongs in row 2, column 1, which is field 1 of record 1.
    ASSERT_EQ(l.row, i / 4);
    ASSERT_EQ(l.col, i % 4);
    ASSERT_EQ(l.text, l.row == 0 ? std::string(1, static_cast<char>('a' + l.col)) : store.Value(l.row - 1, l.col));
  }
#endif
}

}  // namespace
}  // namespace vintrel
