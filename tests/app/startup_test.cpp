// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up and loading, the layout and menus, query selection, the parameter
// grid, the view commands and saving.
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <iterator>
#include <utility>

#include "app/fonts.h"
#include "app/query_text_pane.h"
#include "base/interrupted_writes.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/file_system.h"
#include "tests/interrupted_write.h"
#include "workspace/compose.h"
#include "workspace/pane_text.h"

namespace vintrel {
namespace {

using test::FormTest;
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
const QString kYes = QStringLiteral("はい(&Y)");
const QString kNo = QStringLiteral("いいえ(&N)");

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

QString SaveOverUnread(const std::filesystem::path& path) {
  return QString::fromStdString(path.string()) +
         QStringLiteral(
             "\n\nこのファイルの内容は、クエリー設定として正しく読み込めませんでした。\n"
             "保存すると、ファイルの内容がいま画面にあるクエリー設定で置き換えられます。保存しますか？");
}
const QString kCannotSave =
    QStringLiteral("設定ファイルの保存ができません。\n他のプログラムで開いている等が無いか確認してください。");

QStringList Entries(const QComboBox* list) {
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
  return entries;
}

// What a font draws with.
QString Describe(const QFont& font) {
  const QFontInfo info(font);
  return QStringLiteral("%1 %2px %3").arg(info.family()).arg(info.pixelSize()).arg(info.weight());
}

// The grid's rows below the heading as (name, value, remark) shown texts.
std::vector<QStringList> GridRows(const ParamGrid& grid) {
  std::vector<QStringList> rows;
  for (int r = 1; r < grid.RowCount(); ++r)
    rows.push_back({grid.ShownCell(0, r), grid.ShownCell(1, r), grid.ShownCell(2, r)});
  return rows;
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

// The menu's way to what the window's close button does: nothing written.
TEST_F(FormTest, CloseWithoutSavingWritesNothing) {
  WriteCatalogue(StandardCatalogue());
  const std::string before = ReadAll(CataloguePath());
  auto form = Open();
  EXPECT_EQ(form->CloseWithoutSaving->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  form->StringGrid1->SetCell(1, 1, "99");
  form->CloseWithoutSaving->trigger();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(ReadAll(CataloguePath()), before);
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

// A file that held bytes the program could not read as a catalogue is not saved over without a
// question, which defaults to No; No writes nothing and keeps the window open.
TEST_F(FormTest, SavingOverAFileThatWasNotUnderstoodAsksFirst) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string utf8 = *Cp932ToUtf8(FormatCatalogue(StandardCatalogue()));
  const Case cases[] = {
      {"no query", "just some text\r\n"},
      {"UTF-8", utf8},
      {"a UTF-8 mark", "\xEF\xBB\xBF" + FormatCatalogue(StandardCatalogue())},
      {"LF line ends", "[mainbegin]\n[category]a\n"},
  };
  for (const Case& c : cases) {
    test::WriteAll(CataloguePath(), c.bytes);
    auto form = [&] {
      ModalAnswerer declined(kNo);
      return Open();
    }();
    {
      ModalAnswerer answer(kNo);
      form->CloseForm->trigger();
      ASSERT_EQ(answer.boxes().size(), 1u) << c.what;
      EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("確認"));
      EXPECT_EQ(answer.boxes()[0].text, SaveOverUnread(CataloguePath()));
      EXPECT_EQ(ReadAll(CataloguePath()), c.bytes) << c.what;
      EXPECT_TRUE(form->isVisible()) << c.what;
    }
    ModalAnswerer answer(kYes);
    form->CloseForm->trigger();
    EXPECT_EQ(answer.boxes().size(), 1u);
    EXPECT_FALSE(form->isVisible()) << c.what;
    EXPECT_EQ(ReadAll(CataloguePath()), FormatCatalogue(form->Catalogue())) << c.what;
  }
}

// The question's default and Esc are No.
TEST_F(FormTest, TheQuestionBeforeSavingOverDefaultsToNo) {
  const std::string bytes = "just some text\r\n";
  test::WriteAll(CataloguePath(), bytes);
  auto form = [&] {
    ModalAnswerer ok;
    return Open();
  }();
  for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTimer::singleShot(0, [key] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    form->CloseForm->trigger();
    EXPECT_EQ(ReadAll(CataloguePath()), bytes);
    EXPECT_TRUE(form->isVisible());
  }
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

TEST_F(FormTest, GridRowsFollowTheQueryShown) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  ASSERT_EQ(form->StringGrid1->RowCount(), 6);
  Pick(form->ComboBox2, 1);
  EXPECT_EQ(form->StringGrid1->rowCount(), 2);
  EXPECT_EQ(GridRows(*form->StringGrid1),
            (std::vector<QStringList>{{QStringLiteral("部署"), "10", QStringLiteral("部署コード")},
                                      {QStringLiteral("名前"), QStringLiteral("山田"), QStringLiteral("部分一致")}}));
  Pick(form->ComboBox2, 2);
  EXPECT_EQ(GridRows(*form->StringGrid1), (std::vector<QStringList>{{" ", " ", ""}}));
  EXPECT_EQ(form->StringGrid1->Cell(0, 1), " ");
  Pick(form->ComboBox2, 0);
  EXPECT_EQ(form->StringGrid1->RowCount(), 6);
}

TEST_F(FormTest, TypingAValueStoresEveryKeystrokeAndComposesAgain) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  Pick(form->ComboBox2, 1);
  form->DBC1->trigger();
  const QString status = form->StatusText();
  ASSERT_FALSE(status.isEmpty());

  QWidget* editor = FocusCell(*form, 1, 2);
  ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("山田"));
  const QPRec& query = form->Catalogue().Query(1, 1);
  const char* typed[] = {"佐", "佐藤", "佐藤X"};
  for (int i = 0; i < 3; ++i) {
    Type(editor, QString::fromUtf8(i == 2 ? "X" : i == 1 ? "藤" : "佐"));
    EXPECT_EQ(query.Params[1].UpdateValue, Sj(typed[i]));
    EXPECT_EQ(form->Memo1->Text(),
              Sj(std::string("SELECT * FROM employees\r\nWHERE dept = 10 AND name LIKE '%") + typed[i] + "%'\r\n"));
  }
  EXPECT_EQ(query.Params[1].InitialValue, Sj("山田"));
  EXPECT_EQ(query.Params[0].UpdateValue, "10");
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 2), QStringLiteral("佐藤X"));
  EXPECT_EQ(form->StatusText(), status);
}

