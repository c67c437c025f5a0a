// SPDX-License-Identifier: GPL-3.0-or-later
// The exports through their menu commands, with the save dialog answered as a user would:
// the files' bytes (and the sheets read back by python3-xlrd and python3-openpyxl), the status
// text, the '?' and cut-text warnings, the question, the limits, the failures, the folder the
// dialogs open in, and opening the saved file through an opener that gives any result.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "app/result_grid.h"
#include "app/run_dialog.h"
#include "export/excel_export.h"
#include "export/export_format.h"
#include "opener/file_opener.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"
#include "tests/support/process.h"
#include "tests/support/spreadsheets.h"

namespace vintrel {
namespace {

using test::kNo;
using test::kYes;
using test::MakeQuery;
using test::ModalAnswerer;
using test::ReadAll;
using test::ReadXlsx;
using test::Sj;

const QString kQuestion = QStringLiteral("保存作業が終了しました、ファイルを開きますか？");
const QString kStatusBefore = QStringLiteral("前の状態");

// What the opener was asked, shared with the test after the window took the opener over.
struct OpenerLog {
  int result = open_result::kStarted;
  std::vector<std::string> paths;
  bool busyCursor = false;
  std::function<void()> during;  // looks at the window while the file is being opened
};

class FakeOpener : public FileOpener {
 public:
  explicit FakeOpener(OpenerLog& log) : log_(log) {}
  int Open(const std::string& path) override {
    log_.paths.push_back(path);
    log_.busyCursor = QApplication::overrideCursor() != nullptr;
    if (log_.during) log_.during();
    return log_.result;
  }

