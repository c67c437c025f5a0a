// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The query the user chose and its values: the category and title lists, the usage note, the
// parameter grid with its lists from the database, and the SQL text that follows each value.
#include <QString>
#include <string>

#include "catalogue/model.h"

namespace vintrel {

class CatalogueSession;
class ParamLists;
class TMainFormUi;

class QueryChoice {
 public:
  QueryChoice(TMainFormUi& ui, CatalogueSession& session, ParamLists& lists)
      : ui_(ui), session_(session), lists_(lists) {}

  // Fills the category list from the catalogue and selects its first real category.
  void FillLists();
  // Selects the category and title last chosen with the catalogue at `cataloguePath`, where
  // they still exist.
  void SelectLastChoice(const QString& cataloguePath);
  // The category list's selection changed: its titles, then the first of them.
  void CategoryChanged();
  // The title list's selection changed: the query's note, parameters and SQL text.
  void TitleChanged();
  // Edits only the value column.
  void CellSelected(int column);
  // A value typed in the grid: kept in the query, the SQL text after it, and the database lists
  // that read it dropped.
  void ValueEdited(int column, int row, const std::string& value);
  // Loads the list of row `row`'s "query:" type for the grid's drop-down.
  void LoadList(int row, bool refresh);
  // Values typed as dates and numbers in their normal forms, the grid and the SQL text after them.
  void NormaliseValues();
  // Every value back to the catalogue's.
  void ResetValues();

  // The query at the two lists' selected entries.
  QPRec& Selected();

 private:
  void Show();

  TMainFormUi& ui_;
  CatalogueSession& session_;
  ParamLists& lists_;
};

}  // namespace vintrel
