// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VRmain.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/busy_cursor.h"
#include "app/catalogue_saving.h"
#include "app/chart_pane.h"
#include "app/cp932_text.h"
#include "app/cut_name_tips.h"
#include "app/fonts.h"
#include "app/interrupted_writes_offer.h"
#include "app/message_boxes.h"
#include "app/param_grid.h"
#include "app/param_lists.h"
#include "app/query_run.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/window_settings.h"
#include "base/codepage.h"
#include "base/version.h"
#include "catalogue_tools/catalogue_convert.h"
#include "export/proposed_name.h"
#include "opener/xdg_file_opener.h"
#include "report/export_workflow.h"
#include "report/progress_text.h"
#include "workspace/compose.h"
#include "workspace/connection_display.h"
#include "workspace/param_type.h"
#include "workspace/run_checks.h"

namespace vintrel {
namespace {

// Pane sizes of the first showing, in pixels.
constexpr int kClientWidth = 992;
constexpr int kClientHeight = 694;  // below the menu bar
constexpr int kTopHeight = 117;
constexpr int kListsWidth = 216;
constexpr int kSplitterWidth = 6;
constexpr int kQueryTextHeight = 129;
constexpr int kStatusBarHeight = 22;
// The chart pane: at least wide enough for its choices, half the result's side at first.
constexpr int kChartMinWidth = 240;
constexpr int kChartWidth = (kClientWidth - kSplitterWidth) / 2;

const QString kUnreadableCatalogue = QString::fromUtf8(CatalogueFile::kUnreadableText.data(),
                                                       static_cast<qsizetype>(CatalogueFile::kUnreadableText.size()));
const QString kCatalogueConcerns = QStringLiteral(
    "クエリー設定ファイルが正しく読み込めていない可能性があります。\r%1\r\r%2\r\r"
    "詳しくは「vintrel-batch --check ファイル名」で確認できます。");
const QString kNoQuery = QStringLiteral("・クエリーが一つもありません。");
const QString kLooksUtf8 = QStringLiteral("・UTF-8 で保存されているようです。Shift-JIS（CP932）で保存してください。");
const QString kBareLf = QStringLiteral("・改行が LF だけの行があります。改行は CR LF にしてください。");
const QString kByteOrderMark =
    QStringLiteral("・UTF-16 か UTF-32 で保存されているようです。Shift-JIS（CP932）で保存してください。");
const QString kOfferConversion = QStringLiteral(
    "%1\r\rこのファイルを Shift-JIS（CP932）・CR LF に変換して読み込みますか？\r"
    "元のファイルは %2 として残します。");
const QString kSaveOverUnread = QStringLiteral(
    "%1\r\rこのファイルの内容は、クエリー設定として正しく読み込めませんでした。\r"
    "保存すると、ファイルの内容がいま画面にあるクエリー設定で置き換えられます。保存しますか？");
const QString kCannotSave =
    QStringLiteral("設定ファイルの保存ができません。\r他のプログラムで開いている等が無いか確認してください。");
const QString kRefusedCharacter = QStringLiteral("この文字は使用できません。");
const QString kRunError = QStringLiteral("実行時にエラーが発生しました。\rエラー内容[%1]");
// After a time-out: where the user changes it, by the menu's own words.
const QString kTimeOutHint = QStringLiteral(
    "時間切れまでの時間は、メニューの「設定」→「時間切れ設定」で変えられます（5秒・30秒・3分・10分・無制限）。");
const QString kRunCancelled = QStringLiteral("クエリーの実行をキャンセルしました。");
const QString kSavedTo = QStringLiteral("保存先 ");
const QString kSaveCancelled = QStringLiteral("保存を中止しました");
const QString kOpenSavedFile = QStringLiteral("保存作業が終了しました、ファイルを開きますか？");

QComboBox* PickOnlyList(QWidget* parent, const QString& sample) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  list->setMaxVisibleItems(12);
  // Styles that drop a pick-only list down as a popup menu show every entry and ignore the
  // count above; a scrolling list keeps to it.
  list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  list->setFont(WindowFont());
  list->addItem(sample);
  list->setFixedHeight(21);
  CutNameTips::Install(list);
  return list;
}

QAction* Named(QAction* action, const char* name) {
  action->setObjectName(QLatin1String(name));
  return action;
}

void SelectEntry(QComboBox* list, int index) {
  const QSignalBlocker quiet(list);
  list->setCurrentIndex(index);
}

// "表示中の 1,234 件": the records a sort or a filter shows, which a save writes.
QString ShownRecordsText(const ResultModel& result) {
  return QStringLiteral("表示中の ") + QString::fromStdString(GroupedCount(result.result().RecordCount())) +
         QStringLiteral(" 件");
}

}  // namespace

