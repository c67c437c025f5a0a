// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_grid.h"

#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "app/busy_cursor.h"
#include "app/result_cell_delegate.h"
#include "app/value_viewer.h"
#include "browse/search_text.h"
#include "export/cell_block.h"

namespace vintrel {
namespace {

// Shows a query result as a table that can be sorted, searched, copied and rearranged. The
// ResultModel holds the data, and the grid keeps the widths, the current cell and the sort mark in
// step with it. Detach takes the model off the view and remembers what the view would lose; Attach
// puts it back. Code that sets widths holds an OwnWidths, so that only the user's own dragging
// sets widthsByHand_. ApplyDefaultWidths and NarrowColumns belong together: the first leaves the
// room that the second takes away, with numberWidths_ as the floor for both.
constexpr int kMargin = 8;
constexpr int kMaxDeclaredCharacters = 1000;

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The records the default widths are measured on: all of a small result; of a larger one the
// first and the last hundred and a hundred evenly between, so that the widths follow the whole
// result rather than its first rows.
std::vector<std::size_t> SampledRecords(std::size_t count) {
  constexpr std::size_t kEnds = 100, kBetween = 100;
  std::vector<std::size_t> rows;
  // Up to 300 records are all measured.
  if (count <= 2 * kEnds + kBetween) {
    for (std::size_t r = 0; r < count; ++r) rows.push_back(r);
    return rows;
  }
  for (std::size_t r = 0; r < kEnds; ++r) rows.push_back(r);
  // With 1000 records the step is 800 / 100 = 8, giving rows 100, 108 and so on to 892, before the
  // last hundred from 900. Above 300 records the step is more than one, so no row comes twice.
  for (std::size_t k = 0; k < kBetween; ++k) rows.push_back(kEnds + k * (count - 2 * kEnds) / kBetween);
  for (std::size_t r = count - kEnds; r < count; ++r) rows.push_back(r);
  return rows;
}

}  // namespace

// While one of these lives, a changed width counts as the grid's own and not the user's. It counts
// up and down instead of setting a flag, so the end of an inner scope does not end an outer one.
class ResultGrid::OwnWidths {
 public:
  explicit OwnWidths(ResultGrid& grid) : grid_(grid) { ++grid_.ownWidths_; }
  ~OwnWidths() { --grid_.ownWidths_; }
  OwnWidths(const OwnWidths&) = delete;
  OwnWidths& operator=(const OwnWidths&) = delete;

 private:
  ResultGrid& grid_;
};

// Takes a fifth off, but never leaves more than 200: 100 becomes 80, 250 becomes 200, and so does
// 600. Both branches meet at 250, so there is no jump.
int NarrowedWidth(int width) { return width <= 250 ? width * 4 / 5 : 200; }

ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), model_(new ResultModel(this)) {
  setObjectName(QStringLiteral("PubGrid"));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setTabKeyNavigation(true);
  setWordWrap(false);
  // The title row follows the window's font: no font of its own.
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  // The narrowing after a run sets any width, however small.
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumWidth(14);
  FitRowHeight();
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &ResultGrid::OnSectionMoved);
  // The header sends this signal for widths set by code as well; only a change outside every
  // OwnWidths, with a result on show, is taken as the user's.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    if (ownWidths_ == 0 && IsAttached() && model_->HasResult()) widthsByHand_ = true;
  });
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 means that no column carries the mark.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultGrid::SortByColumn);
  // A new result comes unsorted.
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); });
  setItemDelegate(new ResultCellDelegate(this));
  connect(this, &QAbstractItemView::doubleClicked, this, &ResultGrid::ShowValue);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  const auto addAction = [this](const QString& text, auto slot) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot);
    // The qualifier is needed: inside the lambda the bare name means the lambda itself.
    QWidget::addAction(action);
  };
  addAction(QStringLiteral("コピー(&C)"), [this] { CopySelection(false); });
  addAction(QStringLiteral("列名付きでコピー(&H)"), [this] { CopySelection(true); });
  addAction(QStringLiteral("すべて選択(&A)"), [this] { selectAll(); });
  // The keyboard's way to what a click on the current column's title does.
  addAction(QStringLiteral("この列で並べ替え(&S)"), [this] {
    if (currentIndex().isValid()) SortByColumn(currentIndex().column());
  });
  Bind();
  // After the base classes: the item view switches the input method on for itself.
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Setting the model gives the view a new selection model, so the current-row connection has to be
// made again each time; the former one goes with the object deleted here.
void ResultGrid::Bind() {
  QItemSelectionModel* old = selectionModel();
  setModel(model_);
  // A view leaves its former selection model to whoever shares it; nobody does here.
  if (old && old != selectionModel()) delete old;
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, model_,
          [this](const QModelIndex& current) { model_->SetCurrentRecord(current.row()); });
}

