// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result grid's model: the rows of the last run, straight from the result store, sorted
// by one column and filtered by a text as the user asks. The store shows the records the grid
// shows, so that the exports save what the user sees.
#include <QAbstractTableModel>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/background_filter.h"
#include "browse/sort_order.h"
#include "records/result_store.h"

namespace vintrel {

class ResultModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A cell's data under this role is true when the value is NULL: the grid draws it apart from
  // an empty text.
  static constexpr int kNullRole = Qt::UserRole + 1;
  // What a NULL shows; the value itself stays NULL in the store and in every export.
  static constexpr const char* kNullText = "(NULL)";

  // A cell shows at most this many characters of its value, then "…": a text is laid out whole
  // each time it is drawn or measured, and a value may be hundreds of megabytes. The value
  // viewer shows it all.
  static constexpr std::size_t kShownCharacters = 4000;
  // The text a cell shows of `utf8`: all of it, or its first kShownCharacters characters and "…".
  static QString ShownText(std::string_view utf8);

  explicit ResultModel(QObject* parent = nullptr);

  // Whether numbers show grouped as amounts ("1,250,000", browse/number_display.h) or as the
  // database's text; on at first. The filter matches the text shown as well as the value's.
  void SetGroupDigits(bool on);
  bool groupsDigits() const { return groupDigits_; }
  // The text the cell at `row`, `col` shows of its value (a NULL's value is the empty text).
  QString CellText(std::size_t row, std::size_t col) const;

  // Shows a new result; the model owns it from now on. Its first record becomes the current
  // one.
  void SetResult(ResultStore result);
  // Shows no result at all, as before the first run.
  void Clear();
  const ResultStore& result() const { return result_; }
  bool HasResult() const { return hasResult_; }

  // The record the indicator column marks; -1 for none.
  void SetCurrentRecord(int row);
  int currentRecord() const { return current_; }

  // Moves the field at position `from` to `to` in the result itself, so that a position of
  // the header and of every row always names the same field.
  void MoveField(int from, int to);

  // The column the records are sorted by, -1 for the order the database gave.
  int sortColumn() const { return sortColumn_; }
  SortDirection sortDirection() const { return sortDirection_; }
  // Sorts by `column`: ascending, at the next call descending, then the database's order again;
  // another column starts ascending. A filter stays on.
  void CycleSort(int column);

  // Shows only the records with a value holding `text` (browse/search_text.h); an empty text
  // shows them all again. A large result is filtered on a worker thread: recordsShownChanged
  // tells when the records shown have changed.
  void SetFilter(const QString& text);
  bool IsFiltered() const { return filtered_; }
  // Waits for a filter still being computed and shows its records, so that what is read next
  // (a save on a worker thread) cannot change under the reader.
  void SettleFilter() { filter_->Finish(); }
  // The folded text the records shown were filtered by; empty when not filtered.
  const std::string& filterText() const { return filterText_; }
  // Every record of the result, shown or not.
  std::size_t AllRecordCount() const { return result_.FetchedCount(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The records shown changed: a sort, a filter, a new result.
  void recordsShownChanged();

 private:
  // Shows `records` (fetch numbers), every record in fetch order for nothing; the current
  // record and the selection follow their records.
  void ShowRecords(std::optional<std::vector<std::uint32_t>> records);
  // The fetch numbers of the records shown, in the order shown.
  std::vector<std::uint32_t> ShownRecords() const;
  // Every record, in the order of the sort (fetch order when none).
  std::vector<std::uint32_t> AllRecordsInOrder() const;
  // Filters by `folded` (not empty); `narrow` starts from the records shown.
  void FilterBy(std::string folded, bool narrow);
  void ApplyFilter(std::vector<std::uint32_t> kept, std::string folded);
  void ForgetView();

  ResultStore result_;
  bool hasResult_ = false;
  int current_ = -1;
  int sortColumn_ = -1;
  SortDirection sortDirection_ = SortDirection::Ascending;
  bool filtered_ = false;
  bool groupDigits_ = true;
  std::string filterText_;
  // While filtered and sorted: every record in the sort's order, from which a wider filter starts.
  std::vector<std::uint32_t> sortedAll_;
  BackgroundFilter* filter_;
};

}  // namespace vintrel
