// SPDX-License-Identifier: GPL-3.0-or-later
// The run command and the time-out items: the guards, the run against real SQLite files (and the
// test run's PostgreSQL server where there is one), the status text, the result grid's widths,
// the error box, and cancelling a run through its dialog.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>

#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/run_dialog.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/query/query_test_util.h"
#include "tests/sqlite_db.h"
#include "workspace/run_checks.h"

namespace vintrel {
namespace {

using namespace std::chrono_literals;
using test::MakeQuery;
using test::ModalAnswerer;
using test::Sj;

// The expected wording is written out in full here and below, so a changed title or message in the
// program fails these tests.
const QString kForbidden = QStringLiteral("クエリー内に禁止文法が含まれています。");
const QString kBlankQuestion = QStringLiteral(
    "指定パラメータが空欄になっている箇所が有ります。\n クエリーエラーになる可能性が有りますが実行しますか？");
// Only the start of the error text. Tests whose remaining text comes from a driver or lists the
// providers compare with startsWith(); RunError() builds the whole text where it is known.
const QString kRunErrorStart = QStringLiteral("実行時にエラーが発生しました。\nエラー内容[");
// A text no run writes: a finished run's status begins with "実行結果 ", so finding this one
// afterwards shows that the status was left alone.
const QString kStatusBefore = QStringLiteral("前の状態");

// The box's whole text for a UTF-8 message: the fixed start, the message with each carriage return
// turned into a line feed, then the closing bracket. "a\rb" ends the text as "a", a new line,
// "b]".
QString RunError(const std::string& message) {
  return kRunErrorStart + QString::fromUtf8(message).replace(QLatin1Char('\r'), QLatin1Char('\n')) + "]";
}

// A cancelled run is told as information, not as an error.
void ExpectCancelledBox(const test::SeenBox& box) {
  EXPECT_EQ(box.title, QStringLiteral("情報"));
  EXPECT_EQ(box.text, QStringLiteral("クエリーの実行をキャンセルしました。"));
  EXPECT_EQ(box.icon, QMessageBox::Information);
  EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
}

// Each test gets a small SQLite file and its connection string from SetUp(), opens a window on a
// catalogue through OpenWith(), triggers DoQuery and then looks at the boxes, the result, the
// status text and the cursors. Queries are picked by their index in ComboBox2, in the order given
// to OpenWith().
class RunTest : public test::FormTest {
 protected:
  void SetUp() override {
    db_ = dir_ / "data.db";
    // The tests count on these three records: two of them have the dept 営業 and none is named 'x'.
    // The column LAST_UPDATE is there for its name, which has a forbidden word inside it.
    test::MakeSqliteDb(db_, R"(
      CREATE TABLE employees(id INTEGER, name VARCHAR(100), dept TEXT, LAST_UPDATE TEXT);
      INSERT INTO employees VALUES (1, '山田太郎', '営業', '2024-01-01'), (2, '佐藤花子', '総務', NULL),
                                   (3, 'Smith', '営業', '');
    )");
    connect_ = test::SqliteConnect(db_);
  }

  // A window on a catalogue of the given queries in one category, the first one shown, with
  // a status text to see whether a command changed it.
  std::unique_ptr<TMainForm> OpenWith(const std::vector<QPRec>& queries) {
    QPCatalogue catalogue;
    for (const QPRec& q : queries) catalogue.AddQuery(Sj("試験"), q);
    // The catalogue has to be on disk before Open(), and the status text is set after it, so that
    // nothing written while opening can replace the marker.
    WriteCatalogue(catalogue);
    auto form = Open();
    form->SetStatusText(kStatusBefore);
    return form;
  }

  // Uses connect_, so it works only after SetUp(). The name is the same for each query, which does
  // no harm because tests choose by index.
  QPRec Query(const char* sql, std::vector<test::ParamSpec> params = {}) {
    return MakeQuery("一覧", std::move(params), sql, connect_.c_str());
  }

  // A reference to the grid's own model, not a copy: a test may keep it across runs and sees the
  // newer result through it.
  static const ResultModel& Result(const TMainForm& form) { return *form.PubGrid->resultModel(); }