TMainForm::TMainForm(CatalogueFile file, QWidget* parent)
    : QMainWindow(parent),
      lists_(new ParamLists(this)),
      file_(std::move(file)),
      exports_(this),
      opener_(std::make_unique<XdgFileOpener>()),
      queryTextHeight_(kQueryTextHeight),
      chartWidth_(kChartWidth),
      focusFrame_(this) {
  setWindowTitle(QStringLiteral("Vintrel Ver.") + QString::fromLatin1(kVersion));
  setFont(WindowFont());
  BuildPanes();
  BuildMenus();
  BuildKeys();
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  RestoreSettings();
  FormCreate(this);
}

TMainForm::~TMainForm() {
  // The panes outlive the catalogue while the window is taken down, and closing an open cell
  // editor then still reports its text: nothing may reach the handlers any more.
  disconnect(StringGrid1, nullptr, this, nullptr);
  disconnect(ComboBox1, nullptr, this, nullptr);
  disconnect(ComboBox2, nullptr, this, nullptr);
  disconnect(lists_, nullptr, this, nullptr);
  // The grid and its result go before the chart pane, whose worker may still be reading them.
  ChartPane1->StopComputing();
}

void TMainForm::BuildPanes() {
  auto* outer = new QSplitter(Qt::Vertical, this);
  outer->setChildrenCollapsible(false);
  outer->setHandleWidth(kSplitterWidth);
  setCentralWidget(outer);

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
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  Memo2->setPalette(face);
  left->addWidget(Panel9);
  left->addWidget(Memo2, 1);
  StringGrid1 = new ParamGrid(top);
  top->addWidget(Panel8);
  top->addWidget(StringGrid1);
  top->setStretchFactor(0, 0);
  top->setStretchFactor(1, 1);
  top->setSizes({kListsWidth, kClientWidth - kListsWidth - kSplitterWidth});
  Splitter3 = top->handle(1);

  Panel1 = new QSplitter(Qt::Vertical, outer);
  Panel1->setChildrenCollapsible(false);
  Panel1->setHandleWidth(kSplitterWidth);
  Memo1 = new QueryTextPane(Panel1);
  Memo1->setFocusPolicy(Qt::StrongFocus);
  ResultSplitter = new QSplitter(Qt::Horizontal, Panel1);
  ResultSplitter->setChildrenCollapsible(false);
  ResultSplitter->setHandleWidth(kSplitterWidth);
  resultPane_ = new ResultPane(ResultSplitter);
  resultPane_->setObjectName(QStringLiteral("ResultPane"));
  PubGrid = resultPane_->grid();
  ChartPane1 = new ChartPane(PubGrid->resultModel(), ResultSplitter);
  ChartPane1->setMinimumWidth(kChartMinWidth);
  ResultSplitter->addWidget(resultPane_);
  ResultSplitter->addWidget(ChartPane1);
  ResultSplitter->setStretchFactor(0, 1);
  ResultSplitter->setStretchFactor(1, 0);
  ChartPane1->hide();
  Panel1->addWidget(Memo1);
  Panel1->addWidget(ResultSplitter);
  Panel1->setStretchFactor(0, 0);
  Panel1->setStretchFactor(1, 1);
  Panel1->setSizes({kQueryTextHeight, kClientHeight});
  // The handle above the result grid is the query text pane's splitter: the splitter shows and
  // hides it with the pane.
  Splitter2 = Panel1->handle(1);
  Memo1->hide();

  outer->addWidget(Panel7);
  outer->addWidget(Panel1);
  outer->setStretchFactor(0, 0);
  outer->setStretchFactor(1, 1);
  outer->setSizes({kTopHeight, kClientHeight - kTopHeight - kSplitterWidth - kStatusBarHeight});
  Splitter1 = outer->handle(1);

  StatusBar1 = statusBar();
  StatusBar1->setFont(SystemUiFont());
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusLabel = new QLabel(StatusBar1);
  // A label of its own: the status tips of the menus would wipe a transient status message.
  // It may be narrower than its text, so that a long text never widens the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusBar1->addWidget(StatusLabel, 1);

  const std::pair<QObject*, const char*> names[] = {
      {Panel7, "Panel7"},        {Panel8, "Panel8"},   {Panel9, "Panel9"},           {ComboBox1, "ComboBox1"},
      {ComboBox2, "ComboBox2"},  {Memo2, "Memo2"},     {StringGrid1, "StringGrid1"}, {Panel1, "Panel1"},
      {Memo1, "Memo1"},          {PubGrid, "PubGrid"}, {StatusBar1, "StatusBar1"},   {ResultSplitter, "ResultSplitter"},
      {ChartPane1, "ChartPane1"}};
  for (const auto& [component, name] : names) component->setObjectName(QLatin1String(name));

  setTabOrder(ComboBox1, ComboBox2);
  setTabOrder(ComboBox2, StringGrid1);
  setTabOrder(StringGrid1, Memo1);
  setTabOrder(Memo1, PubGrid);

  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(ComboBox1); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(ComboBox2); });
  connect(StringGrid1, &ParamGrid::selectCell, this, [this](int ACol, int ARow) {
    bool CanSelect = true;
    StringGrid1SelectCell(StringGrid1, ACol, ARow, CanSelect);
  });
  connect(StringGrid1, &ParamGrid::setEditText, this, [this](int ACol, int ARow, const std::string& Value) {
    StringGrid1SetEditText(StringGrid1, ACol, ARow, Value);
  });
  connect(StringGrid1, &ParamGrid::editRefused, this, [this] { SetStatusText(kRefusedCharacter); });
  connect(StringGrid1, &ParamGrid::listWanted, this, &TMainForm::LoadList);
  connect(lists_, &ParamLists::changed, this, [this](int ARow) { StringGrid1->SetList(ARow, lists_->List(ARow)); });
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setFont(SystemUiFont());
  FileOpen = bar->addMenu(QStringLiteral("ファイル(&F)"));
  FileOpen->setObjectName(QStringLiteral("FileOpen"));
  for (const ExportFormatRow& row : ExportFormats()) {
    QAction* item = FileOpen->addAction(QString::fromUtf8(row.menuCaption));
    item->setObjectName(QString::fromUtf8(row.menuItemName));
    const ExportFormat format = row.format;
    connect(item, &QAction::triggered, this, [this, format] { ExportClick(format); });
    exportItems_.emplace_back(format, item);
  }
  CSV = ExportItem(ExportFormat::Csv);
  Excel = ExportItem(ExportFormat::Xls);
  Xlsx = ExportItem(ExportFormat::Xlsx);
  CsvUtf8 = ExportItem(ExportFormat::CsvUtf8);
  FileOpen->addSeparator();
  // What the window's close button does: the catalogue is not written.
  CloseWithoutSaving = Named(FileOpen->addAction(QStringLiteral("保存せずに閉じる(&Q)")), "CloseWithoutSaving");
  CloseWithoutSaving->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  connect(CloseWithoutSaving, &QAction::triggered, this, &QWidget::close);

  ViewConfig = bar->addMenu(QStringLiteral("表示(&V)"));
  ViewConfig->setObjectName(QStringLiteral("ViewConfig"));
  FontSet = Named(ViewConfig->addAction(QStringLiteral("フォント(&F)")), "FontSet");
  ViewQuery = Named(ViewConfig->addAction(QStringLiteral("クエリー表示(&Q)")), "ViewQuery");
  DBC1 = Named(ViewConfig->addAction(QStringLiteral("DB接続設定表示(&C)")), "DBC1");
  GraphView = Named(ViewConfig->addAction(QStringLiteral("グラフ(&G)")), "GraphView");
  GraphView->setCheckable(true);
  // The grid's context menu offers it after its own commands.
  auto* separator = new QAction(PubGrid);
  separator->setSeparator(true);
  PubGrid->addAction(separator);
  PubGrid->addAction(GraphView);

  N1 = bar->addMenu(QStringLiteral("設定(&P)"));
  N1->setObjectName(QStringLiteral("N1"));
  U1 = Named(N1->addAction(QStringLiteral("パラメータを初期値に戻す(&U)")), "U1");
  N2 = N1->addMenu(QStringLiteral("時間切れ設定(&T)"));
  N2->setObjectName(QStringLiteral("N2"));
  TimeOutGroup = new QActionGroup(this);
  TimeOutGroup->setExclusive(true);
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

  DoQuery = Named(bar->addAction(QStringLiteral("【クエリー実行】(&R)")), "DoQuery");
  CloseForm = Named(bar->addAction(QStringLiteral("設定を保存して閉じる(&C)")), "CloseForm");

  FontDialog1 = new QFontDialog(this);
  FontDialog1->setObjectName(QStringLiteral("FontDialog1"));

  for (QAction* item : TimeOutGroup->actions())
    connect(item, &QAction::triggered, this, [this, item] { TimeOutClick(item); });
  connect(DoQuery, &QAction::triggered, this, [this] { DoQueryClick(DoQuery); });

  connect(FontSet, &QAction::triggered, this, [this] { FontSetClick(FontSet); });
  connect(ViewQuery, &QAction::triggered, this, [this] { ViewQueryClick(ViewQuery); });
  connect(DBC1, &QAction::triggered, this, [this] { DBC1Click(DBC1); });
  connect(GraphView, &QAction::triggered, this, [this] { GraphViewClick(GraphView); });
  connect(ChartPane1, &ChartPane::saveImageRequested, this, [this] { ChartSaveClick(ChartPane1); });
  connect(U1, &QAction::triggered, this, [this] { U1Click(U1); });
  connect(CloseForm, &QAction::triggered, this, [this] { CloseFormClick(CloseForm); });
}