TEST_F(FormTest, LongValueIsKeptWholeWhenTyped) {
  const std::string value(40000, 'v');
  QPCatalogue catalogue;
  catalogue.AddQuery(Sj("長い"), MakeQuery("長い値", {{"A", "", value.c_str()}}, "SELECT '【A】'"));
  WriteCatalogue(catalogue);
  auto form = Open();
  auto* editor = qobject_cast<QLineEdit*>(FocusCell(*form, 1, 1));
  ASSERT_NE(editor, nullptr);
  editor->end(false);
  QTest::keyClick(editor, 'w');
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, value + "w");
}

TEST_F(FormTest, RemarksColumnGivesNoEditor) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* focused = FocusCell(*form, 2, 1);
  EXPECT_EQ(focused, form->StringGrid1);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->StringGrid1->options(), ParamGrid::Options::Viewing);
  QTest::keyClicks(form->StringGrid1, "xyz");
  QTest::keyClick(form->StringGrid1, Qt::Key_F2);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->StringGrid1->ShownCell(2, 1), QStringLiteral("一"));
  EXPECT_EQ(form->Catalogue().Query(1, 0), StandardCatalogue().Query(1, 0));
  // Back in column 1 the editor is there at once.
  form->StringGrid1->setCurrentCell(0, 1);
  EXPECT_EQ(form->StringGrid1->options(), ParamGrid::Options::Editing);
  EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
}

TEST_F(FormTest, ClickingACellMakesItCurrentWithItsEditorInColumn1Only) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ComboBox1->setFocus();
  ParamGrid& grid = *form->StringGrid1;
  auto click = [&grid](int ACol, int ARow) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.model()->index(ARow - 1, ACol)).center());
  };
  click(1, 3);
  EXPECT_EQ(grid.Row(), 3);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "3");
  EXPECT_EQ(editor->geometry(), grid.visualRect(grid.model()->index(2, 1)));
  click(2, 4);
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_FALSE(grid.EditorShown());
  click(0, 2);  // the fixed column is never current
  EXPECT_EQ(grid.Col(), 2);
  EXPECT_EQ(grid.Row(), 4);
}