 private:
  OpenerLog& log_;
};

// How a save dialog looked when it was shown.
struct SeenDialog {
  QString name, filter, suffix, folder, proposed, title;
  bool confirmsOverwrite = true, native = true;
  QStringList listed;  // the files it lists, once the folder is read
};

class ExportTest : public test::FormTest {
 protected:
  void SetUp() override {
    db_ = dir_ / "data.db";
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE t(ID INTEGER, 名前 TEXT, 備考 TEXT, 更新日 TEXT);
      INSERT INTO t VALUES (1, '山田 "太郎"', 'a,b', '2024-01-01'),
                           (2, 'line1' || char(13, 10) || 'line2', NULL, ''),
                           (3, '한글', '', NULL);
      CREATE TABLE k(金額 NUMERIC(10,2), 日付 DATE, 有効 BOOLEAN, コード TEXT, 名前 TEXT, 長文 TEXT);
      INSERT INTO k VALUES (1234.5, '2024-02-29', 1, '00123', '山田😀', replace(hex(zeroblob(20000)), '0', 'x'));
    )");
    out_ = dir_ / "出力";
    std::filesystem::create_directory(out_);
    const std::string connect = test::SqliteConnect(db_);
    QPCatalogue catalogue;
    catalogue.AddQuery(Sj("試験"), MakeQuery("一覧", {}, "SELECT * FROM t ORDER BY ID", connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("大量", {},
                                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                             "WHERE x < 65533) SELECT x FROM c",
                                             connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("一件少なく", {},
                                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                             "FROM c WHERE x < 65532) SELECT x FROM c",
                                             connect.c_str()));
    std::string wide = "SELECT 0";
    for (int i = 1; i <= 256; ++i) wide += ", " + std::to_string(i);
    catalogue.AddQuery(Sj("試験"), MakeQuery("列多数", {}, wide.c_str(), connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("失敗", {}, "SELECT * FROM nowhere", connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("型[月別]", {}, "SELECT * FROM k", connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("xlsx超過", {},
                                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                             "FROM c WHERE x < 1048576) SELECT x FROM c",
                                             connect.c_str()));
    catalogue.AddQuery(Sj("試験"), MakeQuery("百万", {},
                                             "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                             "WHERE x < 1000000) SELECT x, printf('%060d', x) AS name, x * 0.5 AS f "
                                             "FROM c",
                                             connect.c_str()));
    WriteCatalogue(catalogue);
    form_ = Open();
    form_->SetFileOpener(std::make_unique<FakeOpener>(opener_));
  }

  // Runs the query at `index` of the title list.
  void Run(int index) {
    Pick(form_->ComboBox2, index);
    ModalAnswerer answer;
    form_->DoQuery->trigger();
  }

  // Gives `action`, answers its save dialog with `path` (nothing: cancels) and its boxes with
  // `button`; returns the boxes.
  std::vector<test::SeenBox> Export(QAction* action, const std::optional<QString>& path, const QString& button = kNo) {
    form_->SetStatusText(kStatusBefore);
    seen_.clear();
    ModalAnswerer answer(button, [&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      SeenDialog s{files->objectName(),
                   files->nameFilters().join(';'),
                   files->defaultSuffix(),
                   files->directory().absolutePath(),
                   edit->text(),
                   files->windowTitle(),
                   !files->testOption(QFileDialog::DontConfirmOverwrite),
                   !files->testOption(QFileDialog::DontUseNativeDialog),
                   {}};
      auto* model = files->findChild<QFileSystemModel*>();
      if (listFiles_ && model) {
        // The folder is read in the background.
        const QModelIndex folder = model->index(files->directory().absolutePath());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(folder) > 0; }, 5000));
        for (int r = 0; r < model->rowCount(folder); ++r) s.listed << model->index(r, 0, folder).data().toString();
        s.listed.sort();
      }
      seen_.push_back(s);
      if (!path) return dialog->reject();
      edit->setText(*path);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    action->trigger();
    return answer.boxes();
  }

  QString Path(std::string_view name) const { return QString::fromStdString((out_ / name).string()); }
  QString Folder() const { return QString::fromStdString(out_.string()); }

  std::filesystem::path db_, out_;
  OpenerLog opener_;
  std::unique_ptr<TMainForm> form_;
  std::vector<SeenDialog> seen_;
  bool listFiles_ = false;  // whether Export notes the files the dialog lists
};

TEST_F(ExportTest, CsvHoldsTheColumnsUpToRemarksQuotedInShiftJisAndAsksToOpenIt) {
  Run(0);
  const auto cwd = std::filesystem::current_path();
  const std::vector<test::SeenBox> boxes = Export(form_->CSV, Path("結果.csv"));

  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].name, QStringLiteral("SaveDialog1"));
  EXPECT_EQ(seen_[0].filter, QStringLiteral("CSVファイル (*.CSV)"));
  EXPECT_EQ(seen_[0].suffix, QStringLiteral("CSV"));
  EXPECT_FALSE(seen_[0].confirmsOverwrite);
  EXPECT_EQ(seen_[0].folder, QDir::currentPath());  // before any export
  static const QRegularExpression proposed(QStringLiteral("^一覧\\d{14}\\.CSV$"));
  EXPECT_TRUE(proposed.match(seen_[0].proposed).hasMatch()) << seen_[0].proposed.toStdString();

  EXPECT_EQ(ReadAll(out_ / "結果.csv"), Sj("\"ID\",\"名前\",\"備考\"\r\n"
                                           "\"1\",\"山田 \"\"太郎\"\"\",\"a,b\"\r\n"
                                           "\"2\",\"line1\r\nline2\",\"\"\r\n"
                                           "\"3\",\"??\",\"\"\r\n"));
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("結果.csv"));
  // The two characters CP932 lacks are told of before the question.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
  EXPECT_EQ(boxes[0].text,
            QStringLiteral("Shift-JISで表せない文字が 2 文字あったため、「?」に置き換えて保存しました。"));
  EXPECT_EQ(boxes[1].title, QStringLiteral("確認"));
  EXPECT_EQ(boxes[1].text, kQuestion);
  EXPECT_EQ(boxes[1].buttons, (QStringList{kYes, kNo}));
  EXPECT_FALSE(boxes[1].busyCursor);
  EXPECT_TRUE(opener_.paths.empty());

