// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/result_model.h"

#include <numeric>

#include "browse/number_display.h"
#include "browse/search_text.h"

namespace vintrel {
namespace {

// Up to this many cells a filter runs at once, without a worker thread: well under the time
// between two keystrokes.
constexpr std::size_t kCellsFilteredAtOnce = 200'000;

// The length goes along with the pointer because a string_view need not end in a zero byte; a zero
// byte inside a value stays part of the text.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

QString ResultModel::ShownText(std::string_view utf8) {
  // Counting characters by their first bytes: a cut never falls inside one.
  std::size_t characters = 0;
  // The loop ends at the first character past the limit, so a huge value costs no more than its
  // first 4000 characters. A value of exactly 4000 comes back whole, without "…".
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: of 0xE3 0x81 0x82 only
    // 0xE3 counts, so the three bytes are one character.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kShownCharacters) return Text(utf8.substr(0, i)) + QStringLiteral("…");
  }
  return Text(utf8);
}

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent), filter_(new BackgroundFilter(this)) {}

// The cut to kShownCharacters comes after the grouping, so it applies to the text as shown.
// Grouping needs the setting, a number in this very cell and a field that GroupsDigits accepts.
QString ResultModel::CellText(std::size_t row, std::size_t col) const {
  const std::string_view value = result_.Value(row, col);
  const ValueKind kind = result_.Kind(row, col);
  if (!groupDigits_ || !IsNumberKind(kind) || !GroupsDigits(result_.Field(col))) return ShownText(value);
  return ShownText(ShownNumber(value, kind));
}

void ResultModel::SetGroupDigits(bool on) {
  if (on == groupDigits_) return;
  groupDigits_ = on;
  // An empty grid has no corner cells to name: index(-1, -1) would be invalid.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole, Qt::ToolTipRole});
  // What the filter's text matches may have changed with what is shown: a filter under way
  // ends first, so that it is filtered again too.
  filter_->Finish();
  // Not narrowed: a record hidden so far may match now that its numbers show differently, so the
  // candidates are all records.
  if (filtered_) FilterBy(filterText_, false);
}

// Both callers run this inside a model reset, before result_ is replaced. The filter has to stop
// first, since ApplyFilter would otherwise use the old result's fetch numbers as positions in the
// new one.
void ResultModel::ForgetView() {
  filter_->Stop();
  sortColumn_ = -1;
  sortDirection_ = SortDirection::Ascending;
  filtered_ = false;
  filterText_.clear();
  sortedAll_ = {};
}

void ResultModel::SetResult(ResultStore result) {
  beginResetModel();
  ForgetView();
  result_ = std::move(result);
  hasResult_ = true;
  current_ = result_.RecordCount() > 0 ? 0 : -1;
  endResetModel();
  // Comes after endResetModel, so listeners to modelReset have already dropped their own state
  // when they are told to read the new rows.
  emit recordsShownChanged();
}

void ResultModel::Clear() {
  beginResetModel();
  ForgetView();
  result_ = ResultStore();
  hasResult_ = false;
  current_ = -1;
  endResetModel();
  emit recordsShownChanged();
}

// A row out of range counts as -1, no record. The mark moves before the signals go out, because
// headerData compares against current_: going from row 3 to row 5, both headers are redrawn, 3
// without the arrow and 5 with it.
void ResultModel::SetCurrentRecord(int row) {
  if (row < -1 || row >= rowCount()) row = -1;
  if (row == current_) return;
  const int old = current_;
  current_ = row;
  if (old >= 0) emit headerDataChanged(Qt::Vertical, old, old);
  if (row >= 0) emit headerDataChanged(Qt::Vertical, row, row);
}

void ResultModel::MoveField(int from, int to) {
  const int count = columnCount();
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  // Qt counts the destination before the move; the store counts it after.
  if (!beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to)) return;
  result_.MoveField(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
  endMoveColumns();
  // The sort stays with its field, not with its position. Moving 1 to 3 shifts a sort column 2
  // down to 1; moving 3 to 1 shifts it up to 3.
  if (sortColumn_ == from)
    sortColumn_ = to;
  else if (from < sortColumn_ && sortColumn_ <= to)
    --sortColumn_;
  else if (to <= sortColumn_ && sortColumn_ < from)
    ++sortColumn_;
}

