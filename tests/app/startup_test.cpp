// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start: loading the catalogue, the warning about one that looks wrong, the
// offer to convert it, the offers to undo saves cut off part of the way, and the query shown first.
#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <utility>

#include "app/query_text_pane.h"
#include "base/codepage.h"
#include "base/interrupted_writes.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/file_system.h"
#include "tests/interrupted_write.h"

namespace vintrel {
namespace {

using test::FormTest;
using test::GridRows;
using test::kCannotSave;
using test::kNo;
using test::kYes;
using test::MakeQuery;
using test::ModalAnswerer;
using test::ReadAll;
using test::Sj;
using test::StandardCatalogue;

const QString kUnreadable = QStringLiteral("クエリー設定ファイルが読み込めませんでした。");
const QString kNoQuery = QStringLiteral("・クエリーが一つもありません。");
const QString kLooksUtf8 = QStringLiteral("・UTF-8 で保存されているようです。Shift-JIS（CP932）で保存してください。");
const QString kBareLf = QStringLiteral("・改行が LF だけの行があります。改行は CR LF にしてください。");

// The start-up warning about a catalogue that was read but is likely not what its author meant.
QString Concerns(const std::filesystem::path& path, const QStringList& concerns) {
  return QStringLiteral("クエリー設定ファイルが正しく読み込めていない可能性があります。\n") +
         QString::fromStdString(path.string()) + "\n\n" + concerns.join('\n') +
         QStringLiteral("\n\n詳しくは「vintrel-batch --check ファイル名」で確認できます。");
}
const QString kWideEncoding =
    QStringLiteral("・UTF-16 か UTF-32 で保存されているようです。Shift-JIS（CP932）で保存してください。");

QString OfferConversion(const std::filesystem::path& path, const char* backup) {
  return QString::fromStdString(path.string()) +
         QStringLiteral("\n\nこのファイルを Shift-JIS（CP932）・CR LF に変換して読み込みますか？\n元のファイルは ") +
         backup + QStringLiteral(" として残します。");
}

QString OfferRestore(const std::filesystem::path& path, const std::filesystem::path& copy) {
  return QString::fromStdString(path.string()) +
         QStringLiteral(" の保存が途中で止まったため、内容が壊れている可能性があります。\n保存前の内容の控えが ") +
         QString::fromStdString(copy.string()) + QStringLiteral(" にあります。\n\n控えから元に戻しますか？");
}

QStringList Entries(const QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

TEST_F(FormTest, PlaceholderAloneShowsOneEmptyQuery) {
  test::WriteAll(CataloguePath(), "");
  ModalAnswerer answer;
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);  // an empty file is read, but says that it holds nothing
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
  EXPECT_EQ(answer.boxes()[0].text, Concerns(CataloguePath(), {kNoQuery}));
  EXPECT_EQ(Entries(form->ComboBox1), QStringList{QString()});
  EXPECT_EQ(Entries(form->ComboBox2), QStringList{QString()});
  EXPECT_EQ(form->ComboBox1->currentIndex(), 0);
  EXPECT_EQ(form->ComboBox2->currentIndex(), 0);
  EXPECT_EQ(form->StringGrid1->RowCount(), 2);
  EXPECT_EQ(GridRows(*form->StringGrid1), (std::vector<QStringList>{{" ", " ", ""}}));
  EXPECT_EQ(form->StringGrid1->Heading(0), QStringLiteral("パラメータ項目名"));
  EXPECT_EQ(form->StringGrid1->Heading(1), QStringLiteral("設定値"));
  EXPECT_EQ(form->StringGrid1->Heading(2), QStringLiteral("備考"));
  EXPECT_TRUE(form->Memo2->toPlainText().isEmpty());
  EXPECT_EQ(form->Memo1->Text(), "");
  EXPECT_TRUE(form->StatusText().isEmpty());
  // Saving the placeholder alone writes an empty file and closes the window. (The file is removed
  // first: one that another changed since the load would be kept as it is now.)
  std::filesystem::remove(CataloguePath());
  form->CloseForm->trigger();
  EXPECT_TRUE(std::filesystem::exists(CataloguePath()));
  EXPECT_EQ(ReadAll(CataloguePath()), "");
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, MissingCatalogueIsReportedAndTheStartGoesOn) {
  ModalAnswerer answer;
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
  EXPECT_EQ(answer.boxes()[0].text, kUnreadable + "\n" + QString::fromStdString(CataloguePath().string()) +
                                        QStringLiteral("\nクエリー設定ファイルが見つかりません。"));
  EXPECT_EQ(answer.boxes()[0].buttons, QStringList{QStringLiteral("OK")});
  EXPECT_FALSE(answer.boxes()[0].busyCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->Catalogue().size(), 1u);
  EXPECT_TRUE(form->isVisible());
  // The save command creates the file.
  form->CloseForm->trigger();
  EXPECT_TRUE(std::filesystem::exists(CataloguePath()));
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormTest, FileThatCannotBeReadWholeIsNeverSavedOver) {
  std::filesystem::create_directory(CataloguePath());
  ModalAnswerer answer;
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].text, kUnreadable + "\n" + QString::fromStdString(CataloguePath().string()) +
                                        QStringLiteral("\n通常のファイルではありません。"));
  form->CloseForm->trigger();
  ASSERT_EQ(answer.boxes().size(), 2u);
  EXPECT_EQ(answer.boxes()[1].title, QStringLiteral("エラー"));
  EXPECT_EQ(
      answer.boxes()[1].text,
      kCannotSave +
          QStringLiteral("\n起動時に設定ファイルを最後まで読み込めなかったため、保存すると他のクエリーが失われます。"));
  EXPECT_TRUE(answer.boxes()[1].informative.isEmpty());  // all in the text, all Japanese
  EXPECT_FALSE(answer.boxes()[1].busyCursor);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(std::filesystem::is_directory(CataloguePath()));
}