void TMainForm::BuildKeys() {
  // F5, the key many programs run or refresh with, beside the access keys; the menu item itself
  // keeps no shortcut.
  auto* run = new QShortcut(QKeySequence(Qt::Key_F5), this);
  run->setObjectName(QStringLiteral("RunKey"));
  connect(run, &QShortcut::activated, DoQuery, &QAction::trigger);
}

void TMainForm::RestoreSettings() {
  const WindowSettings saved = ReadWindowSettings(WindowSettingsPath());
  if (saved.size) resize(*saved.size);
  if (saved.font) ApplyFont(*saved.font);
  if (saved.topHeight) Splitter1->splitter()->setSizes({*saved.topHeight, std::max(1, height() - *saved.topHeight)});
  if (saved.listsWidth) {
    QSplitter* top = Splitter3->splitter();
    top->setSizes({*saved.listsWidth, std::max(1, top->width() - *saved.listsWidth - kSplitterWidth)});
  }
  if (saved.queryTextHeight) {
    queryTextHeight_ = *saved.queryTextHeight;
    Panel1->setSizes({queryTextHeight_, std::max(1, Panel1->height() - queryTextHeight_)});
  }
  if (saved.queryTextShown) Memo1->setHidden(!*saved.queryTextShown);
  if (saved.chartWidth) chartWidth_ = *saved.chartWidth;
  if (saved.chartShown && *saved.chartShown) GraphViewClick(GraphView);
  if (saved.exportFolder) exports_.SetFolder(*saved.exportFolder);
  // Placed when the window is shown and its frame is known.
  restoredPosition_ = saved.position;
}

