// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_form_ui.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/chart_pane.h"
#include "app/cut_name_tips.h"
#include "app/fonts.h"
#include "app/param_grid.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "base/version.h"

namespace vintrel {
namespace {

using namespace main_form_layout;

// Builds the main window's panes, menus and actions and keeps pointers to them in the object's
// members. The panes are nested splitters: the outer one puts the lists and the parameter grid
// above Panel1, which puts the query text above the result and the chart, side by side. SetupUi
// builds the panes before the menus, because the menus add actions to PubGrid, and the F5 key
// last, because it triggers DoQuery. Qt's parent and child ownership deletes the widgets, so
// nothing is freed here.
constexpr int kTopHeight = 117;
constexpr int kListsWidth = 216;
constexpr int kStatusBarHeight = 22;

// Makes a list that starts with `sample` as its single entry. The tips go in last and attach to
// both the closed list and its drop-down view.
QComboBox* PickOnlyList(QWidget* parent, const QString& sample) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setMaxVisibleItems(12);
  // Styles that drop a pick-only list down as a popup menu show every entry and ignore the
  // count above; a scrolling list keeps to it.
  list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  // A complete font of its own keeps the list's text from following the window's font, which could
  // outgrow the fixed height below.
  list->setFont(WindowFont());
  list->addItem(sample);
  list->setFixedHeight(21);
  CutNameTips::Install(list);
  return list;
}

// Returns the action it was given, so that an item can be created, named and stored in one
// expression.
QAction* Named(QAction* action, const char* name) {
  action->setObjectName(QLatin1String(name));
  return action;
}

}  // namespace

void TMainFormUi::SetupUi(QMainWindow* form) {
  form->setWindowTitle(QString::fromLatin1(kWindowTitle));
  // Set before the children exist; those without a font of their own inherit it, and follow it
  // when it changes later.
  form->setFont(WindowFont());
  SetupPanes(form);
  SetupMenus(form);
  // F5, the key many programs run or refresh with, beside the access keys; the menu item itself
  // keeps no shortcut.
  auto* run = new QShortcut(QKeySequence(Qt::Key_F5), form);
  run->setObjectName(QStringLiteral("RunKey"));
  QObject::connect(run, &QShortcut::activated, DoQuery, &QAction::trigger);
  // The menu bar takes its height from the form, so that height is added to leave kClientHeight
  // for the rest. The hint is read after SetupMenus, when the bar has its items and font.
  form->resize(kClientWidth, kClientHeight + form->menuBar()->sizeHint().height());
}