  // Afterwards: the grid shows the rows again on the record current before the save; nothing moved
  // the current directory.
  EXPECT_TRUE(form_->PubGrid->IsAttached());
  EXPECT_EQ(form_->PubGrid->resultModel()->currentRecord(), 0);
  EXPECT_EQ(form_->PubGrid->currentIndex().row(), 0);
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, TheDialogsOpenInTheLastExportsFolderAndTakeEitherLetterCase) {
  Run(0);
  test::WriteAll(out_ / "old.csv", "x");
  test::WriteAll(out_ / "OLD2.CSV", "x");
  test::WriteAll(out_ / "old.xls", "x");
  test::WriteAll(out_ / "notes.txt", "x");
  Export(form_->CSV, Path("a.CSV"));  // from the working folder, whatever it holds
  listFiles_ = true;
  // A name typed without extension gets the default one; an existing file is replaced without
  // a question.
  test::WriteAll(out_ / "b.XLS", "old");
  const std::vector<test::SeenBox> boxes = Export(form_->Excel, Path("b"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].name, QStringLiteral("SaveDialog2"));
  EXPECT_EQ(seen_[0].filter, QStringLiteral("Excelデータファイル (*.XLS)"));
  EXPECT_EQ(seen_[0].suffix, QStringLiteral("XLS"));
  EXPECT_FALSE(seen_[0].confirmsOverwrite);
  EXPECT_EQ(seen_[0].folder, Folder());
  EXPECT_TRUE(seen_[0].proposed.endsWith(QStringLiteral(".XLS")));
  EXPECT_EQ(seen_[0].listed, (QStringList{"b.XLS", "old.xls"}));
  ASSERT_EQ(boxes.size(), 2u);  // the '?' warning and the question: none before replacing
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("b.XLS"));
  EXPECT_NE(ReadAll(out_ / "b.XLS"), "old");

  Export(form_->CSV, std::nullopt);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].folder, Folder());
  EXPECT_EQ(seen_[0].listed, (QStringList{"OLD2.CSV", "a.CSV", "old.csv"}));
}

TEST_F(ExportTest, TheSheetHoldsEveryFieldAsTextAndReadsBackInXlrd) {
  Run(0);
  const std::vector<test::SeenBox> boxes = Export(form_->Excel, Path("表.xls"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, kQuestion);
  EXPECT_EQ(test::ReadXls(out_ / "表.xls"),
            "rows\t4\tcols\t4\n"
            "0\t0\tID\n0\t1\t名前\n0\t2\t備考\n0\t3\t更新日\n"
            "1\t0\t1\n1\t1\t山田 \"太郎\"\n1\t2\ta,b\n1\t3\t2024-01-01\n"
            "2\t0\t2\n2\t1\tline1\r\nline2\n2\t2\t\n2\t3\t\n"
            "3\t0\t3\n3\t1\t??\n3\t2\t\n3\t3\t\n");  // empty and NULL alike: empty text cells
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("表.xls"));
  EXPECT_EQ(form_->PubGrid->resultModel()->currentRecord(), 0);
  EXPECT_TRUE(form_->PubGrid->IsAttached());
}