void TMainForm::SaveSettings() {
  WindowSettings now;
  // A maximised or full-screen window leaves the size and place it is restored to as they were.
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    now.size = size();
    now.position = pos();
  }
  now.topHeight = Panel7->height();
  now.listsWidth = Panel8->width();
  now.queryTextHeight = Memo1->isHidden() ? queryTextHeight_ : Memo1->height();
  now.queryTextShown = !Memo1->isHidden();
  now.chartWidth = ChartPane1->isHidden() ? chartWidth_ : ChartPane1->width();
  now.chartShown = !ChartPane1->isHidden();
  now.font = chosenFont_;
  if (exports_.FolderChosen()) now.exportFolder = exports_.folder();
  // Not being able to keep them is no reason to trouble the user: the next start is as the
  // first one.
  static_cast<void>(WriteWindowSettings(WindowSettingsPath(), now));
  if (ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0)
    static_cast<void>(
        WriteLastChoice(WindowSettingsPath(), CataloguePath(), {ComboBox1->currentText(), ComboBox2->currentText()}));
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (shown_) SaveSettings();
  QMainWindow::closeEvent(event);
}

void TMainForm::SetStatusText(const QString& text) { StatusLabel->setText(text); }

QString TMainForm::StatusText() const { return StatusLabel->text(); }

QPRec& TMainForm::SelectedQuery() {
  // Before the first showing the lists hold their sample entries: the placeholder's query.
  const int category = ComboBox1->currentIndex();
  if (category < 0 || static_cast<std::size_t>(category) >= catalogue_.size()) return catalogue_.Query(0, 0);
  const int query = ComboBox2->currentIndex();
  const auto& queries = catalogue_[static_cast<std::size_t>(category)].Queries;
  if (query < 0 || static_cast<std::size_t>(query) >= queries.size()) return catalogue_.Query(0, 0);
  return catalogue_.Query(static_cast<std::size_t>(category), static_cast<std::size_t>(query));
}

void TMainForm::FormCreate(QObject*) {
  catalogue_.InitCatalogue();
  OfferRestore();
  DataRead();
}

void TMainForm::OfferRestore() { OfferToUndoInterruptedWrites(this); }

QString TMainForm::CataloguePath() const { return QFile::decodeName(QByteArray::fromStdString(file_.path().string())); }

CatalogueFile::LoadResult TMainForm::LoadCatalogue(std::string* original) {
  BusyCursor busy;
  loadConcerns_ = LoadConcerns{};
  return file_.Load(catalogue_, [&](std::string_view bytes) {
    loadConcerns_ = InspectLoadedCatalogue(bytes, catalogue_);
    if (original && loadConcerns_.ConversionHelps()) original->assign(bytes);
  });
}

