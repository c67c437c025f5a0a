// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_pane.h"

#include <QAction>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/result_model.h"
#include "chart_drawing/chart_image.h"
#include "chart_drawing/chart_picture.h"

namespace vintrel {
namespace {

// Draws the model's result as a chart from the kind, X, Y and sum chosen in the pane, or from the
// definition a query brought. Recompute either shows a message or starts worker_, whose
// ComputedChart comes back to Show; Show builds the picture and keeps the data in drawn_, from
// which font changes and saved images are made. The worker reads the model's store, so it is
// stopped before the model changes. A choice made by the user ends the query's hold on the chart
// by clearing followsQuery_.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The columns offered for Y: those declared as numbers, and those of no declared type, whose
// values may be numbers (the chart says so when they are not).
bool MayHoldNumbers(const FieldInfo& field) { return IsNumberKind(field.kind) || field.kind == ValueKind::Dynamic; }

// Makes the label's Alt shortcut move the focus to `widget`, which has no caption with a shortcut
// of its own.
QLabel* Buddy(const QString& text, QWidget* widget, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(widget);
  return label;
}

}  // namespace

ChartPane::ChartPane(ResultModel* model, QWidget* parent) : QWidget(parent), model_(model), font_(font()) {
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("ChartKind"));
  // Items are added in the table's order, so an index in the box is an index in kChartKinds;
  // Definition and ExpectQueryChart rely on this.
  for (const ChartKindRow& row : kChartKinds) kind_->addItem(Utf8(row.label));
  x_ = new QComboBox(this);
  x_->setObjectName(QStringLiteral("ChartX"));
  x_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  yButton_ = new QToolButton(this);
  yButton_->setObjectName(QStringLiteral("ChartY"));
  yButton_->setPopupMode(QToolButton::InstantPopup);
  yButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  yMenu_ = new QMenu(yButton_);
  yButton_->setMenu(yMenu_);
  sum_ = new QCheckBox(QStringLiteral("合計(&U)"), this);
  sum_->setObjectName(QStringLiteral("ChartSum"));
  save_ = new QPushButton(QStringLiteral("画像として保存(&S)"), this);
  save_->setObjectName(QStringLiteral("ChartSave"));
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("ChartMessage"));
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  view_ = new QChartView(this);
  view_->setObjectName(QStringLiteral("ChartView"));
  view_->setRenderHint(QPainter::Antialiasing);

  // Two rows, so that every choice keeps its whole text in a pane half the window wide.
  auto* choices = new QHBoxLayout;
  choices->setContentsMargins(0, 0, 0, 0);
  choices->addWidget(Buddy(QStringLiteral("種類(&K)"), kind_, this));
  choices->addWidget(kind_);
  choices->addWidget(Buddy(QStringLiteral("X(&X)"), x_, this));
  choices->addWidget(x_, 1);
  choices->addWidget(Buddy(QStringLiteral("Y(&Y)"), yButton_, this));
  choices->addWidget(yButton_, 1);
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(0, 0, 0, 0);
  actions->addWidget(sum_);
  actions->addStretch(1);
  actions->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 2, 2, 2);
  layout->addLayout(choices);
  layout->addLayout(actions);
  layout->addWidget(message_);
  layout->addWidget(view_, 1);

  // Runs for a change of the controls: the query's definition and any complaint about it give way
  // to what is now chosen. While filling_ is set the change comes from FillColumns refilling the X
  // box, and taking it for a choice would drop the query's chart.
  const auto chosen = [this] {
    if (filling_) return;
    followsQuery_ = false;
    askedProblem_.clear();
    Recompute();
  };
  connect(kind_, &QComboBox::currentIndexChanged, this, chosen);
  connect(x_, &QComboBox::currentIndexChanged, this, chosen);
  connect(sum_, &QCheckBox::toggled, this, chosen);
  // triggered comes from the user picking an item, not from setChecked, so the check marks
  // FillColumns sets do not arrive here.
  connect(yMenu_, &QMenu::triggered, this, [this, chosen] {
    UpdateYButton();
    chosen();
  });
  connect(save_, &QPushButton::clicked, this, &ChartPane::saveImageRequested);

  // The worker reads the store: it stops before the store changes and starts again after.
  const auto stop = [this] { worker_.Stop(); };
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, stop);
  connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this, stop);
  connect(model_, &QAbstractItemModel::columnsAboutToBeMoved, this, stop);
  // Only the choices are refilled here; the drawing waits for recordsShownChanged.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    filling_ = true;
    FillColumns();
    filling_ = false;
  });
  connect(model_, &ResultModel::recordsShownChanged, this, &ChartPane::Recompute);
  connect(model_, &QAbstractItemModel::columnsMoved, this, &ChartPane::Recompute);
  FillColumns();
  Recompute();
}