void ResultGrid::ShowResult(ResultStore result) {
  // Attach comes before the new result, because the widths and the selection it restores belong to
  // the old one.
  if (!IsAttached()) Attach();
  model_->SetResult(std::move(result));
  widthsByHand_ = false;
  ShowCurrentRecord();
}

void ResultGrid::ClearResult() {
  if (!IsAttached()) Attach();
  model_->Clear();
  widthsByHand_ = false;
}

// Saves the view's state before setModel(nullptr) throws it away. The model keeps its data and its
// current record, so both can change while the view is off.
void ResultGrid::Detach() {
  if (!IsAttached()) return;
  detachedWidths_.clear();
  for (int c = 0; c < model_->columnCount(); ++c) detachedWidths_.push_back(columnWidth(c));
  // Lets Attach tell whether another record was made current in the meantime.
  detachedCurrent_ = model_->currentRecord();
  // Without a current cell the column is -1; the first one is taken instead.
  detachedColumn_ = std::max(0, currentIndex().column());
  // The ranges refer to the model, not to the selection model, so they outlive the deletion below.
  detachedSelection_ = selectionModel()->selection();
  detachedScroll_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
  QItemSelectionModel* old = selectionModel();
  setModel(nullptr);
  delete old;
}

void ResultGrid::Attach() {
  if (IsAttached()) return;
  // Read before Bind and set again after it, so that binding the view cannot change the current
  // record.
  const int current = model_->currentRecord();
  Bind();
  SetColumnWidths(detachedWidths_);
  model_->SetCurrentRecord(current);
  if (current >= 0 && detachedColumn_ < model_->columnCount())
    selectionModel()->setCurrentIndex(model_->index(current, detachedColumn_), QItemSelectionModel::NoUpdate);
  // Added after the current cell is set with NoUpdate, so neither step undoes the other.
  selectionModel()->select(detachedSelection_, QItemSelectionModel::Select);
  detachedSelection_.clear();
  // A record made current meanwhile is shown; else the rows shown are those shown before.
  if (current != detachedCurrent_) {
    scrollTo(currentIndex());
    return;
  }
  // The scroll bars take the rows' extent first, else the values would be cut to nothing.
  updateGeometries();
  horizontalScrollBar()->setValue(detachedScroll_.x());
  verticalScrollBar()->setValue(detachedScroll_.y());
}