void TMainForm::DataRead() {
  std::string original;
  if (LoadCatalogue(&original) != CatalogueFile::LoadResult::Loaded) {
    WarningBox(this, kUnreadableCatalogue + QLatin1Char('\r') + CataloguePath() + QLatin1Char('\r') +
                         QString::fromStdString(file_.LoadFailure()));
    return;
  }
  if (loadConcerns_.ConversionHelps()) OfferConversion(std::move(original));
  // A file written by an ordinary editor is read without a word otherwise, into an empty or
  // garbled window.
  QStringList concerns;
  if (loadConcerns_.noQuery) concerns << kNoQuery;
  if (loadConcerns_.looksUtf8) concerns << kLooksUtf8;
  if (loadConcerns_.wideEncoding) concerns << kByteOrderMark;
  if (loadConcerns_.bareLf) concerns << kBareLf;
  if (!concerns.isEmpty()) WarningBox(this, kCatalogueConcerns.arg(CataloguePath(), concerns.join(QLatin1Char('\r'))));
}

void TMainForm::OfferConversion(std::string original) {
  while (true) {
    // The name free now; the one taken is chosen at Yes (ConvertKeepingOriginal).
    const std::filesystem::path shownBackup = FreeBackupName(file_.path());
    const QString backupName = QFile::decodeName(QByteArray::fromStdString(shownBackup.filename().string()));
    if (!ConfirmBox(this, kOfferConversion.arg(CataloguePath(), backupName))) return;
    KeptConversion kept{Status::Ok()};
    {
      BusyCursor busy;
      kept = ConvertKeepingOriginal(file_.path(), original);
    }
    if (kept.changedTo) {
      // Changed while the question was open: the window shows what the file holds now, and the
      // question is asked again about it when it still needs converting.
      catalogue_.InitCatalogue();
      if (LoadCatalogue(&original) != CatalogueFile::LoadResult::Loaded) {
        WarningBox(this, kUnreadableCatalogue + QLatin1Char('\r') + CataloguePath());
        return;
      }
      if (!loadConcerns_.ConversionHelps()) return;
      continue;
    }
    if (!kept.status) {
      // Loading goes on with the file as it was.
      if (kept.status.kind() == StatusKind::Refused)
        WarningBox(this, QString::fromUtf8(kept.status.message()));
      else
        ErrorBox(this, QString::fromUtf8(kept.status.message()));
      return;
    }
    if (kept.backup != shownBackup) InformationBox(this, BackupNameTakenText(kept.backup));
    catalogue_.InitCatalogue();
    if (LoadCatalogue(nullptr) != CatalogueFile::LoadResult::Loaded)
      WarningBox(this, kUnreadableCatalogue + QLatin1Char('\r') + CataloguePath());
    return;
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  {
    // A size remembered from a larger screen, and the first size on a small screen or at a
    // large scale, are shrunk to the screen the window opens on.
    const QScreen* target = restoredPosition_ ? QGuiApplication::screenAt(*restoredPosition_) : nullptr;
    if (!target) target = screen();
    if (target) resize(FittedToScreen(size(), frameGeometry().size() - size(), target->availableGeometry()));
  }
  const QRect restored(restoredPosition_.value_or(QPoint()), frameGeometry().size());
  if (restoredPosition_ && ReachableOnAScreen(restored, screens)) {
    // The screen that holds most of the title bar takes the whole window.
    const QRect titleBar(restored.topLeft(), QSize(restored.width(), 1));
    const auto most = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
      return (a & titleBar).width() < (b & titleBar).width();
    });
    move(KeptOnScreen(restored, *most));
  } else {
    CentreOnScreen();
  }
  FormShow(this);
}

void TMainForm::CentreOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  move(CentredTopLeft(frameGeometry().size(), screen->availableGeometry()));
}

void TMainForm::FormShow(QObject*) {
  {
    const QSignalBlocker quiet1(ComboBox1);
    const QSignalBlocker quiet2(ComboBox2);
    ComboBox1->clear();
    ComboBox2->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue_.size()));
    for (const QPData& category : catalogue_.categories()) names << ShowCp932(category.Category);
    ComboBox1->addItems(names);
  }
  StringGrid1->SetRowCount(2);
  StringGrid1->SetHeading(0, QStringLiteral("パラメータ項目名"));
  StringGrid1->SetHeading(1, QStringLiteral("設定値"));
  StringGrid1->SetHeading(2, QStringLiteral("備考"));
  SelectEntry(ComboBox1, 0);
  ComboBox1Change(this);
  if (catalogue_.size() > 1) {
    SelectEntry(ComboBox1, 1);
    ComboBox1Change(this);
  }
  SelectLastChoice();
  ComboBox1->setFocus();
}