ChartPane::~ChartPane() { worker_.Stop(); }

void ChartPane::FillColumns() {
  const ResultStore& store = model_->result();
  // The old choices are read before the lists are cleared, so that columns of the same name stay
  // chosen when another result arrives.
  const QString oldX = x_->currentText();
  QStringList oldY;
  for (const QAction* action : yMenu_->actions())
    if (action->isChecked()) oldY << action->text();
  x_->clear();
  yMenu_->clear();
  if (!model_->HasResult()) {
    UpdateYButton();
    return;
  }
  for (std::size_t c = 0; c < store.FieldCount(); ++c) x_->addItem(Utf8(store.Field(c).name));
  const ChartDefinition* asked = Asked();
  const QString wantedX = asked ? Utf8(asked->x) : oldX;
  // findText gives -1 for a name the result lacks; the first column is then taken.
  x_->setCurrentIndex(std::max(0, x_->findText(wantedX)));
  QStringList wantedY = oldY;
  if (asked) {
    wantedY.clear();
    for (const std::string& y : asked->y) wantedY << Utf8(y);
  }
  bool any = false;
  for (std::size_t c = 0; c < store.FieldCount(); ++c) {
    const FieldInfo& field = store.Field(c);
    // Skipped columns get no menu item, so a wanted Y that cannot hold numbers is left unchecked.
    if (!MayHoldNumbers(field)) continue;
    QAction* action = yMenu_->addAction(Utf8(field.name));
    action->setCheckable(true);
    action->setChecked(wantedY.contains(action->text()));
    // Stays false when no earlier or asked Y is offered. The first suitable column is then
    // checked, unless the query asked for a chart, whose definition must not gain a column.
    any = any || action->isChecked();
  }
  // Nothing chosen yet: the first number column that is not X.
  if (!any && !asked)
    for (QAction* action : yMenu_->actions())
      if (action->text() != x_->currentText()) {
        action->setChecked(true);
        break;
      }
  UpdateYButton();
}

void ChartPane::UpdateYButton() {
  QStringList names;
  for (const QAction* action : yMenu_->actions())
    if (action->isChecked()) names << action->text();
  yButton_->setText(names.isEmpty() ? QStringLiteral("（なし）") : names.join(QStringLiteral(", ")));
}

// Each call forgets the query chart before it; with no lines the pane goes back to its own
// controls. Only the first line is read. Kind and sum are set here, but X and Y must wait for
// FillColumns, when the columns are known.
void ChartPane::ExpectQueryChart(const std::vector<std::string>& chartLines) {
  followsQuery_ = false;
  queryChart_.reset();
  askedProblem_.clear();
  if (chartLines.empty()) return;
  ChartDefinition definition;
  if (const Status read = ParseChartDefinition(chartLines.front(), definition); !read) {
    // Recompute shows this text instead of a chart until the user changes a control or the next
    // query is announced.
    askedProblem_ = Utf8(read.message());
    return;
  }
  queryChart_ = definition;
  followsQuery_ = true;
  // Without the blockers, setting the controls would run the handler for the user's choices and
  // clear the followsQuery_ just set.
  const QSignalBlocker kindQuiet(kind_), sumQuiet(sum_);
  kind_->setCurrentIndex(
      static_cast<int>(std::find_if(kChartKinds.begin(), kChartKinds.end(),
                                    [&](const ChartKindRow& row) { return row.kind == definition.kind; }) -
                       kChartKinds.begin()));
  sum_->setChecked(definition.sum);
}

std::optional<ChartDefinition> ChartPane::Definition() const {
  if (const ChartDefinition* asked = Asked()) return *asked;
  ChartDefinition definition;
  // currentIndex is -1 when nothing is selected; clamping turns that into the first kind.
  definition.kind = kChartKinds[std::clamp(kind_->currentIndex(), 0, static_cast<int>(kChartKinds.size()) - 1)].kind;
  definition.sum = sum_->isChecked();
  definition.x = x_->currentText().toStdString();
  for (const QAction* action : yMenu_->actions())
    if (action->isChecked()) definition.y.push_back(action->text().toStdString());
  // Returning here on an empty Y also means that the resize for a pie can only shorten the list:
  // of A, B and C it keeps A.
  if (definition.x.empty() || definition.y.empty()) return std::nullopt;
  // A pie shows one share of a whole.
  if (definition.kind == ChartKind::Pie) definition.y.resize(1);
  return definition;
}

