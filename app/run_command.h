// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run command in the window: the chosen query's values in their normal forms, the run with
// its boxes (app/query_run.h), and its result in the grid, the chart pane and the status line;
// and the time-out the menu sets for it. The column widths the user set by hand are kept for the
// query's next run (app/column_widths.h).
#include <optional>

#include "app/column_widths.h"

class QAction;
class QWidget;

namespace vintrel {

class CatalogueSession;
class Connection;
class ParamLists;
class QueryChoice;
class TMainFormUi;
class WindowPlacement;

class RunCommand {
 public:
  RunCommand(QWidget& window, TMainFormUi& ui, const CatalogueSession& session, Connection& connection,
             ParamLists& lists, QueryChoice& choice, WindowPlacement& placement)
      : window_(window),
        ui_(ui),
        session_(session),
        connection_(connection),
        lists_(lists),
        choice_(choice),
        placement_(placement) {}

  void Run();
  // Keeps the widths of the result shown when the user set any by hand since it was shown or
  // since they were last kept (the run does it before showing the next result; the window at
  // its close). A file that cannot be written is passed over.
  void KeepColumnWidths();
  // A time-out item of the menu, its seconds in its data: the connection's and the lists'.
  void SetTimeOut(QAction& item);

 private:
  QWidget& window_;
  TMainFormUi& ui_;
  const CatalogueSession& session_;
  Connection& connection_;
  ParamLists& lists_;
  QueryChoice& choice_;
  WindowPlacement& placement_;
  std::optional<QueryKey> shownQuery_;  // the query whose result the grid shows
};

}  // namespace vintrel
