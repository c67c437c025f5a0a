// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_pane.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/result_grid.h"
#include "browse/search_text.h"
#include "report/progress_text.h"

namespace vintrel {
namespace {

// Stacks the result line, the filter box and the grid, and ties them to the grid's model. Text
// typed in the box goes to the model's SetFilter; the model answers with recordsShownChanged,
// possibly later for a large result, and the line is then rewritten from the model's counts. A
// model reset empties and hides the box and forgets a failed run. Finding uses the box's text
// directly and moves within the rows shown at that moment.
QString Count(std::size_t count) { return QString::fromStdString(GroupedCount(count)); }

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  line_ = new QLabel(this);
  line_->setTextFormat(Qt::PlainText);
  line_->setContentsMargins(4, 2, 4, 2);
  // A long title never widens the window.
  line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line_->hide();

  filterBar_ = new QWidget(this);
  auto* bar = new QHBoxLayout(filterBar_);
  bar->setContentsMargins(4, 2, 4, 2);
  filter_ = new QLineEdit(filterBar_);
  filter_->setObjectName(QStringLiteral("FilterBox"));
  filter_->setPlaceholderText(QStringLiteral("この文字を含む行だけを表示します（F3: 次を検索　Esc: 閉じる）"));
  filter_->setClearButtonEnabled(true);
  auto* label = new QLabel(QStringLiteral("絞り込み:"), filterBar_);
  bar->addWidget(label);
  bar->addWidget(filter_, 1);
  filterBar_->hide();

  grid_ = new ResultGrid(this);
  layout->addWidget(line_);
  layout->addWidget(filterBar_);
  layout->addWidget(grid_, 1);

  filter_->installEventFilter(this);
  connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Every record shown again: the current one stays where it was on the screen.
    if (text.isEmpty())
      grid_->KeepCurrentRowPlace([&] { grid_->resultModel()->SetFilter(text); });
    else
      grid_->resultModel()->SetFilter(text);
  });
  connect(filter_, &QLineEdit::returnPressed, this, [this] { FindNext(true); });
  connect(grid_->resultModel(), &ResultModel::recordsShownChanged, this, &ResultPane::UpdateResultLine);
  // A new result comes unfiltered: the box closes without touching it.
  connect(grid_->resultModel(), &QAbstractItemModel::modelReset, this, [this] {
    // Cleared on modelReset, which the model emits before recordsShownChanged, so the line written
    // next no longer mentions a failure.
    lastRunFailed_ = false;
    const QSignalBlocker quiet(filter_);
    filter_->clear();
    filterBar_->hide();
  });

  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    // Works wherever the focus is in the window, not only inside this pane.
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence::Find, [this] { OpenFilter(); });
  shortcut(QKeySequence(Qt::Key_F3), [this] { FindNext(true); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindNext(false); });
}

void ResultPane::SetResultTitle(const QString& title) {
  title_ = title;
  UpdateResultLine();
}

void ResultPane::MarkLastRunFailed() {
  lastRunFailed_ = true;
  UpdateResultLine();
}

// Reads everything afresh, so it can be called after any change. With 12 of 40 records left by a
// filter the line ends in "12 件 / 40 件"; unfiltered, it ends in "40 件". Without a result the line
// is hidden and keeps its old text.
void ResultPane::UpdateResultLine() {
  const ResultModel& model = *grid_->resultModel();
  line_->setVisible(model.HasResult());
  if (!model.HasResult()) return;
  const std::size_t shown = model.result().RecordCount();
  QString text = title_ + QStringLiteral(" — ") + Count(shown) + QStringLiteral(" 件");
  if (model.IsFiltered()) text += QStringLiteral(" / ") + Count(model.AllRecordCount()) + QStringLiteral(" 件");
  if (lastRunFailed_) text += QStringLiteral("（前回の結果。今回の実行は失敗しました）");
  line_->setText(text);
}

void ResultPane::OpenFilter() {
  filterBar_->show();
  filter_->setFocus(Qt::ShortcutFocusReason);
  // Text left from before is selected, so typing replaces it.
  filter_->selectAll();
}

void ResultPane::CloseFilter() {
  // Clearing a text that is not empty emits textChanged, and that handler takes the filter off;
  // nothing here calls SetFilter itself.
  filter_->clear();
  filterBar_->hide();
  grid_->setFocus(Qt::OtherFocusReason);
}

// Folds the text as SetFilter does, so both look for the same thing. An empty text beeps without
// asking the grid, as does a search that finds nothing.
void ResultPane::FindNext(bool forward) {
  const QByteArray typed = filter_->text().toUtf8();
  const std::string folded = FoldForSearch(std::string_view(typed.constData(), static_cast<std::size_t>(typed.size())));
  if (folded.empty() || !grid_->FindNext(folded, forward)) QApplication::beep();
}

bool ResultPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == filter_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    CloseFilter();
    // Esc ends here and reaches neither the line edit nor its parents.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vintrel
