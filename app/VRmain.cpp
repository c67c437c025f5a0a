// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VRmain.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/chart_pane.h"
#include "app/cp932_text.h"
#include "app/param_grid.h"
#include "app/param_lists.h"
#include "app/query_run.h"
#include "app/query_text_pane.h"
#include "app/result_grid.h"
#include "app/result_pane.h"
#include "base/codepage.h"
#include "workspace/compose.h"
#include "workspace/connection_display.h"
#include "workspace/param_type.h"
#include "workspace/run_checks.h"

namespace vintrel {
namespace {

const QString kRefusedCharacter = QStringLiteral("この文字は使用できません。");

void SelectEntry(QComboBox* list, int index) {
  const QSignalBlocker quiet(list);
  list->setCurrentIndex(index);
}

}  // namespace

TMainForm::TMainForm(CatalogueFile file, QWidget* parent)
    : QMainWindow(parent),
      session_(std::move(file)),
      lists_(new ParamLists(this)),
      exports_(*this, *this),
      placement_(*this, *this, exports_.dialogs()),
      focusFrame_(this) {
  SetupUi(this);
  ConnectHandlers();
  placement_.Restore();
  FormCreate();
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

void TMainForm::ConnectHandlers() {
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox1Change);
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TMainForm::ComboBox2Change);
  connect(StringGrid1, &ParamGrid::selectCell, this, &TMainForm::StringGrid1SelectCell);
  connect(StringGrid1, &ParamGrid::setEditText, this, &TMainForm::StringGrid1SetEditText);
  connect(StringGrid1, &ParamGrid::editRefused, this, [this] { SetStatusText(kRefusedCharacter); });
  connect(StringGrid1, &ParamGrid::listWanted, this, &TMainForm::LoadList);
  connect(lists_, &ParamLists::changed, this, [this](int ARow) { StringGrid1->SetList(ARow, lists_->List(ARow)); });

  for (const auto& [format, item] : ExportItems)
    connect(item, &QAction::triggered, this, [this, format] { ExportClick(format); });
  connect(CloseWithoutSaving, &QAction::triggered, this, &QWidget::close);
  for (QAction* item : TimeOutGroup->actions())
    connect(item, &QAction::triggered, this, [this, item] { TimeOutClick(item); });
  connect(DoQuery, &QAction::triggered, this, &TMainForm::DoQueryClick);
  connect(FontSet, &QAction::triggered, this, &TMainForm::FontSetClick);
  connect(ViewQuery, &QAction::triggered, this, &TMainForm::ViewQueryClick);
  connect(DBC1, &QAction::triggered, this, &TMainForm::DBC1Click);
  connect(GraphView, &QAction::triggered, this, &TMainForm::GraphViewClick);
  connect(DigitGroup, &QAction::toggled, PubGrid, &ResultGrid::SetGroupDigits);
  connect(ChartPane1, &ChartPane::saveImageRequested, this, &TMainForm::ChartSaveClick);
  connect(U1, &QAction::triggered, this, &TMainForm::U1Click);
  connect(CloseForm, &QAction::triggered, this, &TMainForm::CloseFormClick);
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (placement_.PlaceOnFirstShow()) FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  placement_.Save(session_.Path());
  QMainWindow::closeEvent(event);
}

QPRec& TMainForm::SelectedQuery() {
  QPCatalogue& catalogue = session_.catalogue();
  // Before the first showing the lists hold their sample entries: the placeholder's query.
  const int category = ComboBox1->currentIndex();
  if (category < 0 || static_cast<std::size_t>(category) >= catalogue.size()) return catalogue.Query(0, 0);
  const int query = ComboBox2->currentIndex();
  const auto& queries = catalogue[static_cast<std::size_t>(category)].Queries;
  if (query < 0 || static_cast<std::size_t>(query) >= queries.size()) return catalogue.Query(0, 0);
  return catalogue.Query(static_cast<std::size_t>(category), static_cast<std::size_t>(query));
}

void TMainForm::FormCreate() { session_.Open(this); }