// Columns beyond the end of `widths` keep the width they have.
void ResultGrid::SetColumnWidths(const std::vector<int>& widths) {
  const OwnWidths own(*this);
  for (int c = 0; c < model_->columnCount() && c < static_cast<int>(widths.size()); ++c)
    setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

std::vector<int> ResultGrid::ColumnWidths() const {
  std::vector<int> widths;
  for (int c = 0; c < model_->columnCount(); ++c) widths.push_back(columnWidth(c));
  return widths;
}

void ResultGrid::ScaleColumnWidths(double factor) {
  const OwnWidths own(*this);
  for (int c = 0; c < model_->columnCount(); ++c)
    setColumnWidth(c, static_cast<int>(std::lround(columnWidth(c) * factor)));
  // The floors grow with the columns, or a later NarrowColumns would cut numbers in a larger font.
  // At a factor of 1.5 a floor of 40 becomes 60.
  for (int& width : numberWidths_) width = static_cast<int>(std::lround(width * factor));
}

// Runs `change` and then scrolls so that the current row stands where it stood before. The
// persistent index follows the row if the change moves it; if the row is gone or the grid was
// detached, nothing is scrolled.
void ResultGrid::KeepCurrentRowPlace(const std::function<void()>& change) {
  const QPersistentModelIndex current = currentIndex();
  const int before = current.isValid() ? rowViewportPosition(current.row()) : 0;
  change();
  if (!current.isValid() || !IsAttached()) return;
  // The scroll bar must know the new extent first, or the value set below could be cut to the old
  // range.
  updateGeometries();
  const int moved = rowViewportPosition(current.row()) - before;
  // Scrolling by item counts rows, not pixels: a shift of 60 pixels with rows 20 high is 3 steps.
  const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem
                       ? std::max(1, verticalHeader()->defaultSectionSize())
                       : 1;
  verticalScrollBar()->setValue(verticalScrollBar()->value() + moved / step);
}

void ResultGrid::ShowCurrentRecord() {
  const int row = model_->currentRecord();
  if (row < 0) return;
  const QModelIndex index = model_->index(row, std::max(0, currentIndex().column()));
  // The current cell moves without selecting anything.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  scrollTo(index);
}

// Gives each column the wider of its title and its content, then adds the room that NarrowColumns
// takes off. A measured 72 plus the margin of 8 is 80; (80 * 5 + 3) / 4 gives 100, and four fifths
// of that is 80 again. The + 3 rounds up, so that the narrowing does not lose a pixel.
void ResultGrid::ApplyDefaultWidths() {
  const OwnWidths own(*this);
  const ResultStore& result = model_->result();
  const QFontMetrics body(font());
  const QFontMetrics title(horizontalHeader()->font());
  const int digit = body.horizontalAdvance(QLatin1Char('0'));
  const std::vector<std::size_t> sampled = SampledRecords(result.RecordCount());
  numberWidths_.assign(static_cast<std::size_t>(model_->columnCount()), 0);
  for (int c = 0; c < model_->columnCount(); ++c) {
    const auto col = static_cast<std::size_t>(c);
    const FieldInfo& field = result.Field(col);
    int width = title.horizontalAdvance(Text(field.name));
    const int numbers = NumberWidth(col, sampled);
    numberWidths_[col] = numbers;
    // A declared size stands in for measuring the texts: 20 characters with digits 7 wide ask for
    // 140. Sizes above kMaxDeclaredCharacters count as that many, which keeps a huge declaration
    // from making a huge column.
    if (field.declaredSize > 0) {
      width = std::max(width, std::min(field.declaredSize, kMaxDeclaredCharacters) * digit);
    } else {
      for (const std::size_t r : sampled) width = std::max(width, body.horizontalAdvance(model_->CellText(r, col)));
    }
    // Room for the narrowing to four fifths that follows every run, so that what was measured
    // still fits afterwards; a number is never cut.
    setColumnWidth(c, std::max(((width + kMargin) * 5 + 3) / 4, (numbers * 5 + 3) / 4));
  }
}

// The widest number among the sampled records, margin included. A column without numbers gives 0,
// which means no floor.
int ResultGrid::NumberWidth(std::size_t col, const std::vector<std::size_t>& sampled) const {
  const ResultStore& result = model_->result();
  const QFontMetrics body(font());
  int numbers = 0;
  for (const std::size_t r : sampled) {
    if (!IsNumberKind(result.Kind(r, col))) continue;
    numbers = std::max(numbers, body.horizontalAdvance(model_->CellText(r, col)) + kMargin);
  }
  return numbers;
}

// Group separators make numbers longer, so columns are widened where needed but never made
// smaller: switching them off lowers the floors and leaves the widths alone.
void ResultGrid::SetGroupDigits(bool on) {
  if (on == model_->groupsDigits()) return;
  {
    const BusyCursor busy;
    model_->SetGroupDigits(on);
  }
  if (!IsAttached()) return;
  const OwnWidths own(*this);
  const std::vector<std::size_t> sampled = SampledRecords(model_->result().RecordCount());
  // Brings the floors to the present number of columns; the loop then fills in every one.
  numberWidths_.resize(static_cast<std::size_t>(model_->columnCount()));
  for (int c = 0; c < model_->columnCount(); ++c) {
    const auto col = static_cast<std::size_t>(c);
    numberWidths_[col] = NumberWidth(col, sampled);
    if (columnWidth(c) < numberWidths_[col]) setColumnWidth(c, numberWidths_[col]);
  }
}

// A number's floor wins over the narrowing: a column 275 wide would go to 200, but stays at 220 if
// its widest number needs that.
void ResultGrid::NarrowColumns() {
  const OwnWidths own(*this);
  for (int c = 0; c < model_->columnCount(); ++c) {
    const auto col = static_cast<std::size_t>(c);
    // Columns that have not been measured yet have no floor.
    const int number = col < numberWidths_.size() ? numberWidths_[col] : 0;
    setColumnWidth(c, std::max(NarrowedWidth(columnWidth(c)), number));
  }
}

// Copies the marked records crossed with the marked fields, as plain text and as HTML, so that the
// program pasted into can choose. Records keep the grid's order from top to bottom.
void ResultGrid::CopySelection(bool withNames) {
  if (!IsAttached() || !selectionModel()->hasSelection()) return;
  const BusyCursor busy;
  // Marks from the selection's ranges, not its indexes: a whole result selected is one range,
  // where the indexes would be one object a cell.
  std::vector<char> recordMarked(static_cast<std::size_t>(model_->rowCount()));
  std::vector<char> columnMarked(static_cast<std::size_t>(model_->columnCount()));
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    // bottom() and right() are the last row and column inside the range, while std::fill stops
    // before its end, hence the + 1.
    std::fill(recordMarked.begin() + range.top(), recordMarked.begin() + range.bottom() + 1, 1);
    std::fill(columnMarked.begin() + range.left(), columnMarked.begin() + range.right() + 1, 1);
  }
  CellBlock block;
  block.withNames = withNames;
  for (std::size_t r = 0; r < recordMarked.size(); ++r)
    if (recordMarked[r]) block.records.push_back(r);
  const QHeaderView* header = horizontalHeader();
  // Goes by visual position so that the fields are copied as they stand on the screen; hidden ones
  // are left out.
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (columnMarked[static_cast<std::size_t>(logical)] && !header->isSectionHidden(logical))
      block.fields.push_back(static_cast<std::size_t>(logical));
  }
  if (block.fields.empty()) return;
  const ResultStore& result = model_->result();
  auto* copied = new QMimeData;
  const std::string tsv = CellBlockAsTsv(result, block);
  copied->setText(QString::fromUtf8(tsv.data(), static_cast<qsizetype>(tsv.size())));
  const std::string html = CellBlockAsHtml(result, block);
  copied->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  // The clipboard takes ownership of `copied`, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(copied);
}

