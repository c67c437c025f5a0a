// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart beside the result grid: its kind, the X column, the Y columns (those holding
// numbers) and the sum of Y over repeated X values, chosen above the chart. It plots the records
// the grid shows, after every sort, filter and run, computing on a worker thread; what keeps a
// chart from being drawn (a column the result lacks, say) is said in the pane, not in a box.
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "app/chart_worker.h"
#include "base/status.h"
#include "chart/chart_definition.h"

class QCheckBox;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vintrel {

class ResultModel;

class ChartPane : public QWidget {
  Q_OBJECT

 public:
  // Follows `model`'s result from now on.
  ChartPane(ResultModel* model, QWidget* parent = nullptr);
  ~ChartPane() override;

  // Before the result of a query is shown: the chart its "[chart]" lines (CP932, the first one
  // counts) name, if any, is the one drawn of that result, its kind, columns and sum chosen in
  // the controls where the result has them; a line that cannot be read is said in the pane.
  // Without a line the choices stay as they are.
  void ExpectQueryChart(const std::vector<std::string>& chartLines);
  // The chart chosen: what the .xlsx export adds while the pane is shown. None while no Y
  // column is chosen.
  std::optional<ChartDefinition> Definition() const;
  // The chart the query of the result names, if it names one that can be read.
  const std::optional<ChartDefinition>& QueryChart() const { return queryChart_; }
  // Whether a chart is being computed.
  bool Computing() const { return worker_.Running(); }
  // Ends the computation under way: the window calls it before the model it reads is taken down.
  void StopComputing() { worker_.Stop(); }
  // Whether a chart is drawn now (and not a message).
  bool ShowsChart() const { return drawn_.has_value(); }
  // The text the pane shows in place of a chart (empty while a chart is drawn).
  QString MessageText() const;

  void SetChartFont(const QFont& font);
  // The chart's title: the query whose rows are shown.
  void SetTitle(const QString& title);

  // The chart drawn at `size` (by default the size it is shown at), as PNG or SVG (by the name's
  // extension; anything else is PNG) through the file writer: drawn for that size as the batch
  // program draws its pictures, not a scaled copy of the pane.
  Status SaveImage(const std::string& path, std::optional<QSize> size = std::nullopt) const;

  QComboBox* kindBox() const { return kind_; }
  QComboBox* xBox() const { return x_; }
  QToolButton* yButton() const { return yButton_; }
  QCheckBox* sumBox() const { return sum_; }
  QPushButton* saveButton() const { return save_; }
  QChartView* chartView() const { return view_; }

 signals:
  // "画像として保存(&S)" was pressed.
  void saveImageRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The X and Y choices for the model's current columns, keeping what was chosen where it exists.
  void FillColumns();
  void UpdateYButton();
  // Computes the chart again, if the pane is shown (else once it is).
  void Recompute();
  void Show(ComputedChart computed);
  void ShowMessage(const QString& text);
  // The query's chart while it is followed: its names may be missing from the result, and the
  // pane then says so.
  const ChartDefinition* Asked() const { return followsQuery_ && queryChart_ ? &*queryChart_ : nullptr; }

  ResultModel* model_;
  ChartWorker worker_;
  QComboBox* kind_;
  QComboBox* x_;
  QToolButton* yButton_;
  QMenu* yMenu_;
  QCheckBox* sum_;
  QPushButton* save_;
  QLabel* message_;
  QChartView* view_;
  QFont font_;  // the window's, which the chart's labels are drawn in
  QString title_;
  std::optional<ChartDefinition> queryChart_;
  bool followsQuery_ = false;  // queryChart_ is drawn, until a choice is made
  QString askedProblem_;       // why the query's line cannot be read, until a choice is made
  std::optional<ComputedChart> drawn_;
  bool stale_ = true;
  bool filling_ = false;  // the choices are being set, not chosen
};

}  // namespace vintrel
