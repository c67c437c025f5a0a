// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/query_choice.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

#include "app/catalogue_session.h"
#include "app/cp932_text.h"
#include "app/main_form_ui.h"
#include "app/param_grid.h"
#include "app/param_lists.h"
#include "app/query_text_pane.h"
#include "app/window_placement.h"
#include "base/codepage.h"
#include "report/param_list.h"
#include "workspace/compose.h"
#include "workspace/param_type.h"

namespace vintrel {
namespace {

// Selects without the list's signal: the caller shows what follows itself.
void SelectEntry(QComboBox* list, int index) {
  const QSignalBlocker quiet(list);
  list->setCurrentIndex(index);
}

}  // namespace

// Callers change the query through this reference, so an edit lands in the catalogue itself. An
// index out of range, such as the -1 of an empty list, falls back to the first query of the first
// category.
QPRec& QueryChoice::Selected() {
  QPCatalogue& catalogue = session_.catalogue();
  // Before the first showing the lists hold their sample entries: the placeholder's query.
  const int category = ui_.ComboBox1->currentIndex();
  if (category < 0 || static_cast<std::size_t>(category) >= catalogue.size()) return catalogue.Query(0, 0);
  const int query = ui_.ComboBox2->currentIndex();
  const auto& queries = catalogue[static_cast<std::size_t>(category)].Queries;
  if (query < 0 || static_cast<std::size_t>(query) >= queries.size()) return catalogue.Query(0, 0);
  return catalogue.Query(static_cast<std::size_t>(category), static_cast<std::size_t>(query));
}

void QueryChoice::FillLists() {
  const QPCatalogue& catalogue = session_.catalogue();
  {
    // Clearing a combo box and adding to it move its current index, which would signal a choice
    // while the lists are half filled.
    const QSignalBlocker quiet1(ui_.ComboBox1);
    const QSignalBlocker quiet2(ui_.ComboBox2);
    ui_.ComboBox1->clear();
    ui_.ComboBox2->clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(catalogue.size()));
    for (const QPData& category : catalogue.categories()) names << ShowCp932(category.Category);
    ui_.ComboBox1->addItems(names);
  }
  ui_.StringGrid1->SetRowCount(2);
  ui_.StringGrid1->SetHeading(0, QStringLiteral("パラメータ項目名"));
  ui_.StringGrid1->SetHeading(1, QStringLiteral("設定値"));
  ui_.StringGrid1->SetHeading(2, QStringLiteral("備考"));
  // SelectEntry is silent, so CategoryChanged has to be called by hand after it. Category 0 stays
  // selected only when the catalogue has no second one.
  SelectEntry(ui_.ComboBox1, 0);
  CategoryChanged();
  if (catalogue.size() > 1) {
    SelectEntry(ui_.ComboBox1, 1);
    CategoryChanged();
  }
}

// Goes as far as the names still match: an unknown category changes nothing, and an unknown title
// leaves the one already selected.
void QueryChoice::SelectLastChoice(const QString& cataloguePath) {
  const std::optional<LastChoice> last = WindowPlacement::LastChoiceOf(cataloguePath);
  if (!last) return;
  const int category = ui_.ComboBox1->findText(last->category, Qt::MatchExactly);
  if (category < 0) return;
  // CategoryChanged refills the title list, so it must come before the title is looked up.
  if (category != ui_.ComboBox1->currentIndex()) {
    SelectEntry(ui_.ComboBox1, category);
    CategoryChanged();
  }
  const int title = ui_.ComboBox2->findText(last->title, Qt::MatchExactly);
  if (title < 0 || title == ui_.ComboBox2->currentIndex()) return;
  SelectEntry(ui_.ComboBox2, title);
  TitleChanged();
}

void QueryChoice::CategoryChanged() {
  {
    const QSignalBlocker quiet(ui_.ComboBox2);
    ui_.ComboBox2->clear();
    const QPCatalogue& catalogue = session_.catalogue();
    const int category = ui_.ComboBox1->currentIndex();
    if (category >= 0 && static_cast<std::size_t>(category) < catalogue.size()) {
      QStringList titles;
      for (const QPRec& query : catalogue[static_cast<std::size_t>(category)].Queries) titles << ShowCp932(query.Title);
      ui_.ComboBox2->addItems(titles);
    }
    // On an empty list the index stays -1, and Selected then falls back to its default query.
    ui_.ComboBox2->setCurrentIndex(0);
  }
  TitleChanged();
}

