// SPDX-License-Identifier: GPL-3.0-or-later
// A format row added to the table at run time, with nothing of the window changed for it: its
// item closes the File menu's save items, and saving through it shows its own dialog and
// writes its file.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>

#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/export/tab_separated_format.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

class AddedFormatTest : public test::FormTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test::AddTabSeparatedFormat()); }
};

TEST_F(AddedFormatTest, ItsItemSavesThroughItsOwnDialog) {
  const std::filesystem::path db = dir_ / "data.db";
  test::MakeSqliteDb(db, "CREATE TABLE t(ID INTEGER, 名前 TEXT); INSERT INTO t VALUES (1, '山田'), (2, NULL);");
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"),
                     test::MakeQuery("一覧", {}, "SELECT * FROM t ORDER BY ID", test::SqliteConnect(db).c_str()));
  WriteCatalogue(catalogue);
  const std::unique_ptr<TMainForm> form = Open();

  // The program's four items keep their captions and order; the added one follows them.
  QStringList items;
  for (QAction* item : form->FileOpen->actions()) items << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(items, (QStringList{QStringLiteral("CSV形式で保存(&S)"), QStringLiteral("Excel形式で保存(&E)"),
                                QStringLiteral("Excel(xlsx)形式で保存(&X)"), QStringLiteral("CSV(UTF-8)形式で保存(&U)"),
                                QStringLiteral("TSV形式で保存(&T)"), QStringLiteral("-"),
                                QStringLiteral("保存せずに閉じる(&Q)")}));
  QAction* added = form->ExportItem(test::kTabSeparated);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->objectName(), QStringLiteral("Tsv"));

  {
    test::ModalAnswerer answer;
    form->DoQuery->trigger();
  }
  const QString target = QString::fromStdString((dir_ / "一覧.tsv").string());
  QString name, filter, suffix, proposed;
  test::ModalAnswerer answer(QStringLiteral("いいえ(&N)"), [&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    name = files->objectName();
    filter = files->nameFilters().join(';');
    suffix = files->defaultSuffix();
    proposed = edit->text();
    edit->setText(target);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  added->trigger();
  EXPECT_EQ(name, QStringLiteral("SaveDialog5"));
  EXPECT_EQ(filter, QStringLiteral("TSVファイル (*.tsv)"));
  EXPECT_EQ(suffix, QStringLiteral("tsv"));
  EXPECT_TRUE(proposed.endsWith(QStringLiteral(".tsv"))) << proposed.toStdString();
  EXPECT_EQ(test::ReadAll(dir_ / "一覧.tsv"), "ID\t名前\n1\t山田\n2\t\n");
  EXPECT_EQ(form->StatusText(), QStringLiteral("保存先 ") + target);
}

}  // namespace
}  // namespace vintrel
