// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole result of a run, held on the client in a compact form: the field names, and every
// row's values as UTF-8 text with NULL kept apart from the empty text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// What kind of value a column or a cell holds, as the database declares it. The text of
// every value stays the one the store holds; the kind says how a typed format (a spreadsheet
// cell) may read that text.
enum class ValueKind : std::uint8_t {
  Text,
  Integer,
  Decimal,      // exact numbers with a scale (NUMERIC, DECIMAL, MONEY-like)
  Float,        // binary floating point; may be NaN or an infinity
  Boolean,      // "t" or "f" from PostgreSQL; from SQLite as stored, usually "1" or "0"
  Date,         // "YYYY-MM-DD"
  Time,         // "HH:MM:SS[.ffffff]"
  Timestamp,    // "YYYY-MM-DD HH:MM:SS[.ffffff]"
  TimestampTz,  // a timestamp with its zone, as the database wrote it
  Binary,       // upper-case hexadecimal
  Dynamic,      // no declared type (an SQLite expression): each cell carries its own kind
};

// Integer, Decimal and Float: what reads as a number (right-aligned, measured whole).
inline bool IsNumberKind(ValueKind kind) {
  return kind == ValueKind::Integer || kind == ValueKind::Decimal || kind == ValueKind::Float;
}

struct FieldInfo {
  std::string name;       // UTF-8
  int declaredSize = -1;  // the width the database declares, in characters; -1 when unknown
  ValueKind kind = ValueKind::Text;
  std::string declaredType{};  // the database's own name for the type, when it gives one
  // A Decimal column's declared digits after the point (numeric(12,2): 2); -1 when the
  // database declares none, as for PostgreSQL's unconstrained numeric.
  int scale = -1;
};

class ResultStore;

// Takes the records of a store that hands them on in batches as they are built (a result
// written out while the database delivers it, instead of held). Called on the building thread.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // `store` holds the fields and the records since the last batch, at positions 0 to
  // RecordCount() - 1; it drops them once this returns, unless the sink took them
  // (TakeRecords) to go on with them elsewhere.
  virtual void Records(ResultStore& store) = 0;
  // Thread-safe: the sink can take no more (its file failed or is full); the building should stop.
  virtual bool Failed() const { return false; }
};

// The first batch a store hands on holds at least this many records, or all there are: what a
// writer measures its columns on.
inline constexpr std::size_t kFirstBatchRecords = 100;

class ResultStore {
 public:
  ResultStore() = default;
  ResultStore(ResultStore&&) noexcept = default;
  ResultStore& operator=(ResultStore&&) noexcept = default;

  // Building: set the fields, then give every row's values in field order.
  void SetFields(std::vector<FieldInfo> fields);
  void AppendValue(std::string_view utf8);
  void AppendNull();
  // A value of a Dynamic field, with the kind its storage gave it (Text, Integer, Float or
  // Binary); other fields' values keep the field's kind whatever is given here.
  void AppendValue(std::string_view utf8, ValueKind cellKind);
  // A value of `bytes` bytes that `fill(char* where)` writes in its place, so that a large value
  // made from another form (hexadecimal of a binary) is not made apart and copied in as well.
  template <typename Fill>
  void AppendValueFilled(std::size_t bytes, ValueKind cellKind, Fill&& fill) {
    fill(BeginCell(bytes, false, cellKind));
    EndCell();
  }

  // While the store is built on one thread, another may watch the count of complete records
  // through `counter` (relaxed stores, one per record). The counter outlives the building;
  // SetFields keeps it, a move carries it along, nullptr stops it.
  void ReportRecordsTo(std::atomic<std::size_t>* counter) { counter_ = counter; }

  // From now on, records go to `sink` in batches (about a thousand, or a few megabytes) as they
  // are completed, and are then dropped, so the store holds only the batch being built; the
  // counter above still counts every record. SetFields and a move keep the sink, nullptr stops
  // it. What is held when the building ends is the last batch, for the caller to hand on.
  void HandRecordsTo(RecordSink* sink) { sink_ = sink; }
  // Between records: a store of the fields and the records held, which this one no longer
  // holds (its counter and sink stay here).
  ResultStore TakeRecords();