TEST_F(FormTest, SwitchingAwayAndBackKeepsTypedValuesAndClearsTheStatus) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QTest::keyClicks(FocusCell(*form, 1, 3), "77");
  form->DBC1->trigger();
  Pick(form->ComboBox2, 1);
  EXPECT_TRUE(form->StatusText().isEmpty());
  form->DBC1->trigger();
  Pick(form->ComboBox2, 0);
  EXPECT_TRUE(form->StatusText().isEmpty());
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 3), QStringLiteral("77"));
  EXPECT_EQ(form->Memo1->Text(), "SELECT 1,2,77\r\nFROM t WHERE d=4 AND e=5\r\n");
}

TEST_F(FormTest, ResetBringsBackTheInitialValuesIntoAnOpenEditor) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* editor = FocusCell(*form, 1, 1);
  QTest::keyClicks(editor, "9");
  form->DBC1->trigger();
  form->U1->trigger();
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, "1");
  EXPECT_EQ(form->StringGrid1->ShownCell(1, 1), "1");
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "1");
  EXPECT_EQ(form->Memo1->Text(), "SELECT 1,2,3\r\nFROM t WHERE d=4 AND e=5\r\n");
  EXPECT_TRUE(form->StatusText().isEmpty());
}

TEST_F(FormTest, RefusedCharactersLeaveTheValueAsItWas) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  Pick(form->ComboBox2, 1);
  auto* editor = qobject_cast<QLineEdit*>(FocusCell(*form, 1, 2));
  ASSERT_NE(editor, nullptr);
  editor->setCursorPosition(1);
  for (const QString& pasted :
       {QStringLiteral("a\nb"), QStringLiteral("x\ry"), QStringLiteral("café"), QString(QChar(0x1A))}) {
    form->SetStatusText(QString());
    QApplication::clipboard()->setText(pasted);
    editor->paste();
    EXPECT_EQ(editor->text(), QStringLiteral("山田")) << pasted.toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("この文字は使用できません。"));
  }
  form->SetStatusText(QString());
  Type(editor, QStringLiteral("é"));
  EXPECT_EQ(editor->text(), QStringLiteral("山田"));
  EXPECT_EQ(form->StatusText(), QStringLiteral("この文字は使用できません。"));
  EXPECT_EQ(form->Catalogue().Query(1, 1).Params[1].UpdateValue, Sj("山田"));
  // A paste the catalogue can hold goes in whole at the cursor.
  QApplication::clipboard()->setText(QStringLiteral("・佐藤"));
  editor->paste();
  EXPECT_EQ(form->Catalogue().Query(1, 1).Params[1].UpdateValue, Sj("山・佐藤田"));
}

TEST_F(FormTest, ConnectionStringIsShownWithItsPasswordsMasked) {
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=secret",
       "Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=****"},
      {"DSN=sales;UID=u;PWD=abc;", "DSN=sales;UID=u;PWD=****;"},
      {"Provider=MSDASQL; pwd = \"a;b\";Database=db", "Provider=MSDASQL; pwd =****;Database=db"},
      {"Jet OLEDB:Database Password='x;y';Mode=Read", "Jet OLEDB:Database Password=****;Mode=Read"},
      {"Data Source=売上.db;Password=秘密", "Data Source=売上.db;Password=****"},
      {"Provider=SQLite;Data Source=sample.db", "Provider=SQLite;Data Source=sample.db"},
      // Quotes inside bare values, a password inside a value, a ';' in a password, a CP932
      // character whose second byte is '}' (マ).
      {"Application Name=the team's tool;Extended Properties=\"DSN=x;PWD=Zq8Xw5\";Password=it's",
       "Application Name=the team's tool;Extended Properties=\"DSN=x;PWD=****\";Password=****"},
      {"Data Source={府中マ};Password=Zq8;Xw5", "Data Source={府中マ};Password=****"},
  };
  QPCatalogue catalogue;
  for (const auto& [connect, shown] : cases) catalogue.AddQuery(Sj("接続"), MakeQuery(shown, {}, "SELECT 1", connect));
  WriteCatalogue(catalogue);
  auto form = Open();
  for (int i = 0; i < form->ComboBox2->count(); ++i) {
    Pick(form->ComboBox2, i);
    form->DBC1->trigger();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8(cases[i].second));
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("Zq8")) ||
                 form->StatusText().contains(QStringLiteral("Xw5")))
        << form->StatusText().toStdString();
  }
}

