// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "export/export_format.h"
#include "tests/export/store_fixture.h"
#include "tests/file_system.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::MakeTypedStore;
using test::ReadAll;
using test::TempDir;
using test::TypedCell;
using K = ValueKind;

// A result with every kind of value a sheet must tell apart. The first day after Excel's
// 29 February 1900 shows that day is counted (serial 61); earlier days, which LibreOffice
// counts from another origin, are checked in xlsx_cells_test.
ResultStore EveryKind() {
  std::string long_text;
  for (int i = 0; i < 40000; ++i) long_text += "あ";
  return MakeTypedStore({{"番号", K::Integer},
                         {"金額", K::Decimal},
                         {"伝票ID", K::Integer},
                         {"コード", K::Text},
                         {"日付", K::Date},
                         {"日時", K::Timestamp},
                         {"日時TZ", K::TimestampTz},
                         {"有効", K::Boolean},
                         {"比率", K::Float},
                         {"空", K::Text},
                         {"長文", K::Text},
                         {"氏名", K::Text},
                         {"式", K::Dynamic},
                         {"時刻", K::Time}},
                        {
                            {"42", "1234.50", "1234567890123456789", "00123", "2024-02-29", "2024-03-01 12:34:56",
                             "2024-03-01 12:34:56+09", "t", "NaN", std::nullopt, long_text, "山田太郎",
                             TypedCell("3", K::Integer), "23:59:59"},
                            {"-7", "-0.5", std::nullopt, "0", "1899-12-31", "1900-03-01 06:00:00", std::nullopt, "f",
                             "1.5", std::nullopt, "短い", "\xF0\xA0\x80\x8B", TypedCell("x", K::Text), std::nullopt},
                            {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             TypedCell("2.5", K::Float), std::nullopt},
                        });
}

constexpr const char* kTitle = "売上[2024]:集計/月別*確認?\\とても長い名前の報告書です";

using test::ReadXlsx;

bool HaveOpenpyxl() { return test::HavePythonModule("openpyxl"); }

// Every cell as python3-openpyxl reads it: types, values, formats, the bold frozen header
// with its filter, the cleaned and cut sheet name.
TEST(XlsxExport, ReadBackByOpenpyxl) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  TempDir dir;
  const auto path = dir / "out.xlsx";
  const ExportOutcome r = ExportResult(EveryKind(), ExportFormat::Xlsx, path.string(), nullptr, {kTitle});
  ASSERT_TRUE(r.status) << r.status.message();
  EXPECT_EQ(r.cut, 1u);
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"out.xlsx"});

  const std::string back = ReadXlsx(path);
  std::string cells;
  std::string widths;
  std::istringstream lines(back);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("cell\t")) cells += line.substr(5) + "\n";
    if (line.starts_with("width\t")) widths += line.substr(6) + "\n";
  }
  EXPECT_TRUE(
      back.starts_with("sheets\t1\n"
                       "title\t売上_2024__集計_月別_確認__とても長い名前の報告書で\n"
                       "freeze\tA2\n"
                       "filter\tA1:N4\n"))
      << back.substr(0, 300);
  EXPECT_EQ(cells,
            "A1\ts\t1\tGeneral\t番号\n"
            "B1\ts\t1\tGeneral\t金額\n"
            "C1\ts\t1\tGeneral\t伝票ID\n"
            "D1\ts\t1\tGeneral\tコード\n"
            "E1\ts\t1\tGeneral\t日付\n"
            "F1\ts\t1\tGeneral\t日時\n"
            "G1\ts\t1\tGeneral\t日時TZ\n"
            "H1\ts\t1\tGeneral\t有効\n"
            "I1\ts\t1\tGeneral\t比率\n"
            "J1\ts\t1\tGeneral\t空\n"
            "K1\ts\t1\tGeneral\t長文\n"
            "L1\ts\t1\tGeneral\t氏名\n"
            "M1\ts\t1\tGeneral\t式\n"
            "N1\ts\t1\tGeneral\t時刻\n"
            "A2\tn\t0\tGeneral\t42\n"
            "B2\tn\t0\tGeneral\t1234.5\n"
            "C2\ts\t0\tGeneral\t1234567890123456789\n"
            "D2\ts\t0\tGeneral\t00123\n"
            "E2\td\t0\tyyyy-mm-dd\t2024-02-29 00:00:00\n"
            "F2\td\t0\tyyyy-mm-dd hh:mm:ss\t2024-03-01 12:34:56\n"
            "G2\ts\t0\tGeneral\t2024-03-01 12:34:56+09\n"
            "H2\tb\t0\tGeneral\tTrue\n"
            "I2\ts\t0\tGeneral\tNaN\n"
            "K2\ts\t0\tGeneral\tlen=32767 あ…あ\n"
            "L2\ts\t0\tGeneral\t山田太郎\n"
            "M2\tn\t0\tGeneral\t3\n"
            "N2\td\t0\thh:mm:ss\t23:59:59\n"
            "A3\tn\t0\tGeneral\t-7\n"
            "B3\tn\t0\tGeneral\t-0.5\n"
            "D3\ts\t0\tGeneral\t0\n"
            "E3\ts\t0\tGeneral\t1899-12-31\n"
            "F3\td\t0\tyyyy-mm-dd hh:mm:ss\t1900-03-01 06:00:00\n"
            "H3\tb\t0\tGeneral\tFalse\n"
            "I3\tn\t0\tGeneral\t1.5\n"
            "K3\ts\t0\tGeneral\t短い\n"
            "L3\ts\t0\tGeneral\t\xF0\xA0\x80\x8B\n"
            "M3\ts\t0\tGeneral\tx\n"
            "M4\tn\t0\tGeneral\t2.5\n");
  // Widths: the Japanese name is not cut (8 digit widths and the filter's button), the long
  // text is capped.
  EXPECT_NE(widths.find("L\t11."), std::string::npos) << widths;
  EXPECT_NE(widths.find("K\t60."), std::string::npos) << widths;
}