// A catalogue written with an ordinary Linux editor: one warning names the file and says what
// looks wrong; a well-formed catalogue (every other test here) shows nothing.
TEST_F(FormTest, ACatalogueThatLooksWrongIsNamedInOneWarning) {
  const std::string crlf = FormatCatalogue(StandardCatalogue());
  std::string lf = crlf;
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const std::string utf8 = *Cp932ToUtf8(crlf);
  std::string oneBareLf = crlf;
  oneBareLf.replace(oneBareLf.find("\r\n[title]"), 2, "\n");
  const std::pair<std::string, QStringList> cases[] = {
      {*Cp932ToUtf8(lf), {kNoQuery, kLooksUtf8, kBareLf}},
      {utf8, {kLooksUtf8}},
      {oneBareLf, {kBareLf}},
  };
  for (const auto& [bytes, concerns] : cases) {
    test::WriteAll(CataloguePath(), bytes);
    ModalAnswerer answer(kNo);  // the offer to convert declined
    auto form = Open();
    ASSERT_EQ(answer.boxes().size(), 2u);
    EXPECT_EQ(answer.boxes()[0].text, OfferConversion(CataloguePath(), "VRstartup.txt.bak"));
    EXPECT_EQ(answer.boxes()[1].title, QStringLiteral("警告"));
    EXPECT_EQ(answer.boxes()[1].text, Concerns(CataloguePath(), concerns));
    EXPECT_EQ(answer.boxes()[1].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(ReadAll(CataloguePath()), bytes);
    EXPECT_FALSE(std::filesystem::exists(CataloguePath().string() + ".bak"));
  }
  // A UTF-16 file is named as such; converting it would not help, so it is not offered.
  test::WriteAll(CataloguePath(), std::string("\xFF\xFE[\0m\0", 6));
  ModalAnswerer answer;
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].text, Concerns(CataloguePath(), {kNoQuery, kWideEncoding}));
}

// Yes converts the file, keeping the original beside it, and shows its queries at once.
TEST_F(FormTest, ACatalogueWrittenOnLinuxIsConvertedOnRequest) {
  const std::string cp932 = FormatCatalogue(StandardCatalogue());
  std::string utf8Lf = *Cp932ToUtf8(cp932);
  std::erase(utf8Lf, '\r');
  test::WriteAll(CataloguePath(), utf8Lf);
  test::WriteAll(dir_ / "VRstartup.txt.bak", "an earlier copy");
  ModalAnswerer answer(kYes);
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);  // the offer, and no warning after it
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("確認"));
  EXPECT_EQ(answer.boxes()[0].text, OfferConversion(CataloguePath(), "VRstartup.txt.bak2"));
  EXPECT_EQ(answer.boxes()[0].buttons, (QStringList{kYes, kNo}));
  EXPECT_EQ(ReadAll(CataloguePath()), cp932);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak2"), utf8Lf);
  EXPECT_EQ(ReadAll(dir_ / "VRstartup.txt.bak"), "an earlier copy");
  EXPECT_TRUE(form->Catalogue() == StandardCatalogue());
  EXPECT_EQ(form->ComboBox2->currentText(), QStringLiteral("五項目"));
  // Saving afterwards asks nothing and writes CP932 with CR LF.
  Type(FocusCell(*form, 1, 1), QStringLiteral("9"));
  form->CloseForm->trigger();
  EXPECT_EQ(answer.boxes().size(), 1u);
  QPCatalogue expected = StandardCatalogue();
  expected.Query(1, 0).Params[0].UpdateValue = "9";
  EXPECT_EQ(ReadAll(CataloguePath()), FormatCatalogue(expected));
}