// A scheduled report writes exactly the bytes the window's commands write for the same query,
// in every format of the table; the workbook the same cells (it holds the time it was made).
TEST_F(ExportTest, TheBatchProgramWritesTheSameBytesAsTheWindow) {
  Run(0);
  for (const ExportFormatRow& format : ExportFormats()) {
    const std::string option(format.batchOption);
    SCOPED_TRACE(option);
    const std::string window = "窓" + option.substr(2) + std::string(format.extension);
    const std::string batch = "batch" + option.substr(2) + std::string(format.extension);
    QAction* item = form_->ExportItem(format.format);
    ASSERT_NE(item, nullptr);
    Export(item, Path(window));
    const test::ProcessResult run =
        test::RunProcess({VINTREL_BATCH_BINARY, "--catalogue", CataloguePath().string(), "--category", "試験",
                          "--title", "一覧", option, (out_ / batch).string(), "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto content = [&](const std::string& name) {
      return format.format == ExportFormat::Xlsx ? ReadXlsx(out_ / name) : ReadAll(out_ / name);
    };
    const std::string written = content(window);
    EXPECT_FALSE(written.empty()) << window;
    EXPECT_EQ(content(batch), written);
  }
}

// The typed workbook through its menu command: its own dialog, the sheet named after the
// title, typed cells (NUMERIC(10,2) with two decimals shown), the cut-text warning before the
// question; vintrel-batch --xlsx gives the same cells.
TEST_F(ExportTest, TheWorkbookHoldsTypedCellsAndTheBatchProgramTheSame) {
  QStringList file;
  for (QAction* a : form_->FileOpen->actions()) file << a->text();
  EXPECT_EQ(file, (QStringList{QStringLiteral("CSV形式で保存(&S)"), QStringLiteral("Excel形式で保存(&E)"),
                               QStringLiteral("Excel(xlsx)形式で保存(&X)"), QStringLiteral("CSV(UTF-8)形式で保存(&U)"),
                               QString(), QStringLiteral("保存せずに閉じる(&Q)")}));
  Run(5);
  const std::vector<test::SeenBox> boxes = Export(form_->Xlsx, Path("型.xlsx"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].name, QStringLiteral("SaveDialog3"));
  EXPECT_EQ(seen_[0].filter, QStringLiteral("Excel ブック (*.xlsx)"));
  EXPECT_EQ(seen_[0].suffix, QStringLiteral("xlsx"));
  EXPECT_FALSE(seen_[0].confirmsOverwrite);
  static const QRegularExpression proposed(QStringLiteral("^型\\[月別\\]\\d{14}\\.xlsx$"));
  EXPECT_TRUE(proposed.match(seen_[0].proposed).hasMatch()) << seen_[0].proposed.toStdString();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
  EXPECT_EQ(
      boxes[0].text,
      QStringLiteral("Excelのセルに入りきらない長い文字列が 1 件あったため、32767 文字までに切り詰めて保存しました。"));
  EXPECT_EQ(boxes[1].text, kQuestion);
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("型.xlsx"));
  EXPECT_TRUE(form_->PubGrid->IsAttached());

  const std::string sheet = ReadXlsx(out_ / "型.xlsx");
  for (const char* line : {"title\t型_月別_\n", "freeze\tA2\n", "filter\tA1:F2\n", "cell\tA1\ts\t1\tGeneral\t金額\n",
                           "cell\tA2\tn\t0\t0.00\t1234.5\n", "cell\tB2\td\t0\tyyyy-mm-dd\t2024-02-29 00:00:00\n",
                           "cell\tC2\tb\t0\tGeneral\tTrue\n", "cell\tD2\ts\t0\tGeneral\t00123\n",
                           "cell\tE2\ts\t0\tGeneral\t山田😀\n", "cell\tF2\ts\t0\tGeneral\tlen=32767 x…x\n"})
    EXPECT_NE(sheet.find(line), std::string::npos) << line << "\n" << sheet;

  const test::ProcessResult run =
      test::RunProcess({VINTREL_BATCH_BINARY, "--catalogue", CataloguePath().string(), "--category", "試験", "--title",
                        "型[月別]", "--xlsx", (out_ / "batch.xlsx").string(), "--quiet"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadXlsx(out_ / "batch.xlsx"), sheet);
}

// The grid keeps the last result when another query is shown: the file, the workbook's sheet
// are named after the query whose rows they hold, not the one selected since.
TEST_F(ExportTest, AResultIsNamedAfterTheQueryThatMadeItNotTheSelectedOne) {
  Run(5);
  Pick(form_->ComboBox2, 0);
  ASSERT_EQ(form_->ComboBox2->currentText(), QStringLiteral("一覧"));
  Export(form_->Xlsx, Path("後で.xlsx"));
  ASSERT_EQ(seen_.size(), 1u);
  static const QRegularExpression proposed(QStringLiteral("^型\\[月別\\]\\d{14}\\.xlsx$"));
  EXPECT_TRUE(proposed.match(seen_[0].proposed).hasMatch()) << seen_[0].proposed.toStdString();
  EXPECT_NE(ReadXlsx(out_ / "後で.xlsx").find("title\t型_月別_\n"), std::string::npos);
}

// A sort and a filter: the exports save the records shown, in the order shown, and the dialog
// and the status text say how many; the sheet's limit counts the records shown.
TEST_F(ExportTest, ASortOrAFilterSavesTheRecordsShownAndSaysHowMany) {
  Run(0);
  auto* filter = form_->findChild<QLineEdit*>(QStringLiteral("FilterBox"));
  ASSERT_NE(filter, nullptr);
  form_->PubGrid->SortByColumn(0);
  form_->PubGrid->SortByColumn(0);
  Export(form_->CsvUtf8, Path("降順.csv"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].title, QStringLiteral("表示中の 3 件を保存"));
  EXPECT_EQ(ReadAll(out_ / "降順.csv"),
            "\xEF\xBB\xBF\"ID\",\"名前\",\"備考\"\r\n"
            "\"3\",\"한글\",\"\"\r\n"
            "\"2\",\"line1\r\nline2\",\"\"\r\n"
            "\"1\",\"山田 \"\"太郎\"\"\",\"a,b\"\r\n");
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("降順.csv") + QStringLiteral("（表示中の 3 件）"));

  filter->setText(QStringLiteral("ＬＩＮＥ"));
  Export(form_->CsvUtf8, Path("絞り込み.csv"));
  EXPECT_EQ(seen_[0].title, QStringLiteral("表示中の 1 件を保存"));
  EXPECT_EQ(ReadAll(out_ / "絞り込み.csv"),
            "\xEF\xBB\xBF\"ID\",\"名前\",\"備考\"\r\n\"2\",\"line1\r\nline2\",\"\"\r\n");

  // Neither: the dialog's own title and today's bytes.
  filter->clear();
  form_->PubGrid->SortByColumn(0);
  Export(form_->CSV, Path("そのまま.csv"));
  EXPECT_FALSE(seen_[0].title.startsWith(QStringLiteral("表示中"))) << seen_[0].title.toStdString();
  EXPECT_EQ(ReadAll(out_ / "そのまま.csv"), Sj("\"ID\",\"名前\",\"備考\"\r\n"
                                               "\"1\",\"山田 \"\"太郎\"\"\",\"a,b\"\r\n"
                                               "\"2\",\"line1\r\nline2\",\"\"\r\n"
                                               "\"3\",\"??\",\"\"\r\n"));
  EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + Path("そのまま.csv"));

  // 65,533 records are too many for the sheet; the ten holding 6553 are not.
  Run(1);
  Export(form_->Excel, Path("多すぎ.XLS"));
  EXPECT_TRUE(seen_.empty());
  form_->findChild<QLineEdit*>(QStringLiteral("FilterBox"))->setText(QStringLiteral("6553"));
  Export(form_->Excel, Path("十件.XLS"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].title, QStringLiteral("表示中の 10 件を保存"));
  EXPECT_EQ(test::ReadXls(out_ / "十件.XLS"),
            "rows\t11\tcols\t1\n0\t0\tx\n1\t0\t6553\n2\t0\t16553\n3\t0\t26553\n4\t0\t36553\n"
            "5\t0\t46553\n6\t0\t56553\n7\t0\t65530\n8\t0\t65531\n9\t0\t65532\n10\t0\t65533\n");
}