// A Decimal column's declared scale becomes its number cells' format, one format shared by the
// columns of a scale; the value stays the number. No scale, scale 0 and a text cell keep the
// general format, and a scale beyond Excel's 30 decimals shows 30.
TEST(XlsxExport, DecimalsShowTheirDeclaredScale) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  TempDir dir;
  const auto path = dir / "scale.xlsx";
  const ResultStore store = MakeTypedStore(
      {{"金額", K::Decimal, 2},
       {"率", K::Decimal, 3},
       {"単価", K::Decimal, 2},
       {"個数", K::Decimal, 0},
       {"自由", K::Decimal},
       {"精密", K::Decimal, 40}},
      {{"12.50", "0.125", "3", "7", "12.50", "1.5"}, {"-0.5", "12345678901234567.125", std::nullopt, "8", "2", "0"}});
  ASSERT_TRUE(ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {"t"}).status);
  std::string cells, widths;
  std::istringstream lines(ReadXlsx(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("cell\t") && line.substr(6, 2) != "1\t") cells += line.substr(5) + "\n";  // past the header
    if (line.starts_with("width\t")) widths += line.substr(6) + "\n";
  }
  EXPECT_EQ(cells,
            "A2\tn\t0\t0.00\t12.5\n"
            "B2\tn\t0\t0.000\t0.125\n"
            "C2\tn\t0\t0.00\t3\n"
            "D2\tn\t0\tGeneral\t7\n"
            "E2\tn\t0\tGeneral\t12.5\n"
            "F2\tn\t0\t0." +
                std::string(30, '0') +
                "\t1.5\n"
                "A3\tn\t0\t0.00\t-0.5\n"
                "B3\ts\t0\tGeneral\t12345678901234567.125\n"
                "D3\tn\t0\tGeneral\t8\n"
                "E3\tn\t0\tGeneral\t2\n"
                "F3\tn\t0\t0." +
                std::string(30, '0') + "\t0\n");
  // Wide enough for the decimals shown, not only for the texts: "1.5" shows 32 characters, and
  // the filter's button takes 3 more.
  EXPECT_NE(widths.find("F\t35."), std::string::npos) << widths;
}

