// SPDX-License-Identifier: GPL-3.0-or-later
// The export entry: both formats write exactly what the export writers write, a result a
// format cannot hold is refused before anything is written, and a stop writes nothing.
#include "report/export_workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "export/csv_export.h"
#include "export/excel_export.h"
#include "export/export_failure.h"
#include "tests/export/store_fixture.h"
#include "tests/file_system.h"
#include "tests/sqlite_db.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::MakeStore;

ResultStore Mixed() {
  ResultStore store = MakeStore(
      {"番号", "名前", "備考", "後"},
      {{"1", "山田 \"太郎\"", "a\r\nb", "x"}, {std::nullopt, "", "😀と①", std::nullopt}, {"3", "Smith,J", "é", "y"}});
  store.MoveField(0, 1);
  return store;
}

TEST(ExportResult, EachFormatWritesTheExportWritersBytes) {
  test::TempDir dir;
  const ResultStore store = Mixed();
  // Each writer on its own, without the table.
  const auto direct = [&](RecordWriter&& writer) {
    SaveStop stop;
    EXPECT_TRUE(WriteHeld(writer, store, stop));
    return writer.replaced();
  };
  const ExportOutcome csv{Status::Ok(), Status::Ok(), direct(CsvWriter(dir / "direct.csv", CsvEncoding::Cp932))};
  const ExportOutcome xls{Status::Ok(), Status::Ok(), direct(XlsWriter(dir / "direct.xls"))};
  direct(CsvWriter(dir / "direct-utf8.csv", CsvEncoding::Utf8));
  struct Case {
    ExportFormat format;
    const char* direct;
    std::size_t replaced;
  };
  for (const Case& c :
       {Case{ExportFormat::Csv, "direct.csv", csv.replaced}, Case{ExportFormat::Xls, "direct.xls", xls.replaced},
        Case{ExportFormat::CsvUtf8, "direct-utf8.csv", 0}}) {
    const std::filesystem::path target = dir / "entry";
    test::WriteAll(target, "old");
    const ExportOutcome outcome = ExportResult(store, c.format, target);
    ASSERT_TRUE(outcome.status) << outcome.status.message();
    EXPECT_TRUE(outcome.filled);
    EXPECT_EQ(outcome.replaced, c.replaced);
    EXPECT_EQ(test::ReadAll(target), test::ReadAll(dir / c.direct)) << c.format.name();
  }
  EXPECT_EQ(csv.replaced, 2u);  // the emoji and é; ① is CP932
}

// The xlsx sheet is named after the title given, and texts cut to what a cell holds are
// counted for the warning after the save.
TEST(ExportResult, XlsxCountsCutTexts) {
  test::TempDir dir;
  const ResultStore store = MakeStore({"長文"}, {{std::string(40000, 'x')}, {"short"}, {std::string(32768, 'y')}});
  const ExportOutcome outcome = ExportResult(store, ExportFormat::Xlsx, dir / "out.xlsx", nullptr, {"一覧"});
  ASSERT_TRUE(outcome.status) << outcome.status.message();
  EXPECT_EQ(outcome.cut, 2u);
  EXPECT_EQ(outcome.replaced, 0u);
  EXPECT_EQ(CutTextsText(2),
            "Excelのセルに入りきらない長い文字列が 2 件あったため、32767 文字までに切り詰めて保存しました。");
  EXPECT_EQ(FormatInfo(ExportFormat::Xlsx)->extension, ".xlsx");
  EXPECT_EQ(FormatInfo(ExportFormat::CsvUtf8)->extension, ".CSV");
}

