// SPDX-License-Identifier: GPL-3.0-or-later
// A run that fails or is cancelled after a good one: the grid keeps the good result, the line
// above it says whose it is and that the run after it failed, and a save writes it under its own
// query's name; the next good run, even of no rows, replaces it.
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/result_grid.h"
#include "app/result_pane.h"
#include "app/run_dialog.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;

const QString kFailedNote = QStringLiteral("（前回の結果。今回の実行は失敗しました）");

class FailedRunTest : public test::FormTest {
 protected:
  void SetUp() override {
    const std::filesystem::path db = dir_ / "data.db";
    test::MakeSqliteDb(db, "CREATE TABLE t(x INTEGER);");
    const std::string connect = test::SqliteConnect(db);
    const std::string missing = test::SqliteConnect(dir_ / "ない.db");
    QPCatalogue catalogue;
    const auto add = [&](const char* title, const char* sql, const std::string& where) {
      catalogue.AddQuery(Sj("試験"), MakeQuery(title, {}, sql, where.c_str()));
    };
    add("全社員一覧",
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1234) SELECT x AS NO FROM c",
        connect);
    add("表がない", "SELECT * FROM nowhere", connect);
    add("ファイルがない", "SELECT 1", missing);
    add("終わらない", test::kEndless, connect);
    add("空", "SELECT x FROM t", connect);
    WriteCatalogue(catalogue);
    form_ = Open();
  }

  // Runs the query at `index` of the title list; the boxes it showed.
  std::vector<test::SeenBox> Run(int index) {
    Pick(form_->ComboBox2, index);
    ModalAnswerer answer;
    form_->DoQuery->trigger();
    return answer.boxes();
  }

  // Cancels the run of the query at `index` through its dialog.
  std::vector<test::SeenBox> RunCancelled(int index) {
    Pick(form_->ComboBox2, index);
    QTimer clicker;
    clicker.setInterval(50);
    QObject::connect(&clicker, &QTimer::timeout, [] {
      if (RunDialog* dialog = RunDialog::Current())
        if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))) button->click();
    });
    clicker.start();
    ModalAnswerer answer;
    form_->DoQuery->trigger();
    return answer.boxes();
  }

  // Saves the shown result as CSV to `path`; the name the save dialog proposed.
  QString SaveCsv(const std::filesystem::path& path) {
    QString proposed;
    ModalAnswerer answer(test::kNo, [&](QDialog* dialog) {
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      proposed = edit->text();
      edit->setText(QString::fromStdString(path.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    form_->CSV->trigger();
    return proposed;
  }

  const ResultModel& Result() const { return *form_->PubGrid->resultModel(); }
  QString Line() const { return form_->ResultPane1->resultLine()->text(); }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(FailedRunTest, AFailedOrCancelledRunKeepsTheLastGoodResultUntilTheNextGoodOne) {
  ASSERT_TRUE(Run(0).empty());
  ASSERT_EQ(Result().rowCount(), 1234);
  EXPECT_EQ(Line(), QStringLiteral("全社員一覧 — 1,234 件"));

  struct Case {
    const char* name;
    std::function<std::vector<test::SeenBox>()> run;
  };
  const Case cases[] = {
      {"missing table", [this] { return Run(1); }},
      {"missing database file", [this] { return Run(2); }},
      {"cancelled", [this] { return RunCancelled(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<test::SeenBox> boxes = c.run();
    // The failure is still told.
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(Result().HasResult());
    ASSERT_EQ(Result().rowCount(), 1234);
    EXPECT_EQ(Result().result().Value(1233, 0), "1234");
    EXPECT_EQ(Line(), QStringLiteral("全社員一覧 — 1,234 件") + kFailedNote);
    EXPECT_TRUE(form_->ResultPane1->resultLine()->isVisibleTo(form_.get()));
  }

  // Saved under the name of the query whose rows they are, though another one is selected.
  const std::filesystem::path csv = dir_ / "前回.csv";
  const QString proposed = SaveCsv(csv);
  EXPECT_TRUE(proposed.startsWith(QStringLiteral("全社員一覧"))) << proposed.toStdString();
  const std::string saved = test::ReadAll(csv);
  EXPECT_EQ(saved.substr(0, 16), "\"NO\"\r\n\"1\"\r\n\"2\"\r\n");
  EXPECT_NE(saved.find("\"1234\"\r\n"), std::string::npos);

  // A filter keeps the note after the counts.
  form_->ResultPane1->OpenFilter();
  form_->ResultPane1->filterBox()->setText(QStringLiteral("999"));
  EXPECT_EQ(Line(), QStringLiteral("全社員一覧 — 1 件 / 1,234 件") + kFailedNote);
  form_->ResultPane1->CloseFilter();

  // A good run of no rows replaces it, and the line is the usual one again.
  ASSERT_TRUE(Run(4).empty());
  EXPECT_TRUE(Result().HasResult());
  EXPECT_EQ(Result().rowCount(), 0);
  EXPECT_EQ(Line(), QStringLiteral("空 — 0 件"));
}

TEST_F(FailedRunTest, AFailedFirstRunShowsNoResultLine) {
  ASSERT_EQ(Run(1).size(), 1u);
  EXPECT_FALSE(Result().HasResult());
  EXPECT_FALSE(form_->ResultPane1->resultLine()->isVisibleTo(form_.get()));
  ASSERT_TRUE(Run(0).empty());
  EXPECT_EQ(Line(), QStringLiteral("全社員一覧 — 1,234 件"));
}

}  // namespace
}  // namespace vintrel