// A label counts as visible only if its parents are too, so a hidden pane gives an empty text.
QString ChartPane::MessageText() const { return message_->isVisible() ? message_->text() : QString(); }

void ChartPane::SetChartFont(const QFont& font) {
  font_ = font;
  // Draws again without computing. The data moves out of drawn_ into Show's parameter, and Show
  // puts it back at its end.
  if (drawn_) Show(std::move(*drawn_));
}

// Only stored: a chart already on screen keeps its title until the next one is built.
void ChartPane::SetTitle(const QString& title) { title_ = title; }

void ChartPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) Recompute();
}

void ChartPane::Recompute() {
  if (!model_->HasResult()) {
    // Stopped before the message is shown, or a chart still being computed could replace it.
    worker_.Stop();
    ShowMessage(QStringLiteral("クエリーを実行すると、結果がグラフで表示されます。"));
    return;
  }
  // A hidden pane computes nothing; stale_ makes showEvent catch up.
  if (!isVisible()) {
    worker_.Stop();
    stale_ = true;
    return;
  }
  stale_ = false;
  if (!askedProblem_.isEmpty()) {
    worker_.Stop();
    ShowMessage(askedProblem_);
    return;
  }
  const std::optional<ChartDefinition> definition = Definition();
  if (!definition) {
    // An empty menu means the result has no column that may hold numbers; otherwise such columns
    // exist but none is checked.
    ShowMessage(yMenu_->actions().isEmpty() ? QStringLiteral("結果に数値の列がないため、グラフにできません。")
                                            : QStringLiteral("Y でグラフにする数値の列を選んでください。"));
    return;
  }
  // Twice the plot's width in points keeps every turn of a long line a pixel can show.
  const auto target = static_cast<std::size_t>(std::max(400, 2 * view_->width()));
  // A chart already drawn stays on screen until its successor is ready.
  if (!drawn_) ShowMessage(QStringLiteral("グラフを計算しています…"));
  worker_.Start(model_->result(), *definition, target, [this](ComputedChart computed) { Show(std::move(computed)); });
}

void ChartPane::Show(ComputedChart computed) {
  if (!computed.status) {
    ShowMessage(Utf8(computed.status.message()));
    return;
  }
  std::unique_ptr<QChart> chart = MakeChart(computed.data, computed.points, ChartLook{font_, title_});
  // setChart does not delete the chart it replaces but leaves it to the caller, so the old one is
  // fetched first and deleted once the view has let go of it.
  QChart* old = view_->chart();
  view_->setChart(chart.release());
  delete old;
  view_->show();
  // Laid out for the view's size now, rather than once the size settles.
  FitChartLabels(*view_->chart());
  const std::size_t skipped = computed.data.skippedRecords;
  message_->setText(skipped ? QStringLiteral("X の値が空か読めない %1 件は描いていません。").arg(skipped) : QString());
  message_->setVisible(skipped > 0);
  // Stored last, as the lines above still read `computed`. Only a computation that succeeded gets
  // this far, so a filled drawn_ can be drawn.
  drawn_ = std::move(computed);
}

void ChartPane::ShowMessage(const QString& text) {
  // With no chart on screen there is nothing to save, and SaveImage refuses while drawn_ is empty.
  drawn_.reset();
  message_->setText(text);
  message_->show();
  view_->hide();
}

Status ChartPane::SaveImage(const std::string& path, std::optional<QSize> size) const {
  if (!drawn_) return Status::Refused("保存するグラフがありません。");
  // Without a size the picture takes the view's. For a view 500 wide that needs 1000 points, which
  // drawn_ already has; a picture 1200 wide needs 2400, so the points are worked out anew from the
  // kept data.
  const QSize drawnSize = size.value_or(view_->size());
  // Twice the picture's width in points, as the batch program draws a picture.
  const std::vector<std::vector<ChartPoint>> points =
      drawnSize.width() * 2 > std::max(400, 2 * view_->width())
          ? PointsOfAllSeries(drawn_->data, static_cast<std::size_t>(drawnSize.width()) * 2)
          : drawn_->points;
  // A separate chart is built for the file, so the one in the view is not resized or laid out
  // again.
  std::unique_ptr<QChart> chart = MakeChart(drawn_->data, points, ChartLook{font_, title_});
  // A path whose format is not recognised is written as PNG.
  return SaveChartImage(*chart, drawnSize, ChartImageFormatFor(path).value_or(ChartImageFormat::Png), path);
}

}  // namespace vintrel
