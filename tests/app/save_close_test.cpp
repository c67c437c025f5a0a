// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the main window: what the save command writes, the question before saving over a file
// that was not understood, a save that cannot write, two windows on one catalogue, and the ways
// that write nothing.
#include <QAction>
#include <QTableView>
#include <QTimer>

#include "base/codepage.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"

namespace vintrel {
namespace {

using test::FormTest;
using test::kCannotSave;
using test::kNo;
using test::kYes;
using test::MakeQuery;
using test::ModalAnswerer;
using test::ReadAll;
using test::Sj;
using test::StandardCatalogue;

QString SaveOverUnread(const std::filesystem::path& path) {
  return QString::fromStdString(path.string()) +
         QStringLiteral(
             "\n\nこのファイルの内容は、クエリー設定として正しく読み込めませんでした。\n"
             "保存すると、ファイルの内容がいま画面にあるクエリー設定で置き換えられます。保存しますか？");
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

}  // namespace
}  // namespace vintrel