// The UTF-8 CSV through its menu command: the CSV dialog's filter, nothing replaced and no
// warning; vintrel-batch --csv-utf8 writes the same bytes.
TEST_F(ExportTest, TheUtf8CsvKeepsEveryCharacterAndTheBatchProgramTheSameBytes) {
  Run(0);
  const std::vector<test::SeenBox> boxes = Export(form_->CsvUtf8, Path("utf8.csv"));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].name, QStringLiteral("SaveDialog4"));
  EXPECT_EQ(seen_[0].filter, QStringLiteral("CSVファイル (*.CSV)"));
  EXPECT_EQ(seen_[0].suffix, QStringLiteral("CSV"));
  static const QRegularExpression proposed(QStringLiteral("^一覧\\d{14}\\.CSV$"));
  EXPECT_TRUE(proposed.match(seen_[0].proposed).hasMatch()) << seen_[0].proposed.toStdString();
  ASSERT_EQ(boxes.size(), 1u);  // the question alone: nothing was replaced
  EXPECT_EQ(boxes[0].text, kQuestion);
  const std::string written = ReadAll(out_ / "utf8.csv");
  EXPECT_EQ(written,
            "\xEF\xBB\xBF\"ID\",\"名前\",\"備考\"\r\n"
            "\"1\",\"山田 \"\"太郎\"\"\",\"a,b\"\r\n"
            "\"2\",\"line1\r\nline2\",\"\"\r\n"
            "\"3\",\"한글\",\"\"\r\n");
  const test::ProcessResult run =
      test::RunProcess({VINTREL_BATCH_BINARY, "--catalogue", CataloguePath().string(), "--category", "試験", "--title",
                        "一覧", "--csv-utf8", (out_ / "batch.csv").string(), "--quiet"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadAll(out_ / "batch.csv"), written);
}