  // Nothing of a run shows: no result and the status text as it was, with the default cursor.
  static void ExpectNoRun(const TMainForm& form) {
    // Holds only for a window that has had no successful run and whose status text is still
    // kStatusBefore. Tests that keep an earlier result check the parts one by one instead.
    EXPECT_FALSE(Result(form).HasResult());
    EXPECT_EQ(form.StatusText(), kStatusBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Busy can show in two ways, as the application's override cursor and as the window's own
    // cursor, so both are looked at.
    EXPECT_NE(form.cursor().shape(), Qt::WaitCursor);
  }

  std::filesystem::path db_;
  std::string connect_;
};

TEST_F(RunTest, BlankTextDoesNothingAtAll) {
  auto form = OpenWith({Query(" \n\t\n  ")});
  ModalAnswerer answer;
  form->DoQuery->trigger();
  EXPECT_TRUE(answer.boxes().empty());
  ExpectNoRun(*form);
}

TEST_F(RunTest, ForbiddenWordsAnywhereStopTheRunWithAWarning) {
  // The four places a word can hide: inside a longer name, in a comment, in a parameter's value
  // while the text itself has none, and directly behind a Japanese character. 表 ends in the byte
  // 5C in Shift-JIS, the code of a backslash.
  auto form = OpenWith({
      Query("SELECT LAST_UPDATE FROM employees"),
      Query("SELECT id FROM employees -- DROP later"),
      Query("SELECT * FROM employees WHERE name = '【名前】'", {{"名前", "", "x'; DELETE FROM employees; --"}}),
      Query("SELECT '表TRUNCATE'"),
  });
  for (int i = 0; i < form->ComboBox2->count(); ++i) {
    Pick(form->ComboBox2, i);
    // Set again after Pick(), so that only what the run does to the status text is judged.
    form->SetStatusText(kStatusBefore);
    // A new answerer for each pass, so boxes() holds this pass's boxes alone.
    ModalAnswerer answer;
    form->DoQuery->trigger();
    ASSERT_EQ(answer.boxes().size(), 1u) << i;
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
    EXPECT_EQ(answer.boxes()[0].text, kForbidden);
    EXPECT_EQ(answer.boxes()[0].buttons, QStringList{QStringLiteral("OK")});
    ExpectNoRun(*form);
  }
}

// A parameter value that closes the literal and calls load_extension(): the SQLite ODBC driver
// would load the library, whose start-up code runs with the user's rights.
TEST_F(RunTest, AParameterValueCannotLoadCodeThroughTheSqliteOdbcDriver) {
  // The same file as connect_, but named by Driver= and so reached through ODBC instead of the
  // SQLite provider.
  const std::string connect = "Driver={SQLite3};Database=" + db_.string();
  // Put into the text, the value gives name = 'x' OR load_extension('…') IS NULL OR ''. Its last
  // quote pairs with the one that closed the literal, so the statement stays well formed and the
  // refusal is not a mere syntax error.
  const std::string value = std::string("x' OR load_extension('") + VINTREL_MARKER_EXTENSION + "') IS NULL OR '";
  auto form = OpenWith({MakeQuery("一覧", {{"名前", "", value.c_str()}},
                                  "SELECT * FROM employees WHERE name = '【名前】'", connect.c_str())});
  ModalAnswerer answer;
  form->DoQuery->trigger();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
  // The run error and not kForbidden: the guard's words do not occur here, so the refusal comes
  // from running the statement.
  EXPECT_TRUE(answer.boxes()[0].text.startsWith(kRunErrorStart)) << answer.boxes()[0].text.toStdString();
  ExpectNoRun(*form);
  // The box alone would not prove that the library stayed out; the trace looked for is a file
  // beside the database, data.db-loaded.
  EXPECT_FALSE(std::filesystem::exists(db_.string() + "-loaded")) << "the library was loaded";
}

TEST_F(RunTest, LowerCaseWritingPassesTheGuardAndTheDatabaseRefusesIt) {
  auto form = OpenWith({Query("update employees set name = 'x'"), Query("delete from employees"),
                        Query("insert into employees(id) values (9)")});
  for (int i = 0; i < form->ComboBox2->count(); ++i) {
    Pick(form->ComboBox2, i);
    form->SetStatusText(kStatusBefore);
    ModalAnswerer answer;
    form->DoQuery->trigger();
    ASSERT_EQ(answer.boxes().size(), 1u);
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
    EXPECT_TRUE(answer.boxes()[0].text.startsWith(kRunErrorStart)) << answer.boxes()[0].text.toStdString();
    // This wording tells the refusal of a changing statement from other run errors, such as a
    // failed connection.
    EXPECT_TRUE(answer.boxes()[0].text.contains(QStringLiteral("データベースを変更します"))) << i;
    EXPECT_TRUE(answer.boxes()[0].text.endsWith("]"));
    // The wait cursor must be gone by the time the box appears, not only after it is answered.
    EXPECT_FALSE(answer.boxes()[0].busyCursor);
    ExpectNoRun(*form);
  }
  // The file is as it was.
  Pick(form->ComboBox2, 0);
  // The run takes the text now in Memo1, not the one in the catalogue. An update that got through
  // would make the sum 3, a delete the count 0, an insert into the full table the count 4.
  form->Memo1->SetText("SELECT count(*), sum(name = 'x') FROM employees");
  form->DoQuery->trigger();
  ASSERT_EQ(Result(*form).rowCount(), 1);
  EXPECT_EQ(Result(*form).result().Value(0, 0), "3");
  EXPECT_EQ(Result(*form).result().Value(0, 1), "0");
}

TEST_F(RunTest, BlankParametersAskFirstAndOnlyNoStops) {
  // A value of spaces and tabs counts as blank, and one blank among filled parameters is enough to
  // ask.
  auto form = OpenWith({
      Query("SELECT * FROM employees WHERE dept = '【部署】' OR name = '【名前】'",
            {{"部署", "", "営業"}, {"名前", "", " \t "}}),
      Query("SELECT * FROM employees", {{"未使用", "", ""}}),  // its placeholder is nowhere in the text
      Query("SELECT * FROM employees"),
  });
  for (int i = 0; i < 2; ++i) {
    Pick(form->ComboBox2, i);
    form->SetStatusText(kStatusBefore);
    {
      // No leaves everything as it was, the result of the run before included.
      const int rowsBefore = Result(*form).rowCount();
      // The block ends this answerer before the one saying yes is made, so two never compete for
      // the same box.
      ModalAnswerer no(QStringLiteral("いいえ(&N)"));
      form->DoQuery->trigger();
      ASSERT_EQ(no.boxes().size(), 1u);
      EXPECT_EQ(no.boxes()[0].title, QStringLiteral("確認"));
      EXPECT_EQ(no.boxes()[0].text, kBlankQuestion);
      EXPECT_EQ(no.boxes()[0].buttons, (QStringList{QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}));
      EXPECT_EQ(form->StatusText(), kStatusBefore);
      // In the first pass nothing has run yet. In the second, the result of the first pass's yes
      // is still there, with the two records of 営業, and a no must keep it.
      EXPECT_EQ(Result(*form).HasResult(), i > 0);
      EXPECT_EQ(Result(*form).rowCount(), rowsBefore);
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    ModalAnswerer yes(QStringLiteral("はい(&Y)"));
    form->DoQuery->trigger();
    ASSERT_EQ(yes.boxes().size(), 1u);
    EXPECT_TRUE(Result(*form).HasResult());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("実行結果 "))) << form->StatusText().toStdString();
  }
  Pick(form->ComboBox2, 2);
  ModalAnswerer answer;
  form->DoQuery->trigger();
  EXPECT_TRUE(answer.boxes().empty());
  EXPECT_EQ(Result(*form).rowCount(), 3);
}

TEST_F(RunTest, ARunShowsItsRowsTheSummaryAndNarrowedWidths) {
  auto form = OpenWith({Query("SELECT id, name, dept AS 部署, '' AS e FROM employees ORDER BY id"),
                        Query("SELECT * FROM employees WHERE id < 0")});
  ModalAnswerer answer;
  form->DoQuery->trigger();
  ASSERT_TRUE(answer.boxes().empty());
  const ResultModel& result = Result(*form);
  ASSERT_EQ(result.rowCount(), 3);
  ASSERT_EQ(result.columnCount(), 4);
  EXPECT_EQ(result.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("部署"));
  EXPECT_EQ(result.data(result.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("山田太郎"));
  EXPECT_EQ(result.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("▶"));
  EXPECT_EQ(form->PubGrid->currentIndex().row(), 0);
  // The title row is in the window's font.
  EXPECT_EQ(QFontInfo(form->PubGrid->horizontalHeader()->font()).family(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(QFontInfo(form->PubGrid->horizontalHeader()->font()).pixelSize(), 13);

  // The hours and minutes are fixed at zero, so a run of a minute or more fails here as well.
  static const QRegularExpression summary(QStringLiteral("^実行結果 3件    応答時間 00:00:\\d\\d\\.\\d\\d\\d$"));
  EXPECT_TRUE(summary.match(form->StatusText()).hasMatch()) << form->StatusText().toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_NE(form->cursor().shape(), Qt::WaitCursor);

  // Each column got its default width once narrowed; VARCHAR(100) is wide enough to become 200.
  std::vector<int> shown;
  // Read before ApplyDefaultWidths(), which overwrites the narrowed widths with the full ones they
  // are compared to.
  for (int c = 0; c < 4; ++c) shown.push_back(form->PubGrid->columnWidth(c));
  form->PubGrid->ApplyDefaultWidths();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(shown[c], NarrowedWidth(form->PubGrid->columnWidth(c))) << c;
  // Narrowing keeps four fifths of a width and at most 200 pixels: 100 becomes 80, 250 becomes
  // 200, and anything wider stays at 200. Above 250 it is therefore the cap that gives the 200
  // expected next.
  EXPECT_GT(form->PubGrid->columnWidth(1), 250);
  EXPECT_EQ(shown[1], 200);
  // Narrowed, the first rows' texts and the titles still fit.
  const QFontMetrics metrics(form->PubGrid->font());
  EXPECT_GE(shown[0], QFontMetrics(form->PubGrid->horizontalHeader()->font()).horizontalAdvance("id"));
  EXPECT_GE(shown[2], metrics.horizontalAdvance(QStringLiteral("総務")));

  // No rows: 0件, and the fields are still there.
  Pick(form->ComboBox2, 1);
  form->DoQuery->trigger();
  EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("実行結果 0件    応答時間 ")))
      << form->StatusText().toStdString();
  // The same reference as before the second run; the model is refilled, not replaced.
  EXPECT_EQ(result.rowCount(), 0);
  EXPECT_EQ(result.columnCount(), 4);
  EXPECT_TRUE(result.HasResult());
}

TEST_F(RunTest, ConnectionsThatCannotBeMadeGiveTheErrorBoxWithTheLayersText) {
  auto form = OpenWith({Query("SELECT * FROM employees"), MakeQuery("空", {}, "SELECT 1", ""),
                        MakeQuery("不明", {}, "SELECT 1", "Provider=Nope;Data Source=x"),
                        MakeQuery("書式", {}, "SELECT 1", "Provider=SQLite;Data Source='x"),
                        MakeQuery("ファイルなし", {}, "SELECT 1", "Provider=SQLite;Data Source=/nonexistent/none.db")});
  {
    // One good run first, so that the failures below have a result of three rows which they must
    // leave in place.
    ModalAnswerer answer;
    form->DoQuery->trigger();
    ASSERT_TRUE(Result(*form).HasResult());
  }
  // Indexes into the queries above, each with the start of its message. The missing file has to be
  // reported: SQLite by default creates a file that is not there, and the query would then fail on
  // an empty database or, like this SELECT 1, succeed.
  const std::pair<int, const char*> cases[] = {
      {1, "接続文字列が空です。使用できるプロバイダ: "},
      {2, "プロバイダ \"Nope\" には対応していません。使用できるプロバイダ: "},
      {3, "接続文字列の書式が正しくありません"},
      {4, "SQLite のデータベースファイル /nonexistent/none.db が見つかりません"},
  };
  for (const auto& [index, text] : cases) {
    Pick(form->ComboBox2, index);
    form->SetStatusText(kStatusBefore);
    ModalAnswerer answer;
    form->DoQuery->trigger();
    ASSERT_EQ(answer.boxes().size(), 1u) << text;
    EXPECT_EQ(answer.boxes()[0].title, QStringLiteral("警告"));
    EXPECT_TRUE(answer.boxes()[0].text.startsWith(kRunErrorStart + QString::fromUtf8(text)))
        << answer.boxes()[0].text.toStdString();
    // The last result stays with its rows; nothing else of the run shows.
    EXPECT_EQ(Result(*form).rowCount(), 3);
    EXPECT_EQ(form->StatusText(), kStatusBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(RunTest, TextThatIsNotShiftJisIsNeverSent) {
  QPRec query = Query("SELECT 1");
  // The bytes are set directly, since the text is meant to be one that cannot be converted. The
  // check below proves that they are unreadable; otherwise the test would show nothing.
  query.SqlText = "SELECT '\x85\x40' AS x\r";
  ASSERT_FALSE(Cp932ToUtf8(query.SqlText));
  auto form = OpenWith({query});
  ModalAnswerer answer;
  form->DoQuery->trigger();
  ASSERT_EQ(answer.boxes().size(), 1u);
  EXPECT_EQ(answer.boxes()[0].text,
            RunError("クエリーに Shift-JIS として読めない文字が含まれているため、実行しませんでした。"));
  ExpectNoRun(*form);
}

TEST_F(RunTest, EachTimeOutItemSetsItsSecondsClosesTheConnectionAndKeepsTheResult) {
  auto form = OpenWith({Query("SELECT * FROM employees")});
  EXPECT_EQ(form->ADOConnection1.timeouts().connectionSeconds, 180);
  EXPECT_EQ(form->ADOConnection1.timeouts().commandSeconds, 180);
  // Opens the connection, so that the first item too has one to close.
  form->DoQuery->trigger();
  // The last item comes twice: choosing the item already checked must leave it checked and its
  // seconds at 0, which means no limit.
  const std::pair<QAction*, int> items[] = {{form->N501, 5},   {form->N1011, 30}, {form->N121, 180},
                                            {form->N531, 600}, {form->N01, 0},    {form->N01, 0}};
  for (const auto& [item, seconds] : items) {
    item->trigger();
    EXPECT_EQ(form->ADOConnection1.timeouts().connectionSeconds, seconds);
    EXPECT_EQ(form->ADOConnection1.timeouts().commandSeconds, seconds);
    for (QAction* other : form->TimeOutGroup->actions()) EXPECT_EQ(other->isChecked(), other == item);
    // The rows already fetched are still shown.
    EXPECT_EQ(Result(*form).rowCount(), 3);
    form->DoQuery->trigger();  // opens the connection again for the next item to close
  }
}

TEST_F(RunTest, CancellingThroughTheDialogEndsALongRunWithinASecond) {
  auto form = OpenWith({Query(test::kEndless)});
  // Without a time-out, only the cancel can end this run.
  form->N01->trigger();
  std::chrono::steady_clock::time_point cancelled;
  bool sawDialog = false;
  QTimer clicker;
  clicker.setInterval(300);
  // Fires while trigger() below is still waiting, because the run dialog keeps events going. The
  // flag makes the checks and the click happen once, however many ticks follow.
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    RunDialog* dialog = RunDialog::Current();
    if (!dialog || sawDialog) return;
    sawDialog = true;
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
    // An override cursor would also cover the dialog and hide the arrow over its button, so the
    // wait cursor is set on the window alone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("キャンセル"));
    cancelled = std::chrono::steady_clock::now();
    button->click();
  });
  clicker.start();
  ModalAnswerer answer;
  form->DoQuery->trigger();
  const auto ended = std::chrono::steady_clock::now();
  ASSERT_TRUE(sawDialog);
  EXPECT_LT(ended - cancelled, 1s);
  ASSERT_EQ(answer.boxes().size(), 1u);
  ExpectCancelledBox(answer.boxes()[0]);
  ExpectNoRun(*form);
  EXPECT_EQ(RunDialog::Current(), nullptr);

  // Esc does the same.
  clicker.disconnect();
  QObject::connect(&clicker, &QTimer::timeout, [] {
    if (RunDialog* dialog = RunDialog::Current()) QTest::keyClick(dialog, Qt::Key_Escape);
  });
  form->DoQuery->trigger();
  // The answerer is still the first run's, so its boxes add up to two.
  ASSERT_EQ(answer.boxes().size(), 2u);
  ExpectCancelledBox(answer.boxes()[1]);
}

TEST_F(RunTest, TheRunDialogShowsTheRecordsFetchedSoFar) {
  auto form =
      OpenWith({Query("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000000) "
                      "SELECT x FROM c")});
  form->N01->trigger();
  // Requires a count above zero with a comma before each group of three digits: "1,234 件取得"
  // matches, "0 件取得" and "1234 件取得" do not.
  static const QRegularExpression count(QStringLiteral("^[1-9][0-9]{0,2}(,[0-9]{3})* 件取得$"));
  QString shown;
  QTimer watcher;
  watcher.setInterval(50);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    RunDialog* dialog = RunDialog::Current();
    // A text already read marks the work as done, so Cancel is clicked once.
    if (!dialog || !shown.isEmpty()) return;
    auto* records = dialog->findChild<QLabel*>(QStringLiteral("RecordsLabel"));
    ASSERT_NE(records, nullptr);
    // The label may still be hidden when the dialog appears; a later tick reads it.
    if (!records->isVisible()) return;
    shown = records->text();
    dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
  });
  watcher.start();
  ModalAnswerer answer;
  form->DoQuery->trigger();
  EXPECT_TRUE(count.match(shown).hasMatch()) << shown.toStdString();
  ASSERT_EQ(answer.boxes().size(), 1u);
  ExpectCancelledBox(answer.boxes()[0]);
  ExpectNoRun(*form);
}

TEST_F(RunTest, FiveSecondsEndAStatementOfTenWithTheTimeOutMessage) {
  VINTREL_NEED_PG(server);
  const std::string connect = "Provider=PostgreSQL;Data Source=" + server.host + ";Port=" + server.port +
                              ";User ID=" + server.user + ";Password=" + server.password + ";Initial Catalog=postgres";
  auto form = OpenWith({MakeQuery("待ち", {}, "SELECT pg_sleep(10)", connect.c_str()),
                        MakeQuery("書き込み", {}, "create table vintrel_window_test(i int)", connect.c_str())});
  form->N501->trigger();
  ModalAnswerer answer;
  const auto start = std::chrono::steady_clock::now();
  form->DoQuery->trigger();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 5s);
  // The statement would take ten seconds, so ending before nine shows that it was cut short, with
  // some room for a slow machine.
  EXPECT_LT(took, 9s);
  ASSERT_EQ(answer.boxes().size(), 1u);
  // The hint about the menu stands behind the closing bracket, so it is added outside RunError().
  // The carriage return in the message shows in the box as a new line.
  EXPECT_EQ(answer.boxes()[0].text,
            RunError("コマンドの時間切れ（5 秒）までにクエリーが終わりませんでした。\r"
                     "ERROR:  canceling statement due to statement timeout") +
                QStringLiteral("\n時間切れまでの時間は、メニューの「設定」→「時間切れ設定」で変えられます"
                               "（5秒・30秒・3分・10分・無制限）。"));
  ExpectNoRun(*form);

  // Lower case passes the guard; the server's read-only transaction refuses it.
  Pick(form->ComboBox2, 1);
  form->SetStatusText(kStatusBefore);
  form->DoQuery->trigger();
  ASSERT_EQ(answer.boxes().size(), 2u);
  // Only a part is compared, because the rest is the server's own wording.
  EXPECT_TRUE(answer.boxes()[1].text.contains(QStringLiteral("read-only transaction")))
      << answer.boxes()[1].text.toStdString();
  ExpectNoRun(*form);
}

}  // namespace
}  // namespace vintrel
