// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run command in the window: the chosen query's values in their normal forms, the run with
// its boxes (app/query_run.h), and its result in the grid, the chart pane and the status line;
// and the time-out the menu sets for it.
class QAction;
class QWidget;

namespace vintrel {

class Connection;
class ParamLists;
class QueryChoice;
class TMainFormUi;
class WindowPlacement;

class RunCommand {
 public:
  RunCommand(QWidget& window, TMainFormUi& ui, Connection& connection, ParamLists& lists, QueryChoice& choice,
             WindowPlacement& placement)
      : window_(window), ui_(ui), connection_(connection), lists_(lists), choice_(choice), placement_(placement) {}

  void Run();
  // A time-out item of the menu, its seconds in its data: the connection's and the lists'.
  void SetTimeOut(QAction& item);

 private:
  QWidget& window_;
  TMainFormUi& ui_;
  Connection& connection_;
  ParamLists& lists_;
  QueryChoice& choice_;
  WindowPlacement& placement_;
};

}  // namespace vintrel