void TMainFormUi::SetupPanes(QMainWindow* form) {
  auto* outer = new QSplitter(Qt::Vertical, form);
  outer->setChildrenCollapsible(false);
  outer->setHandleWidth(kSplitterWidth);
  form->setCentralWidget(outer);

  auto* top = new QSplitter(Qt::Horizontal, outer);
  top->setChildrenCollapsible(false);
  top->setHandleWidth(kSplitterWidth);
  Panel7 = top;
  Panel8 = new QWidget(top);
  // Long category and title names: the pane can be widened, never made narrower than at first.
  Panel8->setMinimumWidth(kListsWidth);
  auto* left = new QVBoxLayout(Panel8);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  Panel9 = new QWidget(Panel8);
  // Exactly two lists of 21 pixels with a gap of 1 between them and margins of 1 above and below:
  // 1 + 21 + 1 + 21 + 1 = 45. A change to the lists' height has to be carried over here.
  Panel9->setFixedHeight(45);
  auto* lists = new QVBoxLayout(Panel9);
  lists->setContentsMargins(1, 1, 0, 1);
  lists->setSpacing(1);
  ComboBox1 = PickOnlyList(Panel9, QStringLiteral("カテゴリ名"));
  ComboBox2 = PickOnlyList(Panel9, QStringLiteral("クエリータイトル"));
  lists->addWidget(ComboBox1);
  lists->addWidget(ComboBox2);
  Memo2 = new QPlainTextEdit(Panel8);
  Memo2->setReadOnly(true);
  Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo2->setFocusPolicy(Qt::ClickFocus);  // the Tab key passes it by
  QPalette face = Memo2->palette();
  // The text background takes the button colour, so the read-only memo looks like part of the
  // panel and not like a field to type in.
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  Memo2->setPalette(face);
  left->addWidget(Panel9);
  left->addWidget(Memo2, 1);
  StringGrid1 = new ParamGrid(top);
  top->addWidget(Panel8);
  top->addWidget(StringGrid1);
  // When the window is resized, the parameter grid takes the change and the lists keep their
  // width.
  top->setStretchFactor(0, 0);
  top->setStretchFactor(1, 1);
  top->setSizes({kListsWidth, kClientWidth - kListsWidth - kSplitterWidth});
  // Handle 1 lies before the second pane, so it can be fetched only after both panes were added.
  Splitter3 = top->handle(1);

  Panel1 = new QSplitter(Qt::Vertical, outer);
  Panel1->setChildrenCollapsible(false);
  Panel1->setHandleWidth(kSplitterWidth);
  Memo1 = new QueryTextPane(Panel1);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  ResultSplitter = new QSplitter(Qt::Horizontal, Panel1);
  ResultSplitter->setChildrenCollapsible(false);
  ResultSplitter->setHandleWidth(kSplitterWidth);
  ResultPane1 = new ResultPane(ResultSplitter);
  ResultPane1->setObjectName(QStringLiteral("ResultPane"));
  // The grid belongs to the result pane, which must therefore exist first. The chart pane is then
  // built on the grid's own model, so both work from the same result.
  PubGrid = ResultPane1->grid();
  ChartPane1 = new ChartPane(PubGrid->resultModel(), ResultSplitter);
  ChartPane1->setMinimumWidth(kChartMinWidth);
  ResultSplitter->addWidget(ResultPane1);
  ResultSplitter->addWidget(ChartPane1);
  ResultSplitter->setStretchFactor(0, 1);
  ResultSplitter->setStretchFactor(1, 0);
  // A hidden pane takes no room in its splitter, so the result starts with the full width.
  ChartPane1->hide();
  Panel1->addWidget(Memo1);
  Panel1->addWidget(ResultSplitter);
  Panel1->setStretchFactor(0, 0);
  Panel1->setStretchFactor(1, 1);
  // The two heights add up to more than there is; QSplitter fits them to the real height.
  Panel1->setSizes({kQueryTextHeight, kClientHeight});
  // The handle above the result grid is the query text pane's splitter: the splitter shows and
  // hides it with the pane.
  Splitter2 = Panel1->handle(1);
  Memo1->hide();

  outer->addWidget(Panel7);
  outer->addWidget(Panel1);
  outer->setStretchFactor(0, 0);
  outer->setStretchFactor(1, 1);
  // The lower part gets what remains of kClientHeight after the top row (117), the handle and the
  // status bar (22).
  outer->setSizes({kTopHeight, kClientHeight - kTopHeight - kSplitterWidth - kStatusBarHeight});
  Splitter1 = outer->handle(1);

  StatusBar1 = form->statusBar();
  StatusBar1->setFont(SystemUiFont());
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusLabel = new QLabel(StatusBar1);
  // A label of its own: the status tips of the menus would wipe a transient status message.
  // It may be narrower than its text, so that a long text never widens the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusBar1->addWidget(StatusLabel, 1);

  // The table copies the pointers as they are now, so it has to come after every widget in it was
  // created; the loop calls each one without a null check.
  const std::pair<QObject*, const char*> names[] = {
      {Panel7, "Panel7"},        {Panel8, "Panel8"},   {Panel9, "Panel9"},           {ComboBox1, "ComboBox1"},
      {ComboBox2, "ComboBox2"},  {Memo2, "Memo2"},     {StringGrid1, "StringGrid1"}, {Panel1, "Panel1"},
      {Memo1, "Memo1"},          {PubGrid, "PubGrid"}, {StatusBar1, "StatusBar1"},   {ResultSplitter, "ResultSplitter"},
      {ChartPane1, "ChartPane1"}};
  for (const auto& [component, name] : names) component->setObjectName(QLatin1String(name));

  // Each call places its second widget right after its first, so the chain has to be built from
  // front to back.
  QWidget::setTabOrder(ComboBox1, ComboBox2);
  QWidget::setTabOrder(ComboBox2, StringGrid1);
  QWidget::setTabOrder(StringGrid1, Memo1);
  QWidget::setTabOrder(Memo1, PubGrid);
}