TEST_F(FormTest, SaveAndCloseWritesTheValuesAsTheUserLeftThem) {
  QPCatalogue catalogue = StandardCatalogue();
  WriteCatalogue(catalogue);
  auto form = Open();
  Type(FocusCell(*form, 1, 5), QStringLiteral("五十"));
  form->CloseForm->trigger();
  catalogue.Query(1, 0).Params[4].UpdateValue = Sj("五十");
  EXPECT_EQ(ReadAll(CataloguePath()), FormatCatalogue(catalogue));
  EXPECT_FALSE(form->isVisible());
}

// Two windows on one catalogue and a block another appended: each save writes its own changed
// values into the file as it is now; the window that changed nothing changes nothing, and a
// value whose query is gone is named in a warning and not written.
TEST_F(FormTest, TwoWindowsAndAnOutsideEditKeepEachOthersChanges) {
  const QPCatalogue loaded = StandardCatalogue();
  WriteCatalogue(loaded);
  auto changing = Open();
  auto unchanged = Open();
  auto late = Open();
  Type(FocusCell(*changing, 1, 5), QStringLiteral("五十"));
  Pick(late->ComboBox2, 1);  // 二項目
  Type(FocusCell(*late, 1, 1), QStringLiteral("9"));

  QPCatalogue outside = loaded;
  outside.AddQuery(Sj("社員"), MakeQuery("追加", {}, "SELECT 2"));
  outside.Query(1, 1).Params[0].UpdateValue = "20";
  WriteCatalogue(outside);
  {
    ModalAnswerer answer;
    changing->CloseForm->trigger();
    unchanged->CloseForm->trigger();
    EXPECT_TRUE(answer.boxes().empty());
  }
  QPCatalogue expected = outside;
  expected.Query(1, 0).Params[4].UpdateValue = Sj("五十");
  EXPECT_EQ(ReadAll(CataloguePath()), FormatCatalogue(expected));
  EXPECT_FALSE(changing->isVisible());
  EXPECT_FALSE(unchanged->isVisible());

  // 二項目 is gone from the file now.
  QPCatalogue withoutTwo;
  for (std::size_t c = 1; c < expected.size(); ++c)
    for (const QPRec& query : expected[c].Queries)
      if (query.Title != Sj("二項目")) withoutTwo.AddQuery(expected[c].Category, query);
  WriteCatalogue(withoutTwo);
  ModalAnswerer answer;
  late->CloseForm->trigger();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
  EXPECT_EQ(
      answer.boxes()[0].text,
      QStringLiteral("設定ファイルはこの画面を開いた後に他で変更されていたため、この画面で変えた値だけを今のファイルに"
                     "保存しました。\n次の値は、そのクエリーかパラメータが今のファイルにないため、保存していません。\n"
                     "\n・カテゴリ「社員」 クエリータイトル「二項目」 パラメータ「部署」の値「9」"));
  EXPECT_EQ(ReadAll(CataloguePath()), FormatCatalogue(withoutTwo));
  EXPECT_FALSE(late->isVisible());
}

TEST_F(FormTest, ClosingAnyOtherWayWritesNothing) {
  WriteCatalogue(StandardCatalogue());
  const std::string before = ReadAll(CataloguePath());
  auto form = Open();
  QTest::keyClicks(FocusCell(*form, 1, 1), "42");
  EXPECT_TRUE(form->close());
  EXPECT_EQ(ReadAll(CataloguePath()), before);
}

TEST_F(FormTest, SaveThatCannotWriteKeepsTheWindowOpen) {
  const std::filesystem::path folder = dir_ / "gone";
  std::filesystem::create_directory(folder);
  test::WriteAll(folder / "VRstartup.txt", FormatCatalogue(StandardCatalogue()));
  auto form = std::make_unique<TMainForm>(CatalogueFile(folder / "VRstartup.txt"));
  form->show();
  QTest::keyClicks(FocusCell(*form, 1, 1), "8");
  std::filesystem::remove_all(folder);
  {
    ModalAnswerer answer;
    form->CloseForm->trigger();
    ASSERT_EQ(answer.boxes().size(), 1u);
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("エラー"));
    // The two fixed lines, then the cause.
    EXPECT_EQ(answer.boxes()[0].text, kCannotSave + QStringLiteral("\n保存先のフォルダが見つかりません。"));
    EXPECT_EQ(answer.boxes()[0].buttons, QStringList{QStringLiteral("OK")});
  }
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[0].UpdateValue, "8");
  // The command can be given again.
  std::filesystem::create_directory(folder);
  form->CloseForm->trigger();
  EXPECT_FALSE(form->isVisible());
  QPCatalogue expected = StandardCatalogue();
  expected.Query(1, 0).Params[0].UpdateValue = "8";
  EXPECT_EQ(ReadAll(folder / "VRstartup.txt"), FormatCatalogue(expected));
}