// A character CP932 lacks refuses the conversion, naming its line; nothing is written, and the
// file loads as it is.
TEST_F(FormTest, AConversionThatCannotBeDoneWritesNothing) {
  const std::string utf8Lf = "[mainbegin]\n[category]社員\n[title]😀\n[mainend]\n";
  test::WriteAll(CataloguePath(), utf8Lf);
  ModalAnswerer answer(kYes);
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 3u);
  EXPECT_EQ(answer.boxes()[1].title, QStringLiteral("警告"));
  EXPECT_TRUE(answer.boxes()[1].text.startsWith(QString::fromStdString(CataloguePath().string()) +
                                                QStringLiteral(" は変換できません。3行目の文字 「😀」（U+1F600） は")))
      << answer.boxes()[1].text.toStdString();
  EXPECT_EQ(answer.boxes()[2].text, Concerns(CataloguePath(), {kNoQuery, kLooksUtf8, kBareLf}));
  EXPECT_EQ(ReadAll(CataloguePath()), utf8Lf);
  EXPECT_EQ(test::Names(dir_.path()), (std::vector<std::string>{".VRstartup.txt.lock", "VRstartup.txt"}));
}

// A save of the catalogue killed part of the way is offered to be undone before the file is
// loaded: No leaves the file and its copy, and the question comes again at the next start; Yes
// brings back the old content in the same file and loads it.
TEST_F(FormTest, ASaveCutOffPartOfTheWayIsOfferedToBeUndoneAtStartUp) {
  test::TempDir home;
  const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
  WriteCatalogue(StandardCatalogue());
  const std::string old = ReadAll(CataloguePath());
  std::filesystem::create_hard_link(CataloguePath(), dir_ / "shared.txt");  // saved in place
  const ino_t inode = test::StatOf(CataloguePath()).st_ino;
  ASSERT_TRUE(test::KillInPlaceWrite(CataloguePath(), std::string(old.size() / 2, 'x')));
  const std::string cutOff = ReadAll(CataloguePath());
  ASSERT_NE(cutOff, old);
  const std::vector<InterruptedWrite> found = FindInterruptedWrites(CataloguePath());
  ASSERT_EQ(found.size(), 1u);
  for (int start = 0; start < 2; ++start) {
    ModalAnswerer answer(kNo);
    auto form = Open();
    ASSERT_GE(answer.boxes().size(), 1u);
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("確認"));
    EXPECT_EQ(answer.boxes()[0].text, OfferRestore(CataloguePath(), found[0].copy));
    EXPECT_EQ(answer.boxes()[0].buttons, (QStringList{kYes, kNo}));
    EXPECT_EQ(ReadAll(CataloguePath()), cutOff);
    EXPECT_EQ(ReadAll(found[0].copy), old);
  }
  ModalAnswerer answer(kYes);
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 1u);  // the question only: the file loads as it was
  EXPECT_EQ(answer.boxes()[0].text, OfferRestore(CataloguePath(), found[0].copy));
  EXPECT_EQ(ReadAll(CataloguePath()), old);
  EXPECT_EQ(test::StatOf(CataloguePath()).st_ino, inode);
  EXPECT_EQ(ReadAll(dir_ / "shared.txt"), old);
  EXPECT_TRUE(form->Catalogue() == StandardCatalogue());
  EXPECT_TRUE(std::filesystem::is_empty(home / "cache" / "vintrel"));
}