void TMainFormUi::SetupMenus(QMainWindow* form) {
  QMenuBar* bar = form->menuBar();
  bar->setFont(SystemUiFont());
  FileOpen = bar->addMenu(QStringLiteral("ファイル(&F)"));
  FileOpen->setObjectName(QStringLiteral("FileOpen"));
  // The menu follows the format table: a new row there gets its item, caption and object name
  // without a change here.
  for (const ExportFormatRow& row : ExportFormats()) {
    QAction* item = FileOpen->addAction(QString::fromUtf8(row.menuCaption));
    item->setObjectName(QString::fromUtf8(row.menuItemName));
    ExportItems.emplace_back(row.format, item);
  }
  // These members point to the items made by the loop above, so they can be looked up only after
  // it. A format without a row leaves its member null.
  CSV = ExportItem(ExportFormat::Csv);
  Excel = ExportItem(ExportFormat::Xls);
  Xlsx = ExportItem(ExportFormat::Xlsx);
  CsvUtf8 = ExportItem(ExportFormat::CsvUtf8);
  FileOpen->addSeparator();
  // What the window's close button does: the catalogue is not written.
  CloseWithoutSaving = Named(FileOpen->addAction(QStringLiteral("保存せずに閉じる(&Q)")), "CloseWithoutSaving");
  CloseWithoutSaving->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  ViewConfig = bar->addMenu(QStringLiteral("表示(&V)"));
  ViewConfig->setObjectName(QStringLiteral("ViewConfig"));
  FontSet = Named(ViewConfig->addAction(QStringLiteral("フォント(&F)")), "FontSet");
  ViewQuery = Named(ViewConfig->addAction(QStringLiteral("クエリー表示(&Q)")), "ViewQuery");
  DBC1 = Named(ViewConfig->addAction(QStringLiteral("DB接続設定表示(&C)")), "DBC1");
  GraphView = Named(ViewConfig->addAction(QStringLiteral("グラフ(&G)")), "GraphView");
  GraphView->setCheckable(true);
  DigitGroup = Named(ViewConfig->addAction(QStringLiteral("桁区切り(&D)")), "DigitGroup");
  DigitGroup->setCheckable(true);
  // Set before anything can be connected to the new action, so code that connects later gets no
  // signal for this and has to read the state itself.
  DigitGroup->setChecked(true);
  // The grid's context menu offers it after its own commands.
  auto* separator = new QAction(PubGrid);
  separator->setSeparator(true);
  PubGrid->addAction(separator);
  // The same action as in the menu, not a copy, so its check mark and enabled state agree in both
  // places.
  PubGrid->addAction(GraphView);

  N1 = bar->addMenu(QStringLiteral("設定(&P)"));
  N1->setObjectName(QStringLiteral("N1"));
  U1 = Named(N1->addAction(QStringLiteral("パラメータを初期値に戻す(&U)")), "U1");
  N2 = N1->addMenu(QStringLiteral("時間切れ設定(&T)"));
  N2->setObjectName(QStringLiteral("N2"));
  TimeOutGroup = new QActionGroup(form);
  TimeOutGroup->setExclusive(true);
  // Adds one choice of the exclusive group, with its limit in seconds as the item's data: the
  // 3-minute item holds 180. The unlimited item holds 0, which a reader must not take for a limit
  // that runs out at once.
  auto timeOut = [this](const QString& caption, const char* name, int seconds) {
    QAction* item = Named(N2->addAction(caption), name);
    item->setCheckable(true);
    item->setData(seconds);
    TimeOutGroup->addAction(item);
    return item;
  };
  N501 = timeOut(QStringLiteral("5秒(&0)"), "N501", 5);
  N1011 = timeOut(QStringLiteral("30秒(&1)"), "N1011", 30);
  N121 = timeOut(QStringLiteral("3分(&2)"), "N121", 180);
  N531 = timeOut(QStringLiteral("10分(&3)"), "N531", 600);
  N01 = timeOut(QStringLiteral("無制限(&4)"), "N01", 0);
  N121->setChecked(true);
  QFont defaultItem = N2->font();
  defaultItem.setBold(true);
  N121->setFont(defaultItem);  // the menu's default item

  // These two are actions directly on the bar, without a menu to open, so one click triggers them.
  DoQuery = Named(bar->addAction(QStringLiteral("【クエリー実行】(&R)")), "DoQuery");
  CloseForm = Named(bar->addAction(QStringLiteral("設定を保存して閉じる(&C)")), "CloseForm");

  FontDialog1 = new QFontDialog(form);
  FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
}

// Searches the items SetupMenus made and gives null for a format that has none, so a caller with
// an arbitrary format has to check.
QAction* TMainFormUi::ExportItem(ExportFormat format) const {
  for (const auto& [each, item] : ExportItems)
    if (each == format) return item;
  return nullptr;
}

void TMainFormUi::SetStatusText(const QString& text) { StatusLabel->setText(text); }

QString TMainFormUi::StatusText() const { return StatusLabel->text(); }

}  // namespace vintrel