void TMainForm::SelectLastChoice() {
  const std::optional<LastChoice> last = ReadLastChoice(WindowSettingsPath(), CataloguePath());
  if (!last) return;
  const int category = ComboBox1->findText(last->category, Qt::MatchExactly);
  if (category < 0) return;
  if (category != ComboBox1->currentIndex()) {
    SelectEntry(ComboBox1, category);
    ComboBox1Change(this);
  }
  const int title = ComboBox2->findText(last->title, Qt::MatchExactly);
  if (title < 0 || title == ComboBox2->currentIndex()) return;
  SelectEntry(ComboBox2, title);
  ComboBox2Change(this);
}

void TMainForm::ComboBox1Change(QObject*) {
  {
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->clear();
    const int category = ComboBox1->currentIndex();
    if (category >= 0 && static_cast<std::size_t>(category) < catalogue_.size()) {
      QStringList titles;
      for (const QPRec& query : catalogue_[static_cast<std::size_t>(category)].Queries)
        titles << ShowCp932(query.Title);
      ComboBox2->addItems(titles);
    }
    ComboBox2->setCurrentIndex(0);
  }
  ComboBox2Change(this);
}

void TMainForm::ComboBox2Change(QObject*) {
  // The lists belong to the query that was selected.
  lists_->DropAll();
  QueryView();
}

void TMainForm::QueryView() {
  const QPRec& query = SelectedQuery();
  Memo2->setPlainText(ShownLines(ShowCp932(query.Use)));
  if (query.Params.empty()) {
    StringGrid1->SetRowCount(2);
    StringGrid1->SetCell(0, 1, " ");
    StringGrid1->SetCell(1, 1, " ");
    StringGrid1->SetCell(2, 1, "");
  } else {
    const int rows = static_cast<int>(query.Params.size()) + 1;
    StringGrid1->SetRowCount(rows);
    const std::vector<ParamType> types = ParamTypes(query);
    for (int r = 1; r < rows; ++r) {
      const QPParam& param = query.Params[static_cast<std::size_t>(r - 1)];
      StringGrid1->SetCell(0, r, param.Name);
      StringGrid1->SetCell(1, r, param.UpdateValue);
      // An empty remark shows what the value must be.
      const std::string_view kind = KindLabel(types[static_cast<std::size_t>(r - 1)].kind);
      StringGrid1->SetCell(2, r, param.Remark.empty() ? Utf8ToCp932(kind).value_or(std::string()) : param.Remark);
    }
  }
  StringGrid1->SetTypes(ParamTypes(query));
  Memo1->SetText(SqlCompose(query));
  SetStatusText(QString());
}

void TMainForm::StringGrid1SelectCell(QObject*, int ACol, int, bool&) {
  StringGrid1->SetOptions(ACol == 1 ? ParamGrid::Options::Editing : ParamGrid::Options::Viewing);
}

void TMainForm::StringGrid1SetEditText(QObject*, int ACol, int ARow, const std::string& Value) {
  QPRec& query = SelectedQuery();
  if (!ParamStore(query, ACol, ARow, Value)) return;
  Memo1->SetText(SqlCompose(query));
  // The lists whose SQL holds this value are of the value before.
  const std::string& name = query.Params[static_cast<std::size_t>(ARow - 1)].Name;
  const std::vector<ParamType> types = ParamTypes(query);
  for (std::size_t i = 0; i < types.size(); ++i)
    if (static_cast<int>(i) + 1 != ARow && ListUses(types[i], name)) lists_->Drop(static_cast<int>(i) + 1);
}

void TMainForm::LoadList(int ARow, bool refresh) {
  const QPRec& query = SelectedQuery();
  const std::vector<ParamType> types = ParamTypes(query);
  const auto at = static_cast<std::size_t>(ARow - 1);
  if (at >= types.size() || types[at].kind != ParamKind::Query) return;
  if (!refresh && lists_->List(ARow).state != ParamList::State::NotLoaded) return;
  lists_->Load(ARow, ListRequest(query, types[at]));
}

void TMainForm::NormaliseValues() {
  QPRec& query = SelectedQuery();
  if (!vintrel::NormaliseValues(query)) return;
  for (std::size_t i = 0; i < query.Params.size(); ++i)
    StringGrid1->SetCell(1, static_cast<int>(i) + 1, query.Params[i].UpdateValue);
  Memo1->SetText(SqlCompose(query));
}