// LibreOffice, another reader, gives the values back as text.
TEST(XlsxExport, ConvertedByLibreOffice) {
  REQUIRE_OR_SKIP(std::filesystem::exists("/usr/bin/soffice"), "no LibreOffice");
  TempDir dir;
  const auto path = dir / "lo.xlsx";
  ASSERT_TRUE(ExportResult(EveryKind(), ExportFormat::Xlsx, path.string(), nullptr, {"一覧"}).status);
  const auto r = test::RunProcess({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                   "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                                   "--outdir", (dir / "csv").string(), path.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::string csv = ReadAll(dir / "csv" / "lo.csv");
  // The cut text, 32,767 times "あ", stands as one mark.
  std::string cut;
  for (int i = 0; i < 32767; ++i) cut += "あ";
  if (const std::size_t at = csv.find("\"" + cut + "\""); at != std::string::npos)
    csv.replace(at + 1, cut.size(), "<cut>");
  // Texts come back quoted, numbers, dates and booleans bare, as LibreOffice shows them.
  EXPECT_EQ(
      csv,
      "\"番号\",\"金額\",\"伝票ID\",\"コード\",\"日付\",\"日時\",\"日時TZ\",\"有効\",\"比率\",\"空\",\"長文\",\"氏名\","
      "\"式\",\"時刻\"\n"
      "42,1234.5,\"1234567890123456789\",\"00123\",2024-02-29,2024-03-01 12:34:56,\"2024-03-01 12:34:56+09\","
      "TRUE,\"NaN\",,\"<cut>\",\"山田太郎\",3,23:59:59\n"
      "-7,-0.5,,\"0\",\"1899-12-31\",1900-03-01 06:00:00,,FALSE,1.5,,\"短い\",\"\xF0\xA0\x80\x8B\",\"x\",\n"
      ",,,,,,,,,,,,2.5,\n")
      << csv.substr(0, 400);
}

// U+FFFE and U+FFFF are valid UTF-8 but no character an XML file may hold: a text holding one
// must not make the sheet unreadable (openpyxl stops at it; LibreOffice drops it and every
// record after it without a word).
TEST(XlsxExport, NoncharactersInATextKeepTheSheetReadable) {
  REQUIRE_OR_SKIP(HaveOpenpyxl(), "no python3-openpyxl");
  TempDir dir;
  const auto path = dir / "nonchar.xlsx";
  const ResultStore store = MakeTypedStore({{"名前", K::Text}, {"番号", K::Integer}},
                                           {{"a", "1"}, {"b\xEF\xBF\xBE", "2"}, {"c\xEF\xBF\xBF", "3"}, {"d", "4"}});
  ASSERT_TRUE(ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {"t"}).status);
  const std::string back = ReadXlsx(path);
  EXPECT_NE(back.find("cell\tA5\ts\t0\tGeneral\td\n"), std::string::npos) << back;
  EXPECT_NE(back.find("cell\tB5\tn\t0\tGeneral\t4\n"), std::string::npos) << back;
}

// Excel reads "_xHHHH_" in a cell's text as the character U+HHHH (the way the file format
// writes characters XML cannot hold), so a text that holds those seven characters itself must
// have its first '_' written as "_x005F_". Each inline text is decoded here as Excel decodes it.
TEST(XlsxExport, TextsReadBackAsExcelDecodesThem) {
  TempDir dir;
  const auto path = dir / "escapes.xlsx";
  const ResultStore store = MakeTypedStore({{"v", K::Text}}, {{"_x0041_"},
                                                              {"Order_x0020_Date"},
                                                              {"a\x01"
                                                               "b"},
                                                              {"x\r\ny"},
                                                              {"_x00_"}});
  ASSERT_TRUE(ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {"t"}).status);
  const auto r = test::RunProcess({"/usr/bin/python3", "-c", R"(
import re, sys, zipfile, xml.etree.ElementTree as ET
ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
sheet = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))
for cell in sheet.iter(ns + 'c'):
    t = cell.find(ns + 'is/' + ns + 't')
    if t is not None:
        text = re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), t.text or '')
        print(cell.get('r'), text.encode('unicode_escape').decode('ascii'))
)",
                                   path.string()});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "A1 v\n"
            "A2 _x0041_\n"
            "A3 Order_x0020_Date\n"
            "A4 a\\x01b\n"
            "A5 x\\r\\ny\n"
            "A6 _x00_\n");
}