std::vector<std::uint32_t> ResultModel::ShownRecords() const {
  std::vector<std::uint32_t> records(result_.RecordCount());
  for (std::size_t r = 0; r < records.size(); ++r) records[r] = static_cast<std::uint32_t>(result_.FetchNumber(r));
  return records;
}

// Sorted but unfiltered, the records shown are already the whole sorted list; once filtered, only
// sortedAll_ still has it. Callers must therefore ask before they change filtered_ or sortedAll_.
std::vector<std::uint32_t> ResultModel::AllRecordsInOrder() const {
  if (sortColumn_ >= 0) return filtered_ ? sortedAll_ : ShownRecords();
  std::vector<std::uint32_t> records(result_.FetchedCount());
  std::iota(records.begin(), records.end(), 0u);
  return records;
}

// Sorting and filtering both end here. Rows are only positions, so whatever must survive the
// change is remembered by fetch number, which stays with its record. The layout signals, unlike a
// reset, let views keep their selection.
void ResultModel::ShowRecords(std::optional<std::vector<std::uint32_t>> records) {
  emit layoutAboutToBeChanged();
  // Read after layoutAboutToBeChanged, because selection models may create persistent indexes in
  // answer to that signal.
  const QModelIndexList before = persistentIndexList();
  std::vector<std::size_t> fetchNumbers;
  for (const QModelIndex& index : before)
    fetchNumbers.push_back(result_.FetchNumber(static_cast<std::size_t>(index.row())));
  const bool hadCurrent = current_ >= 0;
  const std::size_t current = hadCurrent ? result_.FetchNumber(static_cast<std::size_t>(current_)) : 0;
  if (records)
    result_.ShowRecords(std::move(*records));
  else
    result_.ShowAllRecords();
  // Maps a fetch number to its new row, -1 for a hidden record. With three records fetched and 2,
  // 0 shown, it holds 1, -1, 0. It stays empty when there is neither an index nor a current record
  // to follow.
  std::vector<int> rowOf(before.isEmpty() && !hadCurrent ? 0 : result_.FetchedCount(), -1);
  if (!rowOf.empty())
    for (std::size_t r = 0; r < result_.RecordCount(); ++r) rowOf[result_.FetchNumber(r)] = static_cast<int>(r);
  QModelIndexList after;
  for (qsizetype i = 0; i < before.size(); ++i) {
    const int row = rowOf[fetchNumbers[static_cast<std::size_t>(i)]];
    // A hidden record's index becomes invalid, which takes it out of the selection.
    after.push_back(row < 0 ? QModelIndex() : index(row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  const int currentRow = hadCurrent ? rowOf[current] : -1;
  // When the current record is hidden, or there was none, the first row shown takes over; -1
  // remains only when nothing is shown.
  current_ = currentRow >= 0 ? currentRow : (result_.RecordCount() > 0 ? 0 : -1);
  emit layoutChanged();
  emit recordsShownChanged();
}

void ResultModel::CycleSort(int column) {
  if (column < 0 || column >= columnCount()) return;
  if (column != sortColumn_) {
    sortColumn_ = column;
    sortDirection_ = SortDirection::Ascending;
  } else if (sortDirection_ == SortDirection::Ascending) {
    sortDirection_ = SortDirection::Descending;
  } else {
    sortColumn_ = -1;
    sortDirection_ = SortDirection::Ascending;
  }
  // Each sort starts again from fetch order, not from the order of the previous sort.
  std::vector<std::uint32_t> all(result_.FetchedCount());
  std::iota(all.begin(), all.end(), 0u);
  if (sortColumn_ >= 0) SortRecords(result_, static_cast<std::size_t>(sortColumn_), sortDirection_, all);
  if (!filtered_) {
    ShowRecords(sortColumn_ >= 0 ? std::optional(std::move(all)) : std::nullopt);
    return;
  }
  // The filter is not run again: the records shown are flagged by fetch number and picked out of
  // the new order, so the same set appears rearranged.
  std::vector<char> shown(result_.FetchedCount());
  for (std::size_t r = 0; r < result_.RecordCount(); ++r) shown[result_.FetchNumber(r)] = 1;
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t record : all)
    if (shown[record]) kept.push_back(record);
  sortedAll_ = sortColumn_ >= 0 ? std::move(all) : std::vector<std::uint32_t>();
  ShowRecords(std::move(kept));
}

void ResultModel::SetFilter(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  std::string folded = FoldForSearch(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  // Stops before the comparison, as filterText_ belongs to the filter applied, not to one still
  // running. With "ab" applied and "abc" running, going back to "ab" ends the run and leaves the
  // rows as they are.
  filter_->Stop();
  if (folded == filterText_) return;
  if (folded.empty()) {
    // Taken while filtered_ and sortedAll_ still hold, so that a sort outlasts the filter.
    std::vector<std::uint32_t> all = AllRecordsInOrder();
    filtered_ = false;
    filterText_.clear();
    sortedAll_ = {};
    ShowRecords(sortColumn_ >= 0 ? std::optional(std::move(all)) : std::nullopt);
    return;
  }
  // Typing on narrows the filter: only the records shown can still hold the longer text.
  const bool narrow = filtered_ && folded.find(filterText_) != std::string::npos;
  FilterBy(std::move(folded), narrow);
}

void ResultModel::FilterBy(std::string folded, bool narrow) {
  filter_->Stop();
  std::vector<std::uint32_t> candidates = narrow ? ShownRecords() : AllRecordsInOrder();
  // Counts cells, not records: 20,000 records of 10 fields are 200,000 and run at once, one record
  // more goes to the background. A result without fields counts one cell per record.
  if (candidates.size() * std::max<std::size_t>(1, result_.FieldCount()) <= kCellsFilteredAtOnce) {
    const std::atomic<bool> never{false};
    std::vector<std::uint32_t> kept = *RecordsHolding(result_, candidates, folded, never, groupDigits_);
    ApplyFilter(std::move(kept), std::move(folded));
    return;
  }
  // Until the callback runs, the rows, filtered_ and filterText_ remain those of the previous
  // filter.
  filter_->Start(result_, std::move(candidates), folded, groupDigits_,
                 [this, folded](std::vector<std::uint32_t> kept) { ApplyFilter(std::move(kept), folded); });
}

void ResultModel::ApplyFilter(std::vector<std::uint32_t> kept, std::string folded) {
  // In the order shown now, whatever order the filter was given its records in.
  std::vector<char> holds(result_.FetchedCount());
  for (const std::uint32_t record : kept) holds[record] = 1;
  // Must come before the members below change, since the order is read from them. With 4 and 1
  // kept and the order 1, 3, 4, the rows become 1, 4.
  std::vector<std::uint32_t> all = AllRecordsInOrder();
  kept.clear();
  for (const std::uint32_t record : all)
    if (holds[record]) kept.push_back(record);
  // Without a sort the list stays empty: fetch order can be counted out again at no cost in
  // memory.
  sortedAll_ = sortColumn_ >= 0 ? std::move(all) : std::vector<std::uint32_t>();
  filtered_ = true;
  filterText_ = std::move(folded);
  ShowRecords(std::move(kept));
}

// Zero under a valid parent, as Qt expects of a table, whose cells have no children.
int ResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(result_.RecordCount());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(result_.FieldCount());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  const auto col = static_cast<std::size_t>(index.column());
  switch (role) {
    // Only the display text replaces a NULL by kNullText; the tooltip goes through CellText like
    // other values.
    case Qt::DisplayRole:
      return result_.IsNull(row, col) ? QString::fromLatin1(kNullText) : CellText(row, col);
    case Qt::ToolTipRole:
      return CellText(row, col);
    case kNullRole:
      return result_.IsNull(row, col);
    case Qt::TextAlignmentRole:
      // Decided by the cell's own kind, so one column may hold both alignments.
      return IsNumberKind(result_.Kind(row, col)) ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                  : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical && role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columnCount()) return {};
    return Text(result_.Field(static_cast<std::size_t>(section)).name);
  }
  // With current_ at -1 no section matches and no row is marked.
  return section == current_ ? QStringLiteral("▶") : QString();
}

}  // namespace vintrel