TEST_F(FormTest, LayoutOfTheFirstShowing) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Vintrel Ver.1.1.0.0"));
  EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.1.0.0"));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->centralWidget()->width(), 992);
  EXPECT_EQ(form->centralWidget()->height() + form->StatusBar1->height(), 694);
  EXPECT_EQ(form->Panel7->height(), 117);
  EXPECT_EQ(form->Splitter1->height(), 6);
  EXPECT_EQ(form->Panel1->height(), 549);
  EXPECT_EQ(form->StatusBar1->height(), 22);
  EXPECT_EQ(form->Panel8->width(), 216);
  EXPECT_EQ(form->Panel9->height(), 45);
  EXPECT_EQ(form->ComboBox1->geometry(), QRect(1, 1, 215, 21));
  EXPECT_EQ(form->ComboBox2->geometry(), QRect(1, 23, 215, 21));
  EXPECT_EQ(form->ComboBox1->maxVisibleItems(), 12);
  EXPECT_FALSE(form->ComboBox1->isEditable());
  EXPECT_EQ(form->Memo2->height(), 72);
  EXPECT_TRUE(form->Memo2->isReadOnly());
  EXPECT_EQ(form->StringGrid1->width(), 770);  // beside the lists, past Splitter3
  EXPECT_EQ(form->Splitter3->width(), 6);
  EXPECT_EQ(form->StringGrid1->columnWidth(0), 120);
  EXPECT_EQ(form->StringGrid1->columnWidth(1), 120);
  EXPECT_EQ(form->StringGrid1->columnWidth(2), 482);
  EXPECT_EQ(form->StringGrid1->rowHeight(0), 18);
  EXPECT_EQ(form->StringGrid1->horizontalHeader()->height(), 18);
  EXPECT_TRUE(form->StatusLabel->isVisible());
  EXPECT_GE(form->StatusLabel->width(), 900);  // across the whole status bar

  // The query text pane is hidden, and the result grid fills the area below the top panes.
  EXPECT_FALSE(form->Memo1->isVisible());
  EXPECT_FALSE(form->Splitter2->isVisible());
  const QRect resultArea = form->PubGrid->geometry();
  EXPECT_EQ(resultArea, form->Panel1->rect());
  form->ViewQuery->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(form->Memo1->isVisible());
  EXPECT_TRUE(form->Splitter2->isVisible());
  EXPECT_EQ(form->Memo1->geometry(), QRect(0, 0, 992, 129));
  EXPECT_EQ(form->Splitter2->geometry(), QRect(0, 129, 992, 6));
  EXPECT_EQ(form->PubGrid->mapTo(form->Panel1, QPoint(0, 0)).y(), 135);
  form->ViewQuery->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(form->Memo1->isVisible());
  EXPECT_FALSE(form->Splitter2->isVisible());
  EXPECT_EQ(form->PubGrid->geometry(), resultArea);
}

// The tip a resting pointer shows at `at` in `widget`, or nothing.
QString TipAt(QWidget* widget, QPoint at) {
  QToolTip::hideText();  // a tip fades out a moment after it is told to
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A category or title longer than its list shows its whole name as a tip, in the closed list
// and in the open one; a name that fits shows none. Widening the lists' pane makes room.
TEST_F(FormTest, ACutCategoryOrTitleShowsItsWholeNameAsATip) {
  // Wider than the screen: even the open list, which widens to its longest entry, cuts it.
  const char* longTitle =
      "月次の部署別・担当者別・得意先別の売上と粗利の一覧（前年同月比つき）月次の部署別・担当者別・得意先別の売上と粗利"
      "の一覧"
      "（前年同月比つき）月次の部署別・担当者別・得意先別の売上と粗利の一覧（前年同月比つき）";
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("営業部門の月次集計と年次集計のための問い合わせ"),
                     test::MakeQuery(longTitle, {}, "SELECT 1"));
  catalogue.AddQuery(test::Sj("営業部門の月次集計と年次集計のための問い合わせ"),
                     test::MakeQuery("短い", {}, "SELECT 1"));
  WriteCatalogue(catalogue);
  auto form = Open();
  const QString title = QString::fromUtf8(longTitle);
  EXPECT_EQ(TipAt(form->ComboBox1, form->ComboBox1->rect().center()),
            QStringLiteral("営業部門の月次集計と年次集計のための問い合わせ"));
  EXPECT_EQ(TipAt(form->ComboBox2, form->ComboBox2->rect().center()), title);

  form->ComboBox2->showPopup();
  QAbstractItemView* entries = form->ComboBox2->view();
  const QPoint first = entries->visualRect(entries->model()->index(0, 0)).center();
  const QPoint second = entries->visualRect(entries->model()->index(1, 0)).center();
  EXPECT_EQ(TipAt(entries->viewport(), first), title);
  EXPECT_EQ(TipAt(entries->viewport(), second), QString());
  form->ComboBox2->hidePopup();

  form->ComboBox2->setCurrentIndex(1);
  EXPECT_EQ(TipAt(form->ComboBox2, form->ComboBox2->rect().center()), QString());
  form->Splitter3->splitter()->setSizes({700, 286});
  QApplication::processEvents();
  EXPECT_EQ(form->Panel8->width(), 700);
  EXPECT_EQ(form->ComboBox1->width(), 699);
  EXPECT_EQ(TipAt(form->ComboBox1, form->ComboBox1->rect().center()), QString());
}

