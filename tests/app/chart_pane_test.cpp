// SPDX-License-Identifier: GPL-3.0-or-later
// The chart beside the result grid: opened by a query's "[chart]" line or by the View menu, it
// plots the records the grid shows after a sort and a filter, says in the pane what keeps a chart
// from being drawn, takes the user's choices, saves its picture and is remembered.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>

#include "app/chart_pane.h"
#include "app/result_grid.h"
#include "app/result_model.h"
#include "tests/app/form_fixture.h"
#include "tests/app/modal_answerer.h"
#include "tests/sqlite_db.h"
#include "tests/support/requirements.h"
#include "tests/support/spreadsheets.h"

namespace vintrel {
namespace {

using test::MakeQuery;
using test::Sj;

class ChartPaneTest : public test::FormTest {
 protected:
  void SetUp() override {
    const std::filesystem::path db = dir_ / "staff.db";
    test::MakeSqliteDb(db, R"(
      CREATE TABLE staff(部署 TEXT, 月給 INTEGER, 入社日 DATE, 氏名 TEXT);
      INSERT INTO staff VALUES ('営業', 300000, '2020-04-01', '山田'), ('総務', 250000, '2021-04-01', '佐藤'),
        ('営業', 280000, '2019-10-01', '鈴木'), ('開発', 400000, '2022-01-15', '高橋'),
        ('開発', 350000, '2018-07-01', '田中'), (NULL, 100000, NULL, '伊藤');
    )");
    const std::string connect = test::SqliteConnect(db);
    QPCatalogue catalogue;
    const auto add = [&](const char* title, const char* chart) {
      QPRec query = MakeQuery(title, {}, "SELECT * FROM staff", connect.c_str());
      if (*chart) query.ChartLines = {Sj(chart)};
      catalogue.AddQuery(Sj("社員"), std::move(query));
    };
    add("部署別", "bar+sum:部署:月給");
    add("入社日順", "line:入社日:月給");
    add("列違い", "bar:部署:賞与");
    add("書き損じ", "donut:部署:月給");
    add("グラフなし", "");
    QPRec many = MakeQuery("大量", {},
                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000) "
                           "SELECT x, x % 977 AS y FROM c",
                           connect.c_str());
    many.ChartLines = {"line:x:y"};
    catalogue.AddQuery(Sj("社員"), std::move(many));
    WriteCatalogue(catalogue);
    form_ = Open();
  }

  void Run(int index) {
    Pick(form_->ComboBox2, index);
    test::ModalAnswerer answer;
    form_->DoQuery->trigger();
    boxes_ = answer.boxes();
  }

  ChartPane& Pane() const { return *form_->ChartPane1; }
  QChart* Chart() const { return Pane().chartView()->chart(); }

  // Waits for the worker's chart (or message) after a change.
  bool Settled() const {
    return QTest::qWaitFor([&] { return !Pane().Computing(); }, 10000) &&
           (Pane().ShowsChart() || !Pane().MessageText().isEmpty());
  }

  // Saves the result as a workbook named `name` through the File menu; the boxes it showed.
  std::vector<test::SeenBox> SaveXlsx(const std::string& name) {
    test::ModalAnswerer answer(QStringLiteral("いいえ(&N)"), [&](QDialog* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString((dir_ / name).string()));
      // Accepted directly: a Return could go to the name field's completer as it pops up.
      dialog->accept();
    });
    form_->Xlsx->trigger();
    return answer.boxes();
  }

  void Filter(const QString& text) {
    form_->PubGrid->resultModel()->SetFilter(text);
    form_->PubGrid->resultModel()->SettleFilter();
  }

  // The bar chart's categories and its one set's values.
  std::pair<QStringList, QList<qreal>> Bars() const {
    auto* bars = qobject_cast<QAbstractBarSeries*>(Chart()->series().value(0));
    EXPECT_NE(bars, nullptr);
    if (!bars) return {};
    auto* axis = qobject_cast<QCategoryAxis*>(Chart()->axes(Qt::Horizontal).value(0));
    EXPECT_NE(axis, nullptr);
    QList<qreal> values;
    for (int i = 0; i < bars->barSets().front()->count(); ++i) values << bars->barSets().front()->at(i);
    return {axis ? axis->categoriesLabels() : QStringList(), values};
  }

  std::unique_ptr<TMainForm> form_;
  std::vector<test::SeenBox> boxes_;
};