void ResultGrid::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // The row height is fixed and does not follow the font by itself.
  if (event->type() == QEvent::FontChange) FitRowHeight();
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Plain Tab moves between cells, so Ctrl+Tab is the way out of the grid. With Shift held the key
  // can arrive as Backtab; either sign of it moves the focus backwards.
  if ((event->modifiers() & Qt::ControlModifier) && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
    // The item view's own focusNextPrevChild would move the current cell instead.
    QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
    return;
  }
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
      currentIndex().isValid()) {
    ShowValue(currentIndex());
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    // The item view's own copy takes the current cell alone.
    CopySelection(false);
    return;
  }
  QTableView::keyPressEvent(event);
}

// The viewer gets the value from the result, not the text drawn in the cell, and is told
// separately whether it is null. exec() returns only when the viewer is closed.
void ResultGrid::ShowValue(const QModelIndex& index) {
  if (!IsAttached() || !index.isValid()) return;
  const QString field = model_->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
  const ResultStore& result = model_->result();
  const auto row = static_cast<std::size_t>(index.row());
  const auto col = static_cast<std::size_t>(index.column());
  ValueViewer viewer(field, result.Value(row, col), result.IsNull(row, col), this);
  viewer.exec();
}

void ResultGrid::SortByColumn(int column) {
  if (!IsAttached()) return;
  {
    const BusyCursor busy;
    model_->CycleSort(column);
  }
  // The model decides which column is sorted and in which direction, so the header's mark is set
  // from its answer and not from the column clicked.
  const int sorted = model_->sortColumn();
  horizontalHeader()->setSortIndicator(
      sorted, model_->sortDirection() == SortDirection::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  // Sorting gives the current record another row, so the view has to follow it there.
  ShowCurrentRecord();
}

// Looks for the next match from the current cell and makes it current, so that calling again goes
// on from there. False when nothing matches or the grid is detached; the current cell then stays
// where it is.
bool ResultGrid::FindNext(const std::string& folded, bool forward) {
  if (!IsAttached()) return false;
  const QModelIndex current = currentIndex();
  // Searching from before the first cell when there is no current cell.
  CellPosition from{0, 0};
  const ResultStore& result = model_->result();
  // Without a current cell, a forward search in 50 records of 4 fields starts from {49, 3}, the
  // cell before {0, 0} when the search goes round.
  if (current.isValid())
    from = {static_cast<std::size_t>(current.row()), static_cast<std::size_t>(current.column())};
  else if (forward)
    from = {result.RecordCount() - 1, result.FieldCount() - 1};
  std::optional<CellPosition> found;
  {
    const BusyCursor busy;
    found = FindCell(result, folded, from, forward, model_->groupsDigits());
  }
  if (!found) return false;
  const QModelIndex index = model_->index(static_cast<int>(found->row), static_cast<int>(found->col));
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
  return true;
}

void ResultGrid::FitRowHeight() { verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4); }

void ResultGrid::OnSectionMoved(int /*logical*/, int oldVisual, int newVisual) {
  // The header only changed its visual order; put it back and move the field in the result
  // itself, so the exports see the order the user sees. The widths go with their fields.
  const OwnWidths own(*this);
  QHeaderView* header = horizontalHeader();
  std::vector<int> widths;
  // Sizes are read by logical index, so they are still in the order from before the move.
  for (int c = 0; c < header->count(); ++c) widths.push_back(header->sectionSize(c));
  {
    // Without the blocker, moving the section back would send sectionMoved and call this method
    // again.
    const QSignalBlocker block(header);
    header->moveSection(newVisual, oldVisual);
  }
  model_->MoveField(oldVisual, newVisual);
  const auto from = widths.begin() + oldVisual;
  const auto to = widths.begin() + newVisual;
  // Repeats the field's move on the widths. Moving position 1 to 3 turns A B C D into A C D B;
  // moving 3 to 1 turns it into A D B C.
  if (oldVisual < newVisual)
    std::rotate(from, from + 1, to + 1);
  else
    std::rotate(to, from, from + 1);
  for (int c = 0; c < header->count() && c < static_cast<int>(widths.size()); ++c)
    header->resizeSection(c, widths[static_cast<std::size_t>(c)]);
}

}  // namespace vintrel