// With a large font the parameter grid's headings grow with it: neither the heading row nor
// "パラメータ項目名" is cut.
TEST_F(FormTest, AFontThatGrowsWidensTheParameterHeadings) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QFont large(QStringLiteral("IPAPGothic"));
  large.setPointSize(24);
  {
    ModalAnswerer pick([&](QDialog* dialog) {
      qobject_cast<QFontDialog*>(dialog)->setCurrentFont(large);
      dialog->accept();
    });
    form->FontSet->trigger();
  }
  QHeaderView* headings = form->StringGrid1->horizontalHeader();
  const QFontMetrics metrics(headings->font());
  EXPECT_EQ(QFontInfo(headings->font()).pointSize(), 24);
  EXPECT_GT(form->StringGrid1->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("パラメータ項目名")));
  EXPECT_GE(headings->height(), metrics.height());
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 32);  // the rows keep their rule: points + 8
}

TEST_F(FormTest, MenusHaveTheirCaptionsAndTheTimeOutItemsFormOneGroup) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QStringList bar;
  for (QAction* a : form->menuBar()->actions()) bar << a->text();
  EXPECT_EQ(bar, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("表示(&V)"), QStringLiteral("設定(&P)"),
                              QStringLiteral("【クエリー実行】(&R)"), QStringLiteral("設定を保存して閉じる(&C)")}));
  const std::pair<QAction*, const char*> items[] = {
      {form->CSV, "CSV形式で保存(&S)"},
      {form->Excel, "Excel形式で保存(&E)"},
      {form->FontSet, "フォント(&F)"},
      {form->ViewQuery, "クエリー表示(&Q)"},
      {form->DBC1, "DB接続設定表示(&C)"},
      {form->U1, "パラメータを初期値に戻す(&U)"},
      {form->N501, "5秒(&0)"},
      {form->N1011, "30秒(&1)"},
      {form->N121, "3分(&2)"},
      {form->N531, "10分(&3)"},
      {form->N01, "無制限(&4)"},
      {form->DoQuery, "【クエリー実行】(&R)"},
      {form->CloseForm, "設定を保存して閉じる(&C)"},
  };
  for (const auto& [action, caption] : items) {
    EXPECT_EQ(action->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(action->shortcut().isEmpty()) << caption;
  }
  EXPECT_EQ(form->N2->title(), QStringLiteral("時間切れ設定(&T)"));
  EXPECT_TRUE(form->N1->actions().contains(form->N2->menuAction()));
  EXPECT_FALSE(form->ViewQuery->isCheckable());

  EXPECT_TRUE(form->TimeOutGroup->isExclusive());
  const std::pair<QAction*, int> tags[] = {
      {form->N501, 5}, {form->N1011, 30}, {form->N121, 180}, {form->N531, 600}, {form->N01, 0}};
  for (const auto& [action, seconds] : tags) {
    EXPECT_EQ(action->actionGroup(), form->TimeOutGroup);
    EXPECT_EQ(action->data().toInt(), seconds);
    EXPECT_EQ(action->isChecked(), action == form->N121);
    EXPECT_EQ(action->font().bold(), action == form->N121);
  }
  form->N531->trigger();
  EXPECT_TRUE(form->N531->isChecked());
  EXPECT_FALSE(form->N121->isChecked());
}