void TMainForm::FormShow() {
  const QPCatalogue& catalogue = session_.catalogue();
  {
    const QSignalBlocker quiet1(ComboBox1);
    const QSignalBlocker quiet2(ComboBox2);
    ComboBox1->clear();
    ComboBox2->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue.size()));
    for (const QPData& category : catalogue.categories()) names << ShowCp932(category.Category);
    ComboBox1->addItems(names);
  }
  StringGrid1->SetRowCount(2);
  StringGrid1->SetHeading(0, QStringLiteral("パラメータ項目名"));
  StringGrid1->SetHeading(1, QStringLiteral("設定値"));
  StringGrid1->SetHeading(2, QStringLiteral("備考"));
  SelectEntry(ComboBox1, 0);
  ComboBox1Change();
  if (catalogue.size() > 1) {
    SelectEntry(ComboBox1, 1);
    ComboBox1Change();
  }
  SelectLastChoice();
  ComboBox1->setFocus();
}

void TMainForm::SelectLastChoice() {
  const std::optional<LastChoice> last = WindowPlacement::LastChoiceOf(session_.Path());
  if (!last) return;
  const int category = ComboBox1->findText(last->category, Qt::MatchExactly);
  if (category < 0) return;
  if (category != ComboBox1->currentIndex()) {
    SelectEntry(ComboBox1, category);
    ComboBox1Change();
  }
  const int title = ComboBox2->findText(last->title, Qt::MatchExactly);
  if (title < 0 || title == ComboBox2->currentIndex()) return;
  SelectEntry(ComboBox2, title);
  ComboBox2Change();
}

void TMainForm::ComboBox1Change() {
  {
    const QSignalBlocker quiet(ComboBox2);
    ComboBox2->clear();
    const QPCatalogue& catalogue = session_.catalogue();
    const int category = ComboBox1->currentIndex();
    if (category >= 0 && static_cast<std::size_t>(category) < catalogue.size()) {
      QStringList titles;
      for (const QPRec& query : catalogue[static_cast<std::size_t>(category)].Queries) titles << ShowCp932(query.Title);
      ComboBox2->addItems(titles);
    }
    ComboBox2->setCurrentIndex(0);
  }
  ComboBox2Change();
}

void TMainForm::ComboBox2Change() {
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

void TMainForm::StringGrid1SelectCell(int ACol) {
  StringGrid1->SetOptions(ACol == 1 ? ParamGrid::Options::Editing : ParamGrid::Options::Viewing);
}

void TMainForm::StringGrid1SetEditText(int ACol, int ARow, const std::string& Value) {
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

void TMainForm::DBC1Click() { SetStatusText(ShowCp932(MaskPasswords(SelectedQuery().Connect))); }

void TMainForm::U1Click() {
  ParamReset(SelectedQuery());
  lists_->DropAll();
  QueryView();
}

void TMainForm::FontSetClick() { placement_.ChooseFont(); }

void TMainForm::ViewQueryClick() { placement_.ShowOrHideQueryText(); }

void TMainForm::GraphViewClick() { placement_.ShowOrHideChart(); }

void TMainForm::ChartSaveClick() { exports_.SaveChartImage(); }

void TMainForm::CloseFormClick() {
  if (session_.Save(this)) close();
}

void TMainForm::DoQueryClick() {
  // As if the editor had closed: a date or number typed in another shape runs in its normal form.
  NormaliseValues();
  const QPRec& query = SelectedQuery();
  RunOutcome run =
      RunQuery(this, ADOConnection1,
               {query.Connect, Memo1->Text(), HasBlankParameter(query), TypeRefusal(query, lists_->Filled())});
  // Closing the connection for the run ended the last result as well.
  if (!run.status && run.started()) PubGrid->ClearResult();
  if (ReportRunFailure(this, run)) return;
  const auto records = static_cast<std::int64_t>(run.result.RecordCount());
  ResultPane1->SetResultTitle(ShowCp932(query.Title));
  ChartPane1->SetTitle(ShowCp932(query.Title));
  // A query that names its chart shows it with its rows.
  ChartPane1->ExpectQueryChart(query.ChartLines);
  if (!query.ChartLines.empty() && ChartPane1->isHidden()) GraphViewClick();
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

void TMainForm::ExportClick(ExportFormat format) { exports_.Export(format); }

void TMainForm::KanrenBoot(const QString& FileName) { exports_.OpenSaved(FileName); }

void TMainForm::SetFileOpener(std::unique_ptr<FileOpener> opener) { exports_.SetFileOpener(std::move(opener)); }

QString TMainForm::ExportFolder() const { return exports_.dialogs().folder(); }

}  // namespace vintrel