  // The records shown (every reader below addresses them, in this order), all of them in fetch
  // order unless ShowRecords chose some. The stored records never move.
  std::size_t RecordCount() const { return showsAll_ ? rows_.size() : shown_.size(); }
  std::size_t FieldCount() const { return fields_.size(); }

  // Shows the given records, by their fetch numbers (0 .. FetchedCount() - 1), in the given
  // order; ShowAllRecords goes back to every record in fetch order.
  void ShowRecords(std::vector<std::uint32_t> records);
  void ShowAllRecords();
  bool ShowsAllRecords() const { return showsAll_; }
  // The fetch number of the record shown at `row`.
  std::size_t FetchNumber(std::size_t row) const { return showsAll_ ? row : shown_[row]; }

  // Reading by fetch number, whichever records are shown. FetchedRow gives the values in the
  // order the database gave the fields and reads nothing MoveField changes, so a worker thread
  // may call it while the fields are moved.
  struct FetchedValue {
    std::string_view text;
    bool null;
    ValueKind kind;  // the field's, or for a Dynamic field the cell's own
  };
  std::size_t FetchedCount() const { return rows_.size(); }
  // The field of FetchedRow's value `col`: the order the database gave them.
  const FieldInfo& FetchedField(std::size_t col) const { return fields_[col]; }
  FetchedValue Fetched(std::size_t record, std::size_t col) const;
  void FetchedRow(std::size_t record, std::vector<FetchedValue>& values) const;

  // Reading, by field position: the order the user sees, which MoveField changes.
  const FieldInfo& Field(std::size_t col) const { return fields_[order_[col]]; }
  std::string_view Value(std::size_t row, std::size_t col) const;
  bool IsNull(std::size_t row, std::size_t col) const;
  // The kind of one value: the field's, or for a Dynamic field the one the cell was stored with.
  ValueKind Kind(std::size_t row, std::size_t col) const;
  // All values of one row in field position order (NULL as the empty text).
  void Row(std::size_t row, std::vector<std::string_view>& values) const;

  // Moves the field at position `from` to position `to`; every row follows.
  void MoveField(std::size_t from, std::size_t to);

  // Bytes held for the result, containers included.
  std::size_t ByteSize() const;

 private:
  struct Cell {
    std::string_view text;
    bool null;
    ValueKind kind;  // as stored: Text unless the value came with its own kind
  };
  Cell CellAt(std::size_t row, std::size_t storedField) const;
  void HandOnBatch();
  void Append(std::string_view bytes, bool null, ValueKind kind);
  // A cell in two steps: BeginCell gives where its `bytes` bytes go, EndCell completes it (and
  // may hand the records on).
  char* BeginCell(std::size_t bytes, bool null, ValueKind kind);
  void EndCell();
  char* Reserve(std::size_t bytes);

  std::vector<FieldInfo> fields_;        // in the order the database gave them
  std::vector<std::size_t> order_;       // position -> index into fields_
  std::vector<std::size_t> positionOf_;  // index into fields_ -> position
  // Cells are stored one after another as a varint (length * 8 + tag) and the bytes, where the
  // tag is 1 for NULL, else 2 + the cell's own kind when it has one (Dynamic fields), else 0. Chunks
  // never move, so a row is addressed by a pointer to its first cell; a row never spans chunks.
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkBytes_ = 0;  // total allocated
  char* cursor_ = nullptr;      // where the next cell goes
  char* chunkEnd_ = nullptr;
  char* rowBegin_ = nullptr;  // the row being built
  std::size_t cellsInRow_ = 0;
  std::vector<const char*> rows_;     // by fetch number
  std::vector<std::uint32_t> shown_;  // fetch numbers of the records shown, unless showsAll_
  bool showsAll_ = true;
  std::atomic<std::size_t>* counter_ = nullptr;
  RecordSink* sink_ = nullptr;
  std::size_t handedOn_ = 0;    // records already handed to the sink and dropped
  std::size_t batchBytes_ = 0;  // bytes of the records held since the last batch
};

}  // namespace vintrel