TEST_F(FormTest, TabVisitsTheListsTheGridTheQueryTextAndTheResult) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ComboBox1->setFocus();
  auto tab = [] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tab(), form->ComboBox2);
  // In the grid the first parameter's value is the current cell, its editor open at once.
  auto* editor = qobject_cast<QLineEdit*>(tab());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(form->StringGrid1->isAncestorOf(editor));
  EXPECT_EQ(form->StringGrid1->Col(), 1);
  EXPECT_EQ(form->StringGrid1->Row(), 1);
  EXPECT_EQ(editor->text(), "1");
  EXPECT_EQ(tab(), form->PubGrid);  // the usage note and the hidden query text are passed by

  form->ViewQuery->trigger();
  form->ComboBox2->setFocus();
  tab();
  EXPECT_EQ(tab(), form->Memo1);
  EXPECT_EQ(tab(), form->PubGrid);
}

TEST_F(FormTest, ShiftTabLeavesTheEditorForTheQueryList) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* editor = FocusCell(*form, 1, 2);
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form->ComboBox2);
  EXPECT_FALSE(form->StringGrid1->EditorShown());
  EXPECT_EQ(form->Catalogue().Query(1, 0).Params[1].UpdateValue, "9");
  // Tab goes back into the grid, the editor open on the same cell.
  QTest::keyClick(form->ComboBox2, Qt::Key_Tab);
  auto* again = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), "9");
  EXPECT_EQ(form->StringGrid1->Row(), 2);
}

TEST_F(FormTest, FontCommandChangesThePanesAndTheRowHeight) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  const QString listFont = Describe(form->ComboBox1->font());
  const QString statusFont = Describe(form->StatusBar1->font());
  {
    ModalAnswerer cancel([](QDialog* dialog) { dialog->reject(); });
    form->FontSet->trigger();
  }
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 18);
  EXPECT_EQ(form->Memo2->font(), WindowFont());

  QFont chosen(QStringLiteral("IPAGothic"));
  chosen.setPointSize(12);
  ModalAnswerer pick([&](QDialog* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    // It starts from the result grid's font.
    EXPECT_EQ(fonts->currentFont().family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(fonts->currentFont()).pixelSize(), 13);
    fonts->setCurrentFont(chosen);
    fonts->accept();
  });
  form->FontSet->trigger();
  EXPECT_EQ(form->StringGrid1->DefaultRowHeight(), 20);
  EXPECT_EQ(form->StringGrid1->rowHeight(4), 20);
  for (QWidget* pane : std::initializer_list<QWidget*>{form->Memo2, form->StringGrid1, form->Memo1, form->PubGrid,
                                                       form->PubGrid->horizontalHeader()}) {
    EXPECT_EQ(QFontInfo(pane->font()).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(pane->font().pointSize(), 12);
  }
  EXPECT_EQ(Describe(form->ComboBox1->font()), listFont);
  EXPECT_EQ(Describe(form->ComboBox2->font()), listFont);
  EXPECT_EQ(Describe(form->StatusBar1->font()), statusFont);
  // New rows take the new height as well.
  Pick(form->ComboBox2, 1);
  EXPECT_EQ(form->StringGrid1->rowHeight(1), 20);
}

// A bold, underlined font from the font command reaches the panes only: the lists, the status
// text and the menu bar keep every attribute of their own fonts.
TEST_F(FormTest, BoldUnderlinedFontLeavesTheListsTheStatusBarAndTheMenuBarAlone) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  QWidget* const untouched[] = {form->ComboBox1, form->ComboBox2, form->StatusBar1, form->StatusLabel, form->menuBar()};
  std::vector<QFont> before;
  for (QWidget* w : untouched) before.push_back(w->font());
  QFont chosen(QStringLiteral("DejaVu Sans"));  // a face with a bold style (fontconfig's default)
  chosen.setPointSize(14);
  chosen.setBold(true);
  chosen.setUnderline(true);
  ModalAnswerer pick([&](QDialog* dialog) {
    auto* fonts = qobject_cast<QFontDialog*>(dialog);
    fonts->setCurrentFont(chosen);
    // The dialog matches a font's style by its translated name, so bold is picked from the
    // style list as the user picks it.
    for (QListView* list : fonts->findChildren<QListView*>()) {
      const QModelIndexList bold = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                        QStringLiteral("Bold"), 1, Qt::MatchExactly);
      if (!bold.isEmpty()) list->setCurrentIndex(bold.first());
    }
    EXPECT_TRUE(fonts->currentFont().bold());
    EXPECT_TRUE(fonts->currentFont().underline());
    fonts->accept();
  });
  form->FontSet->trigger();
  for (QWidget* pane : std::initializer_list<QWidget*>{form->Memo2, form->Memo1, form->PubGrid}) {
    EXPECT_TRUE(pane->font().underline());
    EXPECT_TRUE(pane->font().bold());
  }
  for (std::size_t i = 0; i < std::size(untouched); ++i) {
    const QFont now = untouched[i]->font();
    const char* name = untouched[i]->metaObject()->className();
    EXPECT_FALSE(now.underline()) << name;
    EXPECT_FALSE(now.bold()) << name;
    EXPECT_EQ(now.family(), before[i].family()) << name;
    EXPECT_EQ(QFontInfo(now).pixelSize(), QFontInfo(before[i]).pixelSize()) << name;
  }
}