TEST(ExportResult, FailuresToWriteNameTheFile) {
  test::TempDir dir;
  for (const ExportFormatRow& row : ExportFormats()) {
    const std::string target = (dir / "missing" / "out").string();
    const ExportOutcome outcome = ExportResult(Mixed(), row.format, target);
    EXPECT_FALSE(outcome.status) << row.format.name();
    EXPECT_NE(outcome.status.message().find(target), std::string::npos) << outcome.status.message();
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
}

TEST(ExportResult, AResultTheSheetCannotHoldIsRefusedBeforeAnythingIsWritten) {
  test::TempDir dir;
  std::vector<std::vector<test::Cell>> rows(kExcelMaxRecords + 1, {std::string("v")});
  const ResultStore tall = MakeStore({"a"}, rows);
  std::vector<std::string> names(kExcelMaxFields + 1, "f");
  const ResultStore wide = MakeStore(names, {});
  for (const ResultStore* store : {&tall, &wide}) {
    const std::filesystem::path target = dir / "target.xls";
    test::WriteAll(target, "old");
    EXPECT_EQ(CheckExportLimits(*store, ExportFormat::Xls).kind(), StatusKind::Refused);
    const ExportOutcome outcome = ExportResult(*store, ExportFormat::Xls, target);
    EXPECT_EQ(outcome.status.kind(), StatusKind::Refused);
    EXPECT_EQ(outcome.status.message(), kExcelLimitMessage);
    EXPECT_EQ(test::ReadAll(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // CSV holds any size; xlsx these.
    EXPECT_TRUE(CheckExportLimits(*store, ExportFormat::Csv));
    EXPECT_TRUE(CheckExportLimits(*store, ExportFormat::Xlsx));
  }
  // The largest sheet still fits.
  rows.pop_back();
  EXPECT_TRUE(CheckExportLimits(MakeStore({"a"}, rows), ExportFormat::Xls));
}

TEST(ExportResult, AStopLeavesTheOldFileWholeAndNothingNew) {
  test::TempDir dir;
  // More than one block of the CSV writer: the stop is seen before the first is written.
  std::vector<std::vector<test::Cell>> rows(20000, {std::string(100, 'v')});
  const ResultStore store = MakeStore({"a"}, rows);
  const std::atomic<bool> stop{true};
  for (const ExportFormatRow& row : ExportFormats()) {
    for (const bool existed : {true, false}) {
      const std::filesystem::path target = dir / "target";
      if (existed) test::WriteAll(target, "old");
      const ExportOutcome outcome = ExportResult(store, row.format, target, &stop);
      EXPECT_EQ(outcome.status.kind(), StatusKind::Cancelled) << row.format.name();
      EXPECT_EQ(outcome.status.message(), kSaveStoppedText);
      EXPECT_EQ(test::Names(dir.path()), existed ? std::vector<std::string>{"target"} : std::vector<std::string>{});
      if (existed) {
        EXPECT_EQ(test::ReadAll(target), "old");
      }
      std::filesystem::remove(target);
    }
  }
}

// A format name no row has is refused, not saved as CSV: no file, and the query is not run.
TEST(ExportResult, AFormatNoRowHasIsRefused) {
  constexpr ExportFormat kUnknown{"ods"};
  const std::string refusal = "保存形式 ods はありません。";
  test::TempDir dir;
  test::MakeSqliteDb(dir / "data.db", "CREATE TABLE t(x INTEGER)");
  const std::filesystem::path target = dir / "out.ods";
  EXPECT_EQ(FormatInfo(kUnknown), nullptr);
  EXPECT_EQ(CheckExportLimits(Mixed(), kUnknown).message(), refusal);
  EXPECT_EQ(ExportResult(Mixed(), kUnknown, target.string()).status.message(), refusal);
  Connection connection;
  const StreamedExport done = RunAndExport(connection, {test::SqliteConnect(dir / "data.db"), "SELECT x FROM t\r\n"},
                                           {}, kUnknown, target.string(), {"t"});
  EXPECT_EQ(done.saved.status.message(), refusal);
  EXPECT_FALSE(done.run.started());
  ExportStream stream(kUnknown, target.string(), {"t"});
  EXPECT_TRUE(stream.Failed());
  ResultStore rest = Mixed();
  SaveStop stop;
  EXPECT_EQ(stream.Finish(rest, stop).status.message(), refusal);
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"data.db"});
}

// A sink of the caller's own beside the file: it sees every record once, in order, the last
// batch (which the run still holds) too, and the file still gets them all.
TEST(RunAndExport, ACallersSinkSeesEveryRecordBeforeTheFileTakesIt) {
  class Numbers : public RecordSink {
   public:
    void Records(ResultStore& store) override {
      ++batches;
      for (std::size_t row = 0; row < store.RecordCount(); ++row) seen.push_back(std::string(store.Value(row, 0)));
    }
    std::vector<std::string> seen;
    int batches = 0;
  } numbers;
  test::TempDir dir;
  test::MakeSqliteDb(dir / "data.db", "CREATE TABLE t(x INTEGER)");
  Connection connection;
  RunCallbacks callbacks;
  callbacks.records = &numbers;
  constexpr int kRecords = 5000;  // several batches
  const RunRequest request{test::SqliteConnect(dir / "data.db"),
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                               std::to_string(kRecords) + ") SELECT x FROM c\r\n"};
  const StreamedExport done =
      RunAndExport(connection, request, callbacks, ExportFormat::CsvUtf8, (dir / "out.csv").string(), {"t"});
  ASSERT_TRUE(done.run.status) << done.run.status.message();
  ASSERT_TRUE(done.saved.status) << done.saved.status.message();
  EXPECT_EQ(done.records, static_cast<std::size_t>(kRecords));
  EXPECT_GT(numbers.batches, 1);
  ASSERT_EQ(numbers.seen.size(), static_cast<std::size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(numbers.seen[static_cast<std::size_t>(i)], std::to_string(i + 1));
  const std::string csv = test::ReadAll(dir / "out.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kRecords + 1);
}

}  // namespace
}  // namespace vintrel