TEST_F(ExportTest, TheWorkbookRefusesMoreRecordsThanItHoldsBeforeTheDialog) {
  Run(6);
  const std::vector<test::SeenBox> boxes = Export(form_->Xlsx, Path("多すぎ.xlsx"));
  EXPECT_TRUE(seen_.empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
  EXPECT_EQ(
      boxes[0].text,
      QStringLiteral("Excel(xlsx)形式で保存できるのは 1048575 件・16384 列までです。CSV形式で保存してください。"));
  EXPECT_FALSE(std::filesystem::exists(out_ / "多すぎ.xlsx"));
  EXPECT_EQ(form_->StatusText(), kStatusBefore);
  // The CP932 sheet's limit lies far below; the UTF-8 CSV has none.
  Export(form_->CsvUtf8, std::nullopt);
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(ExportTest, TheSheetRefusesMoreRecordsOrFieldsThanItHoldsBeforeTheDialog) {
  for (int query : {1, 3}) {
    Run(query);
    const std::vector<test::SeenBox> boxes = Export(form_->Excel, Path("多すぎ.xls"));
    EXPECT_TRUE(seen_.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].text, QString::fromUtf8(kExcelLimitMessage.data(), kExcelLimitMessage.size()));
    EXPECT_FALSE(std::filesystem::exists(out_ / "多すぎ.xls"));
    EXPECT_EQ(form_->StatusText(), kStatusBefore);
  }
  // 65,532 records fit; the CSV export takes any number.
  Run(2);
  Export(form_->Excel, std::nullopt);
  EXPECT_EQ(seen_.size(), 1u);
  Run(1);
  Export(form_->CSV, Path("多い.csv"));
  std::uintmax_t size = std::string("\"x\"\r\n").size();
  for (int x = 1; x <= 65533; ++x) size += std::to_string(x).size() + 4;
  EXPECT_EQ(std::filesystem::file_size(out_ / "多い.csv"), size);
}

TEST_F(ExportTest, AFileThatCannotBeWrittenGoesToTheGeneralReport) {
  Run(0);
  // A device in place of a file.
  std::filesystem::create_symlink("/dev/full", out_ / "full.csv");
  std::filesystem::create_symlink("/dev/full", out_ / "full.xls");
  for (QAction* action : {form_->CSV, form_->Excel}) {
    const QString path = Path(action == form_->CSV ? "full.csv" : "full.xls");
    const std::vector<test::SeenBox> boxes = Export(action, path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Vintrel"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].text, QStringLiteral("ファイル %1 を保存できません。通常のファイルではありません。").arg(path));
    EXPECT_FALSE(boxes[0].busyCursor);
    EXPECT_EQ(form_->StatusText(), kStatusBefore);
    EXPECT_TRUE(form_->PubGrid->IsAttached());
  }
}

// A save runs beside the window behind the run dialog: "保存中" and the records saved of all.
// Cancelled while the records are written, or in libxlsxwriter's closing step that cannot be
// interrupted, it ends at once: the old file whole, nothing new left once the next
// save has started, the status text saying so and no box after it.
TEST_F(ExportTest, ASaveShowsItsProgressAndACancelKeepsTheOldFile) {
  Run(7);
  ASSERT_EQ(form_->PubGrid->resultModel()->rowCount(), 1000000);
  struct Case {
    QAction* action;
    const char* name;
    bool inClosingStep;  // cancelled once every record was written
  };
  for (const Case& c : {Case{form_->Xlsx, "old.xlsx", false}, Case{form_->Xlsx, "old2.xlsx", true}}) {
    SCOPED_TRACE(c.name);
    test::WriteAll(out_ / c.name, "old content");
    QStringList texts;
    QElapsedTimer sinceCancel;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      RunDialog* dialog = RunDialog::Current();
      if (!dialog || sinceCancel.isValid()) return;
      const QLabel* count = dialog->findChild<QLabel*>(QStringLiteral("RecordsLabel"));
      if (!count || !count->isVisible()) return;
      static const QRegularExpression progress(QStringLiteral("^([0-9,]+) 件 / 1,000,000 件$"));
      const QRegularExpressionMatch m = progress.match(count->text());
      if (!m.hasMatch()) return;
      if ((m.captured(1) == QStringLiteral("1,000,000")) != c.inClosingStep) return;
      for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
      sinceCancel.start();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    watch.start(1);
    const std::vector<test::SeenBox> boxes = Export(c.action, Path(c.name));
    ASSERT_TRUE(sinceCancel.isValid()) << "the save ended before it was cancelled";
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(texts.contains(QStringLiteral("保存中"))) << texts.join('|').toStdString();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form_->StatusText(), QStringLiteral("保存を中止しました"));
    EXPECT_EQ(ReadAll(out_ / c.name), "old content");
    EXPECT_TRUE(form_->PubGrid->IsAttached());
  }
  // The next save waits for one left to finish in the background: nothing of it remains.
  Run(0);
  Export(form_->CSV, Path("next.csv"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"next.csv", "old.xlsx", "old2.xlsx"}));
}