void TMainForm::DBC1Click(QObject*) { SetStatusText(ShowCp932(MaskPasswords(SelectedQuery().Connect))); }

void TMainForm::U1Click(QObject*) {
  ParamReset(SelectedQuery());
  lists_->DropAll();
  QueryView();
}

void TMainForm::FontSetClick(QObject*) {
  // The dialog lists installed faces only: it starts from the face the window's family
  // resolves to.
  QFont start = PubGrid->font();
  const QFontInfo resolved(start);
  start.setFamily(resolved.family());
  start.setPointSizeF(resolved.pointSizeF());
  FontDialog1->setCurrentFont(start);
  if (FontDialog1->exec() != QDialog::Accepted) return;
  ApplyFont(FontDialog1->selectedFont());
}

void TMainForm::ApplyFont(const QFont& font) {
  chosenFont_ = font;
  setFont(font);
  // Rows as high as the font's size in points, plus 8 pixels.
  StringGrid1->SetDefaultRowHeight(static_cast<int>(std::lround(QFontInfo(font).pointSizeF())) + 8);
  ChartPane1->SetChartFont(font);
}

void TMainForm::ViewQueryClick(QObject*) {
  // Splitter2 is shown and hidden by its splitter together with the pane above it.
  if (!Memo1->isHidden()) queryTextHeight_ = Memo1->height();
  Memo1->setHidden(!Memo1->isHidden());
}

void TMainForm::GraphViewClick(QObject*) {
  const bool show = ChartPane1->isHidden();
  if (show) {
    ChartPane1->show();
    const int whole = ResultSplitter->width() - kSplitterWidth;
    // Before the window is laid out (a restored pane) its width is not known yet; the grid's
    // side takes what the window gives later, the chart keeping its width.
    const int chart = isVisible()
                          ? std::clamp(chartWidth_, kChartMinWidth, std::max(kChartMinWidth, whole - kChartMinWidth))
                          : chartWidth_;
    ResultSplitter->setSizes({std::max(1, whole - chart), chart});
  } else {
    chartWidth_ = ChartPane1->width();
    ChartPane1->hide();
  }
  GraphView->setChecked(show);
}

void TMainForm::ChartSaveClick(QObject*) {
  if (!ChartPane1->ShowsChart()) {
    NoticeBox(this, QStringLiteral("保存するグラフがありません。"));
    return;
  }
  const std::optional<QString> path = exports_.Ask(exports_.ImageDialog(), ProposedName(".png"));
  if (!path) return;
  Status saved = Status::Ok();
  {
    BusyCursor busy;
    saved = ChartPane1->SaveImage(QFile::encodeName(*path).toStdString());
  }
  if (!saved) {
    ErrorReportBox(this, QString::fromUtf8(saved.message()));
    return;
  }
  SetStatusText(kSavedTo + *path);
}

void TMainForm::CloseFormClick(QObject*) {
  if (loadConcerns_.SavingReplacesUnreadContent() &&
      !ConfirmBox(this, kSaveOverUnread.arg(CataloguePath()), DefaultAnswer::No))
    return;
  Status saved = Status::Ok();
  std::vector<ChangedValue> unplaced;
  {
    BusyCursor busy;
    saved = file_.Save(catalogue_, &unplaced);
  }
  if (saved) {
    if (!unplaced.empty()) WarningBox(this, UnplacedValuesText(unplaced));
    close();
    return;
  }
  // The fixed two lines, then the cause.
  ErrorBox(this, kCannotSave + QLatin1Char('\r') + QString::fromUtf8(saved.message()));
}

void TMainForm::DoQueryClick(QObject*) {
  // As if the editor had closed: a date or number typed in another shape runs in its normal form.
  NormaliseValues();
  const QPRec& query = SelectedQuery();
  RunOutcome run =
      RunQuery(this, ADOConnection1,
               {query.Connect, Memo1->Text(), HasBlankParameter(query), TypeRefusal(query, lists_->Filled())});
  switch (run.stage) {
    case RunStage::BlankText:
    case RunStage::BlankParameters:
      return;
    case RunStage::ForbiddenWord:
    case RunStage::WrongValue:
      WarningBox(this, QString::fromUtf8(run.status.message()));
      return;
    case RunStage::Unreadable:
    case RunStage::Ran:
      break;
  }
  if (!run.status) {
    // Closing the connection for the run ended the last result as well.
    if (run.started()) PubGrid->ClearResult();
    if (run.status.kind() == StatusKind::Cancelled)
      InformationBox(this, kRunCancelled);
    else if (run.status.kind() == StatusKind::TimedOut)
      WarningBox(this, kRunError.arg(QString::fromUtf8(run.status.message())) + QLatin1Char('\r') + kTimeOutHint);
    else
      WarningBox(this, kRunError.arg(QString::fromUtf8(run.status.message())));
    return;
  }
  const auto records = static_cast<std::int64_t>(run.result.RecordCount());
  resultPane_->SetResultTitle(ShowCp932(query.Title));
  ChartPane1->SetTitle(ShowCp932(query.Title));
  // A query that names its chart shows it with its rows.
  ChartPane1->ExpectQueryChart(query.ChartLines);
  if (!query.ChartLines.empty() && ChartPane1->isHidden()) GraphViewClick(GraphView);
  PubGrid->ShowResult(std::move(run.result));
  SetStatusText(QString::fromUtf8(RunSummary(records, run.elapsed)));
  PubGrid->ApplyDefaultWidths();
  PubGrid->NarrowColumns();
}