void QueryChoice::TitleChanged() {
  // The lists belong to the query that was selected.
  lists_.DropAll();
  Show();
}

// The reset comes before Show, which reads the values back out of the query.
void QueryChoice::ResetValues() {
  ParamReset(Selected());
  lists_.DropAll();
  Show();
}

// Redraws the note, the grid and the SQL text from the selected query. Row 0 is the heading and
// row r shows Params[r - 1], so three parameters make four rows.
void QueryChoice::Show() {
  const QPRec& query = Selected();
  ui_.Memo2->setPlainText(ShownLines(ShowCp932(query.Use)));
  ParamGrid& grid = *ui_.StringGrid1;
  // Without parameters one blank row stays under the heading, overwriting what the former query
  // showed there.
  if (query.Params.empty()) {
    grid.SetRowCount(2);
    grid.SetCell(0, 1, " ");
    grid.SetCell(1, 1, " ");
    grid.SetCell(2, 1, "");
  } else {
    const int rows = static_cast<int>(query.Params.size()) + 1;
    grid.SetRowCount(rows);
    const std::vector<ParamType> types = ParamTypes(query);
    for (int r = 1; r < rows; ++r) {
      const QPParam& param = query.Params[static_cast<std::size_t>(r - 1)];
      grid.SetCell(0, r, param.Name);
      grid.SetCell(1, r, param.UpdateValue);
      // An empty remark shows what the value must be.
      const std::string_view kind = KindLabel(types[static_cast<std::size_t>(r - 1)].kind);
      grid.SetCell(2, r, param.Remark.empty() ? Utf8ToCp932(kind).value_or(std::string()) : param.Remark);
    }
  }
  // Set for a query without parameters too, so that the former query's types do not stay on the
  // grid.
  grid.SetTypes(ParamTypes(query));
  ui_.Memo1->SetText(SqlCompose(query));
  ui_.SetStatusText(QString());
}

void QueryChoice::CellSelected(int column) {
  ui_.StringGrid1->SetOptions(column == 1 ? ParamGrid::Options::Editing : ParamGrid::Options::Viewing);
}

// A value that ParamStore turns down leaves the SQL text and the lists as they are. The grid's
// other cells are not redrawn, since only this value has changed.
void QueryChoice::ValueEdited(int column, int row, const std::string& value) {
  QPRec& query = Selected();
  if (!ParamStore(query, column, row, value)) return;
  ui_.Memo1->SetText(SqlCompose(query));
  // The lists whose SQL holds this value are of the value before.
  const std::string& name = query.Params[static_cast<std::size_t>(row - 1)].Name;
  const std::vector<ParamType> types = ParamTypes(query);
  // The edited row keeps its own list even if that list's SQL uses the same parameter: with row 2
  // edited, i = 1 is passed over.
  for (std::size_t i = 0; i < types.size(); ++i)
    if (static_cast<int>(i) + 1 != row && ListUses(types[i], name)) lists_.Drop(static_cast<int>(i) + 1);
}

void QueryChoice::LoadList(int row, bool refresh) {
  const QPRec& query = Selected();
  const std::vector<ParamType> types = ParamTypes(query);
  // Row 0, the heading, becomes the largest std::size_t here, so the one range check below turns
  // it away as well.
  const auto at = static_cast<std::size_t>(row - 1);
  if (at >= types.size() || types[at].kind != ParamKind::Query) return;
  // Opening the drop-down again must not start a second load: unless a refresh is asked for, a
  // list that is loading, filled or failed is left alone.
  if (!refresh && lists_.List(row).state != ParamList::State::NotLoaded) return;
  lists_.Load(row, ListRequest(query, types[at]));
}

void QueryChoice::NormaliseValues() {
  QPRec& query = Selected();
  // The qualifier picks the namespace's function; the bare name would find this method. False
  // means that no value changed, so there is nothing to redraw.
  if (!vintrel::NormaliseValues(query)) return;
  for (std::size_t i = 0; i < query.Params.size(); ++i)
    ui_.StringGrid1->SetCell(1, static_cast<int>(i) + 1, query.Params[i].UpdateValue);
  ui_.Memo1->SetText(SqlCompose(query));
}

}  // namespace vintrel