// Every save of the user's that was cut off part of the way is offered, not only the
// catalogue's: a CSV saved in place over a file with two links, killed mid-row, is named in a
// question of its own, in the order the writes began. No leaves both files cut off; Yes brings
// back both old contents, by every name of the files.
TEST_F(FormTest, EverySaveCutOffPartOfTheWayIsOfferedAtStartUp) {
  test::TempDir home;
  const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
  WriteCatalogue(StandardCatalogue());
  const std::string oldCatalogue = ReadAll(CataloguePath());
  std::filesystem::create_hard_link(CataloguePath(), dir_ / "shared.txt");
  const std::filesystem::path csv = dir_ / "report.csv";
  std::string oldCsv;
  for (int i = 0; oldCsv.size() < (1u << 20); ++i) oldCsv += "\"" + std::to_string(i) + "\",\"row\"\r\n";
  test::WriteAll(csv, oldCsv);
  std::filesystem::create_hard_link(csv, dir_ / "report-link.csv");
  ASSERT_TRUE(test::KillInPlaceWrite(csv, std::string(oldCsv.size() / 2 + 3, 'x')));
  ASSERT_TRUE(test::KillInPlaceWrite(CataloguePath(), std::string(oldCatalogue.size() / 2, 'x')));
  const std::string cutCsv = ReadAll(csv);
  ASSERT_FALSE(cutCsv == oldCsv);
  const std::vector<InterruptedWrite> csvWrite = FindInterruptedWrites(csv);
  const std::vector<InterruptedWrite> catalogueWrite = FindInterruptedWrites(CataloguePath());
  ASSERT_EQ(csvWrite.size(), 1u);
  ASSERT_EQ(catalogueWrite.size(), 1u);
  {
    ModalAnswerer answer(kNo);
    auto form = Open();
    ASSERT_GE(answer.boxes().size(), 2u);
    EXPECT_EQ(answer.boxes()[0].text, OfferRestore(csv, csvWrite[0].copy));
    EXPECT_EQ(answer.boxes()[1].text, OfferRestore(CataloguePath(), catalogueWrite[0].copy));
    EXPECT_TRUE(ReadAll(csv) == cutCsv);
  }
  ModalAnswerer answer(kYes);
  auto form = Open();
  ASSERT_EQ(answer.boxes().size(), 2u);
  EXPECT_EQ(answer.boxes()[0].text, OfferRestore(csv, csvWrite[0].copy));
  EXPECT_TRUE(ReadAll(csv) == oldCsv);
  EXPECT_TRUE(ReadAll(dir_ / "report-link.csv") == oldCsv);
  EXPECT_EQ(ReadAll(CataloguePath()), oldCatalogue);
  EXPECT_TRUE(form->Catalogue() == StandardCatalogue());
  EXPECT_TRUE(std::filesystem::is_empty(home / "cache" / "vintrel"));
}

// A copy and mark planted in the backup folder, naming the catalogue by its path, device and
// inode: from another user's folder or one others may write, nothing is offered or restored;
// the warning names the folder and why, and the catalogue keeps its bytes.
TEST_F(FormTest, APlantedBackupFolderIsPointedOutAndNothingIsRestored) {
  const test::OtherUser other;
  VINTREL_NEED_OTHER_USER(other);
  for (const bool theirs : {true, false}) {
    test::TempDir home;
    const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
    const std::filesystem::path folder = home / "cache" / "vintrel";
    WriteCatalogue(StandardCatalogue());
    const std::string old = ReadAll(CataloguePath());
    std::filesystem::create_directories(folder);
    QPCatalogue planted;
    planted.AddQuery(Sj("植えた"), MakeQuery("偽物", {}, "SELECT 2"));
    test::WriteAll(folder / "VRstartup.txt.bak", FormatCatalogue(planted));
    const struct stat st = test::StatOf(CataloguePath());
    test::WriteAll(folder / "VRstartup.txt.bak.writing", std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) +
                                                             "\n" + CataloguePath().string() + "\n");
    if (theirs)
      for (const auto& name : {folder, folder / "VRstartup.txt.bak", folder / "VRstartup.txt.bak.writing"})
        other.Own(name);
    else
      std::filesystem::permissions(folder, std::filesystem::perms::all);

    ModalAnswerer answer(kYes);
    auto form = Open();
    ASSERT_EQ(answer.boxes().size(), 1u) << theirs;
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(answer.boxes()[0].text, QStringLiteral("控えのフォルダ ") + QString::fromStdString(folder.string()) +
                                          (theirs ? QStringLiteral(" は他のユーザーのものなので使いません。")
                                                  : QStringLiteral(" は他のユーザーも書き込めるので使いません。")) +
                                          QStringLiteral("途中で止まった保存を元に戻す控えも、そこからは読みません。"));
    EXPECT_EQ(ReadAll(CataloguePath()), old);
    EXPECT_TRUE(form->Catalogue() == StandardCatalogue());
  }
}