void TMainForm::TimeOutClick(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  if (!item) return;
  const int seconds = item->data().toInt();
  // The result already fetched stays shown and exportable: it lives on this side.
  ADOConnection1.Close();
  ADOConnection1.SetTimeouts(seconds, seconds);
  lists_->SetTimeouts(seconds);
  item->setChecked(true);
}

void TMainForm::SetFileOpener(std::unique_ptr<FileOpener> opener) { opener_ = std::move(opener); }

QString TMainForm::ProposedName(std::string_view extension) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return QString::fromStdString(ProposedFileName(resultPane_->resultTitle().toStdString(), local, extension));
}

QAction* TMainForm::ExportItem(ExportFormat format) const {
  for (const auto& [each, item] : exportItems_)
    if (each == format) return item;
  return nullptr;
}

void TMainForm::ExportClick(ExportFormat format) {
  ResultModel& result = *PubGrid->resultModel();
  if (!result.HasResult()) return;
  result.SettleFilter();
  if (const Status fits = CheckExportLimits(result.result(), format); !fits) {
    WarningBox(this, QString::fromUtf8(fits.message()));
    return;
  }
  // A sort or a filter saves the records shown, and the dialog says so.
  const QString caption =
      result.result().ShowsAllRecords() ? QString() : ShownRecordsText(result) + QStringLiteral("を保存");
  const std::optional<QString> path =
      exports_.Ask(exports_.Dialog(format), ProposedName(FormatInfo(format).extension), caption);
  if (!path) return;
  const DetachedGrid detached(*PubGrid);
  // The workbook carries the chart shown beside the grid, else the one the query names.
  const std::optional<ChartDefinition> chart =
      ChartPane1->isHidden() ? ChartPane1->QueryChart() : ChartPane1->Definition();
  const ResultSaver::Outcome saved = saver_.Save(this, result.result(), format, QFile::encodeName(*path).toStdString(),
                                                 {resultPane_->resultTitle().toStdString(), chart});
  const ExportOutcome& written = saved.saved;
  if (saved.cancelled) {
    PubGrid->Attach();
    SetStatusText(kSaveCancelled);
    return;
  }
  if (!written.status) {
    PubGrid->Attach();
    ErrorReportBox(this, QString::fromUtf8(written.status.message()));
    return;
  }
  // A sheet filled only in part was still saved: it is reported once the closing steps ran.
  if (!written.chartLeftOut) WarningBox(this, QString::fromUtf8(written.chartLeftOut.message()));
  EndExport(*path, written.replaced, written.cut);
  if (!written.filled) ErrorReportBox(this, QString::fromUtf8(written.filled.message()));
}

void TMainForm::EndExport(const QString& path, std::size_t replaced, std::size_t cut) {
  const ResultModel& result = *PubGrid->resultModel();
  SetStatusText(kSavedTo + path +
                (result.result().ShowsAllRecords()
                     ? QString()
                     : QStringLiteral("（") + ShownRecordsText(result) + QStringLiteral("）")));
  if (replaced > 0) WarningBox(this, QString::fromStdString(ReplacedCharactersText(replaced)));
  if (cut > 0) WarningBox(this, QString::fromStdString(CutTextsText(cut)));
  if (ConfirmBox(this, kOpenSavedFile)) {
    BusyCursor busy;
    KanrenBoot(path);
  }
  // The pass over the records ended on the last one.
  PubGrid->resultModel()->SetCurrentRecord(PubGrid->resultModel()->rowCount() - 1);
  PubGrid->Attach();
}

void TMainForm::KanrenBoot(const QString& FileName) {
  const std::string path = QFile::encodeName(FileName).toStdString();
  const std::string message = KanrenBootMessage(opener_->Open(path), path);
  if (!message.empty()) NoticeBox(this, QString::fromUtf8(message));
}

}  // namespace vintrel