// The lists drop down 12 entries at a time, however many they hold.
TEST_F(FormTest, ListsDropDownTwelveEntries) {
  QPCatalogue catalogue;
  for (int i = 0; i < 30; ++i) catalogue.AddQuery(Sj("分類") + std::to_string(i), MakeQuery("照会", {}, "SELECT 1"));
  WriteCatalogue(catalogue);
  auto form = Open();
  ASSERT_EQ(form->ComboBox1->count(), 31);
  for (QComboBox* list : {form->ComboBox1, form->ComboBox2}) {
    for (int i = list->count(); i < 30; ++i) list->addItem(QString::number(i));
    list->showPopup();
    QAbstractItemView* view = list->view();
    ASSERT_TRUE(view->isVisible());
    const int row = view->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_EQ(view->viewport()->height() / row, 12) << list->objectName().toStdString();
    list->hidePopup();
  }
}

TEST_F(FormTest, JapaneseFaceIsTheProportionalOne) {
  WriteCatalogue(StandardCatalogue());
  auto form = Open();
  for (QWidget* w : std::initializer_list<QWidget*>{form->StringGrid1, form->ComboBox1, form->Memo2}) {
    EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(w->font()).pixelSize(), 13);
  }
}

// A line of the usage note or of the SQL text longer than a pane shows is cut there with "…",
// never inside a pair of surrogates; the run still reads the whole text.
TEST(ShownLines, CutsOnlyTheLinesThatAreTooLong) {
  const QString atLimit(kShownLineCharacters, QLatin1Char('a'));
  const QString over = atLimit + QStringLiteral("bc");
  const QString emoji = QString(kShownLineCharacters - 1, QLatin1Char('a')) + QStringLiteral("😀z");
  const std::pair<QString, QString> cases[] = {
      {QString(), QString()},
      {QStringLiteral("short\nlines\n"), QStringLiteral("short\nlines\n")},
      {atLimit, atLimit},
      {over, atLimit + QStringLiteral("…")},
      {QStringLiteral("x\n") + over + QStringLiteral("\ny"), QStringLiteral("x\n") + atLimit + QStringLiteral("…\ny")},
      {emoji, emoji.left(kShownLineCharacters - 1) + QStringLiteral("…")},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(ShownLines(text), shown) << text.left(20).toStdString();
}

TEST_F(FormTest, AUsageNoteAndASqlLineOfAMillionCharactersAreShownCut) {
  QPCatalogue catalogue;
  const std::string note(1000000, 'n');
  const std::string literal(1000000, 'x');
  catalogue.AddQuery(test::Sj("長い"), MakeQuery("行", {}, "SELECT '" + literal + "' AS v",
                                                 "Provider=SQLite;Data Source=x.db", note.c_str()));
  WriteCatalogue(catalogue);
  auto form = Open();
  form->ViewQueryClick();
  EXPECT_EQ(form->Memo2->toPlainText(), QString(kShownLineCharacters, QLatin1Char('n')) + QStringLiteral("…"));
  EXPECT_EQ(form->Memo1->toPlainText(),
            QStringLiteral("SELECT '") + QString(kShownLineCharacters - 8, QLatin1Char('x')) + QStringLiteral("…\n"));
  EXPECT_EQ(form->Memo1->Text(), "SELECT '" + literal + "' AS v\r\n");
  EXPECT_FALSE(form->grab().isNull());
}

}  // namespace
}  // namespace vintrel