TEST_F(ChartPaneTest, AQuerysChartOpensWithItsRunAndFollowsTheFilterAndSort) {
  EXPECT_TRUE(Pane().isHidden());
  Run(0);
  ASSERT_TRUE(Pane().isVisible());
  EXPECT_TRUE(form_->GraphView->isChecked());
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(Pane().ShowsChart()) << Pane().MessageText().toStdString();
  // Summed by department, in the order the departments first show; the record without one is
  // left out and said so.
  EXPECT_EQ(Bars(), (std::pair<QStringList, QList<qreal>>{{"営業", "総務", "開発"}, {580000, 250000, 750000}}));
  EXPECT_EQ(Pane().MessageText(), QStringLiteral("X の値が空か読めない 1 件は描いていません。"));
  // Labelled in the window's font.
  EXPECT_EQ(Chart()->titleFont().family(), form_->font().family());
  EXPECT_EQ(Chart()->axes(Qt::Horizontal).value(0)->labelsFont().family(), form_->font().family());
  EXPECT_EQ(Pane().kindBox()->currentText(), QStringLiteral("棒"));
  EXPECT_EQ(Pane().xBox()->currentText(), QStringLiteral("部署"));
  EXPECT_EQ(Pane().yButton()->text(), QStringLiteral("月給"));
  EXPECT_TRUE(Pane().sumBox()->isChecked());
  // The grid's and the pane's sides share the result's width.
  EXPECT_GE(Pane().width(), 240);
  EXPECT_GE(form_->PubGrid->width(), 240);

  // Sorted by pay, descending: 開発 comes first.
  ResultModel& model = *form_->PubGrid->resultModel();
  model.CycleSort(1);
  model.CycleSort(1);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Bars().first, (QStringList{"開発", "営業", "総務"}));
  // Filtered: only the records shown.
  Filter(QStringLiteral("開発"));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Bars(), (std::pair<QStringList, QList<qreal>>{{"開発"}, {750000}}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(ChartPaneTest, ALineOverDatesHasATimeAxisAndPlotsTheFilteredRecordsInDateOrder) {
  Run(1);
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(Pane().ShowsChart()) << Pane().MessageText().toStdString();
  auto* line = qobject_cast<QLineSeries*>(Chart()->series().value(0));
  ASSERT_NE(line, nullptr);
  // Dates by the span: "2024/04" or "4/15".
  auto* dates = qobject_cast<QCategoryAxis*>(Chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(dates, nullptr);
  ASSERT_GE(dates->categoriesLabels().size(), 2);
  for (const QString& label : dates->categoriesLabels())
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\d{4}/\\d{2}|\\d{1,2}/\\d{1,2})$")).match(label).hasMatch())
        << label.toStdString();
  QList<qreal> pay;
  for (const QPointF& p : line->points()) pay << p.y();
  EXPECT_EQ(pay, (QList<qreal>{350000, 280000, 300000, 250000, 400000}));  // by date of joining
  Filter(QStringLiteral("営業"));
  ASSERT_TRUE(Settled());
  line = qobject_cast<QLineSeries*>(Chart()->series().value(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->count(), 2);
}

// What keeps the chart from being drawn is said in the pane, never in a box.
TEST_F(ChartPaneTest, AMissingColumnOrAnUnreadableLineIsSaidInThePane) {
  Run(2);
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(Pane().ShowsChart());
  EXPECT_TRUE(Pane().MessageText().contains(QStringLiteral("「賞与」"))) << Pane().MessageText().toStdString();
  EXPECT_TRUE(boxes_.empty());
  Run(3);
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(Pane().ShowsChart());
  EXPECT_TRUE(Pane().MessageText().contains(QStringLiteral("donut"))) << Pane().MessageText().toStdString();
  EXPECT_TRUE(boxes_.empty());
  // A choice of the user's draws again.
  Pane().kindBox()->setCurrentText(QStringLiteral("円"));
  ASSERT_TRUE(Settled());
  EXPECT_NE(qobject_cast<QPieSeries*>(Chart()->series().value(0)), nullptr);
}

TEST_F(ChartPaneTest, TheUsersChoicesOfferNumberColumnsAndTheViewMenuShowsAndHidesThePane) {
  Run(4);
  EXPECT_TRUE(Pane().isHidden());  // the query names no chart
  form_->GraphView->trigger();
  ASSERT_TRUE(Pane().isVisible());
  ASSERT_TRUE(Settled());
  QStringList offered;
  for (const QAction* action : Pane().yButton()->menu()->actions()) offered << action->text();
  EXPECT_EQ(offered, QStringList{"月給"});
  EXPECT_EQ(Pane().xBox()->currentText(), QStringLiteral("部署"));
  ASSERT_TRUE(Pane().ShowsChart());
  EXPECT_EQ(Bars().first, (QStringList{"営業", "総務", "営業\u200B", "開発", "開発\u200B"}));

  Pane().yButton()->menu()->actions().front()->trigger();  // no Y left
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(Pane().ShowsChart());
  EXPECT_EQ(Pane().MessageText(), QStringLiteral("Y でグラフにする数値の列を選んでください。"));
  form_->GraphView->trigger();
  EXPECT_TRUE(Pane().isHidden());
  EXPECT_FALSE(form_->GraphView->isChecked());
}

TEST_F(ChartPaneTest, ThePictureIsSavedAsPngOrSvgAndThePaneIsRememberedWithItsWidth) {
  Run(0);
  ASSERT_TRUE(Settled());
  const QSize shown = Pane().chartView()->size();
  for (const char* name : {"部署別.png", "部署別.svg"}) {
    const QString path = QString::fromStdString((dir_ / name).string());
    test::ModalAnswerer answer([&](QDialog* dialog) {
      if (dialog->objectName() == QStringLiteral("ChartSizeDialog")) {
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>())
          if (option->text().startsWith(QStringLiteral("表示中の大きさ"))) option->setChecked(true);
        dialog->accept();
        return;
      }
      auto* files = qobject_cast<QFileDialog*>(dialog);
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(files->objectName(), QStringLiteral("ChartSaveDialog"));
      EXPECT_EQ(files->nameFilters(), (QStringList{"PNG 画像 (*.png)", "SVG 画像 (*.svg)"}));
      auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(path);
      dialog->accept();  // QFileDialog's own, which reads the name field
    });
    Pane().saveButton()->click();
    EXPECT_TRUE(answer.boxes().empty());
    EXPECT_EQ(form_->StatusText(), QStringLiteral("保存先 ") + path);
  }
  EXPECT_EQ(QImage(QString::fromStdString((dir_ / "部署別.png").string())).size(), shown);
  const std::string svg = test::ReadAll(dir_ / "部署別.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("営業"), std::string::npos);

  // A folder nobody may write into: the save fails with the cause, nothing is left.
  const std::filesystem::path missing = dir_ / "無い" / "x.png";
  const Status failed = Pane().SaveImage(missing.string());
  EXPECT_FALSE(failed);
  EXPECT_FALSE(std::filesystem::exists(missing));

  form_->ResultSplitter->setSizes({500, 400});
  const int width = Pane().width();
  form_->close();
  form_ = Open();
  EXPECT_TRUE(Pane().isVisible());
  EXPECT_TRUE(form_->GraphView->isChecked());
  EXPECT_EQ(Pane().width(), width);
  // Before a run the pane says how a chart comes.
  EXPECT_EQ(Pane().MessageText(), QStringLiteral("クエリーを実行すると、結果がグラフで表示されます。"));
}

// The workbook carries the chart shown beside the grid (the user's choice), else the one the
// query names; one the result cannot give is left out with a warning.
// Closed while its chart is computed: the worker stops before the result it reads goes (the
// sanitizer build sees any read after that).
TEST_F(ChartPaneTest, TheWindowClosedWhileAChartIsComputedStopsItFirst) {
  Run(5);
  EXPECT_TRUE(Pane().Computing());
  form_->close();
  form_.reset();
}

TEST_F(ChartPaneTest, TheWorkbookCarriesTheChartShownOrTheQuerys) {
  REQUIRE_OR_SKIP(test::HavePythonModule("openpyxl"), "no python3-openpyxl");
  Run(4);
  form_->GraphView->trigger();
  Pane().kindBox()->setCurrentText(QStringLiteral("円"));
  ASSERT_TRUE(Settled());
  SaveXlsx("円.xlsx");
  std::string read = test::ReadXlsxCharts(dir_ / "円.xlsx");
  // The record without a department is left out of the plotted values.
  EXPECT_TRUE(read.starts_with("sheets\tグラフなし\tグラフ\tグラフデータ\n")) << read;
  EXPECT_NE(read.find("chart\tグラフ\tPieChart\tグラフなし\n"), std::string::npos) << read;

  // Hidden, the pane gives way to the query's own chart.
  Run(0);
  form_->GraphView->trigger();
  ASSERT_TRUE(Pane().isHidden());
  SaveXlsx("部署別.xlsx");
  read = test::ReadXlsxCharts(dir_ / "部署別.xlsx");
  EXPECT_TRUE(read.starts_with("sheets\t部署別\tグラフ\tグラフデータ\n")) << read;
}

TEST_F(ChartPaneTest, AWorkbookWhoseChartTheResultCannotGiveIsSavedWithAWarning) {
  REQUIRE_OR_SKIP(test::HavePythonModule("openpyxl"), "no python3-openpyxl");
  Run(2);
  const std::vector<test::SeenBox> boxes = SaveXlsx("列違い.xlsx");
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].title, QStringLiteral("警告"));
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("「賞与」"))) << boxes[0].text.toStdString();
  EXPECT_TRUE(test::ReadXlsxCharts(dir_ / "列違い.xlsx").starts_with("sheets\t列違い\n"));
}

}  // namespace
}  // namespace vintrel