// A sheet shows a date-time to the second: a value a fraction of a second before midnight must
// not show as the next day (nor 9999-12-31's last moment as a year Excel cannot hold).
TEST(XlsxExport, FractionsOfASecondDoNotShowTheNextSecond) {
  REQUIRE_OR_SKIP(std::filesystem::exists("/usr/bin/soffice"), "no LibreOffice");
  TempDir dir;
  const auto path = dir / "late.xlsx";
  const ResultStore store =
      MakeTypedStore({{"日時", K::Timestamp}, {"時刻", K::Time}}, {{"2024-12-31 23:59:59.999999", "23:59:59.9999"},
                                                                   {"2024-03-01 12:00:00.7", "12:00:00.7"},
                                                                   {"9999-12-31 23:59:59.999999", std::nullopt}});
  ASSERT_TRUE(ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {"t"}).status);
  const auto r = test::RunProcess({"/usr/bin/soffice", "-env:UserInstallation=file://" + (dir / "profile").string(),
                                   "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1",
                                   "--outdir", (dir / "csv").string(), path.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out;
  std::istringstream lines(ReadAll(dir / "csv" / "late.csv"));
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 4u);
  const std::pair<std::string, std::string> expected[] = {
      {"2024-12-31 23:59:59", "23:59:59"}, {"2024-03-01 12:00:00", "12:00:00"}, {"9999-12-31 23:59:59", ""}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(shown[i + 1].starts_with(expected[i].first)) << shown[i + 1];
    EXPECT_NE(shown[i + 1].find("," + expected[i].second), std::string::npos) << shown[i + 1];
  }
}

TEST(XlsxExport, LimitsRefuseBeforeAnythingIsWritten) {
  std::vector<FieldInfo> many(kXlsxMaxFields + 1, FieldInfo{"c", -1});
  ResultStore wide;
  wide.SetFields(many);
  ResultStore tall;
  tall.SetFields({FieldInfo{"c", -1}});
  for (std::size_t i = 0; i < kXlsxMaxRecords + 1; ++i) tall.AppendValue("");
  TempDir dir;
  for (const ResultStore* store : {&wide, &tall}) {
    const Status fits = CheckXlsxLimits(*store);
    EXPECT_EQ(fits.kind(), StatusKind::Refused);
    EXPECT_EQ(fits.message(),
              "Excel(xlsx)形式で保存できるのは 1048575 件・16384 列までです。CSV形式で保存してください。");
    EXPECT_EQ(ExportResult(*store, ExportFormat::Xlsx, (dir / "x.xlsx").string(), nullptr, {"t"}).status.message(),
              fits.message());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  ResultStore fitting;
  fitting.SetFields(std::vector<FieldInfo>(kXlsxMaxFields, FieldInfo{"c", -1}));
  EXPECT_TRUE(CheckXlsxLimits(fitting));
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A stop, a missing folder or a full disk: the old file stays whole, nothing else is left,
// and no file stays open.
TEST(XlsxExport, AFailedOrStoppedSaveLeavesTheOldFileWhole) {
  std::vector<std::vector<TypedCell>> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back({std::to_string(i), std::string(60, 'x')});
  const ResultStore store = MakeTypedStore({{"n", K::Integer}, {"v", K::Text}}, rows);
  const std::size_t open_before = OpenDescriptors();

  TempDir dir;
  const auto path = dir / "old.xlsx";
  test::WriteAll(path, "old");
  const std::atomic<bool> stop{true};
  const ExportOutcome stopped = ExportResult(store, ExportFormat::Xlsx, path.string(), &stop, {"t"});
  EXPECT_EQ(stopped.status.kind(), StatusKind::Cancelled);
  EXPECT_EQ(ReadAll(path), "old");
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"old.xlsx"});
  EXPECT_EQ(OpenDescriptors(), open_before);

  const std::string missing = (dir / "missing" / "x.xlsx").string();
  EXPECT_EQ(ExportResult(store, ExportFormat::Xlsx, missing, nullptr, {"t"}).status.message(),
            "ファイル " + missing + " を保存できません。保存先のフォルダが見つかりません。");

  test::TmpfsMount disk(256 * 1024);
  if (disk.mounted()) {
    const auto full = disk / "old.xlsx";
    test::WriteAll(full, "old");
    const ExportOutcome r = ExportResult(store, ExportFormat::Xlsx, full.string(), nullptr, {"t"});
    EXPECT_EQ(r.status.message(), "ファイル " + full.string() + " を保存できません。ディスクの空き容量が足りません。");
    EXPECT_EQ(ReadAll(full), "old");
    EXPECT_EQ(test::Names(disk.path()), std::vector<std::string>{"old.xlsx"});
  }
  EXPECT_EQ(OpenDescriptors(), open_before);

  ASSERT_TRUE(ExportResult(store, ExportFormat::Xlsx, path.string(), nullptr, {"t"}).status);
  EXPECT_TRUE(ReadAll(path).starts_with("PK"));
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"old.xlsx"});
}

}  // namespace
}  // namespace vintrel