TEST_F(ExportTest, NothingHappensWithoutAResultOrWhenTheDialogIsCancelled) {
  for (QAction* action : {form_->CSV, form_->Excel}) {
    EXPECT_TRUE(Export(action, Path("x")).empty());
    EXPECT_TRUE(seen_.empty());
  }
  Run(4);  // fails: no result afterwards either
  for (QAction* action : {form_->CSV, form_->Excel}) {
    EXPECT_TRUE(Export(action, Path("x")).empty());
    EXPECT_TRUE(seen_.empty());
  }
  Run(0);
  for (QAction* action : {form_->CSV, form_->Excel}) {
    EXPECT_TRUE(Export(action, std::nullopt).empty());
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(form_->StatusText(), kStatusBefore);
    EXPECT_TRUE(form_->PubGrid->IsAttached());
    EXPECT_EQ(form_->PubGrid->resultModel()->currentRecord(), 0);
  }
  EXPECT_TRUE(std::filesystem::is_empty(out_));
}

TEST_F(ExportTest, YesOpensTheSavedFileUnderTheBusyCursor) {
  Run(0);
  opener_.result = open_result::kNoAssoc;
  // The grid shows no rows until the question has been answered and the file opened.
  opener_.during = [this] { EXPECT_FALSE(form_->PubGrid->IsAttached()); };
  const std::vector<test::SeenBox> boxes = Export(form_->CSV, Path("開く.csv"), kYes);
  EXPECT_TRUE(form_->PubGrid->IsAttached());
  ASSERT_EQ(opener_.paths, std::vector<std::string>{(out_ / "開く.csv").string()});
  EXPECT_TRUE(opener_.busyCursor);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].title, QStringLiteral("Vintrel"));
  EXPECT_EQ(boxes[2].text, QStringLiteral("起動エラー\n\n[") + Path("開く.csv") +
                               QStringLiteral("]\n\nファイル拡張子と関連していたアプリケーションが見つかりません。"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ExportTest, KanrenBootExplainsTheFailuresThatHaveATextAndNothingElse) {
  const QString path = QStringLiteral("/tmp/保存 [1] 先/結果 一覧 [最新].CSV");
  const std::pair<int, const char*> explained[] = {
      {2, "指定されたファイルが見つかりません。"},
      {3, "指定されたパスが見つかりません。"},
      {5, "オペレーティングシステムは、指定されたファイルに対してアクセスを拒絶しました。"},
      {31, "ファイル拡張子と関連していたアプリケーションが見つかりません。"},
      {32, "指定されたダイナミック・リンク・ライブラリが見つかりません。"},
  };
  for (const auto& [result, text] : explained) {
    opener_.result = result;
    ModalAnswerer answer;
    form_->KanrenBoot(path);
    ASSERT_EQ(answer.boxes().size(), 1u) << result;
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("Vintrel"));
    EXPECT_EQ(answer.boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(answer.boxes()[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("起動エラー\n\n[") + path + "]\n\n" + QString::fromUtf8(text));
  }
  std::vector<int> silent = {33, 42, 1, 4, 6, 7, 9, 10};
  for (int r = 12; r <= 25; ++r) silent.push_back(r);
  for (int result : silent) {
    opener_.result = result;
    ModalAnswerer answer;
    form_->KanrenBoot(path);
    EXPECT_TRUE(answer.boxes().empty()) << result;
  }
  EXPECT_EQ(opener_.paths.back(), path.toStdString());
}

}  // namespace
}  // namespace vintrel