// While the question is open, the copy is swapped for a link to a file only root may read: Yes
// does not copy that file into the catalogue, and the error names the copy.
TEST_F(FormTest, ACopySwappedForALinkWhileTheQuestionIsOpenIsNotRestored) {
  test::TempDir home;
  const test::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").string());
  WriteCatalogue(StandardCatalogue());
  const std::string old = ReadAll(CataloguePath());
  std::filesystem::create_hard_link(CataloguePath(), dir_ / "shared.txt");
  ASSERT_TRUE(test::KillInPlaceWrite(CataloguePath(), std::string(old.size() / 2, 'x')));
  const std::string cutOff = ReadAll(CataloguePath());
  const std::vector<InterruptedWrite> found = FindInterruptedWrites(CataloguePath());
  ASSERT_EQ(found.size(), 1u);
  const std::filesystem::path secret = dir_ / "secret";
  test::WriteAll(secret, "root's secret");
  std::filesystem::permissions(secret, std::filesystem::perms::owner_read);

  ModalAnswerer answer(kYes);
  answer.BeforeAnswering([&, swapped = false]() mutable {
    if (std::exchange(swapped, true)) return;
    std::filesystem::rename(found[0].copy, dir_ / "kept.bak");
    std::filesystem::create_symlink(secret, found[0].copy);
  });
  auto form = Open();
  ASSERT_GE(answer.boxes().size(), 2u);
  EXPECT_EQ(answer.boxes()[0].text, OfferRestore(CataloguePath(), found[0].copy));
  EXPECT_EQ(answer.boxes()[1].title, QStringLiteral("エラー"));
  EXPECT_EQ(answer.boxes()[1].text,
            QString::fromStdString(CataloguePath().string() + " を元に戻せません。保存前の内容の控え " +
                                   found[0].copy.string() + " は自分の通常のファイルではないため使いません。"));
  EXPECT_EQ(ReadAll(CataloguePath()), cutOff);
  EXPECT_EQ(ReadAll(dir_ / "kept.bak"), old);
}

TEST_F(FormTest, FirstShowingSelectsTheFirstLoadedCategoryAndQuery) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  EXPECT_EQ(Entries(form->ComboBox1), (QStringList{QString(), QStringLiteral("社員"), QStringLiteral("受注")}));
  EXPECT_EQ(form->ComboBox1->currentIndex(), 1);
  EXPECT_EQ(Entries(form->ComboBox2),
            (QStringList{QStringLiteral("五項目"), QStringLiteral("二項目"), QStringLiteral("なし")}));
  EXPECT_EQ(form->ComboBox2->currentIndex(), 0);
  EXPECT_EQ(form->Memo2->toPlainText(), QStringLiteral("五つの値を指定します。"));
  EXPECT_EQ(form->StringGrid1->RowCount(), 6);
  EXPECT_EQ(GridRows(*form->StringGrid1)[4], (QStringList{"E", "5", QStringLiteral("五")}));
  // The pane keeps the composed text with CR LF line ends.
  EXPECT_EQ(form->Memo1->Text(), "SELECT 1,2,3\r\nFROM t WHERE d=4 AND e=5\r\n");
  EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("SELECT 1,2,3\nFROM t WHERE d=4 AND e=5\n"));
  EXPECT_TRUE(form->StatusText().isEmpty());
  EXPECT_EQ(form->focusWidget(), form->ComboBox1);

  // Entry 0 is still there and shows the empty query.
  Pick(form->ComboBox1, 0);
  EXPECT_EQ(Entries(form->ComboBox2), QStringList{QString()});
  EXPECT_EQ(GridRows(*form->StringGrid1), (std::vector<QStringList>{{" ", " ", ""}}));
  EXPECT_EQ(form->Memo1->Text(), "");
  EXPECT_TRUE(form->Memo2->toPlainText().isEmpty());
  Pick(form->ComboBox1, 2);
  EXPECT_EQ(Entries(form->ComboBox2), QStringList{QStringLiteral("受注一覧")});
  EXPECT_EQ(form->Memo1->Text(), "SELECT * FROM orders WHERE d >= '2024-01-01'\r\n");
}

}  // namespace
}  // namespace vintrel
