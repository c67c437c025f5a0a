// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/result_store.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace vintrel {
namespace {

// The least spare room in a new chunk, 1 MiB beyond what the cell at hand needs.
constexpr std::size_t kChunk = 1 << 20;
// A batch handed to a sink: this many records, or once this many bytes are held.
constexpr std::size_t kBatchRecords = 1024;
constexpr std::size_t kBatchBytes = 4 << 20;

// Has to agree with PutVarint byte for byte, since BeginCell reserves by this count: 0 takes one
// byte, 300 two.
std::size_t VarintSize(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Writes seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02.
char* PutVarint(char* p, std::uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  return p;
}

// The clear high bit alone marks the end, so p must point at a head that PutVarint wrote. Returns
// the byte after it, where the value begins.
const char* GetVarint(const char* p, std::uint64_t& v) {
  v = 0;
  int shift = 0;
  while (true) {
    auto b = static_cast<unsigned char>(*p++);
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return p;
    shift += 7;
  }
}

// A cell is a varint head, length << 3 | tag, followed by its bytes. Five bytes of text in a
// Dynamic field give 5 << 3 | 2 = 42, and lengths up to 15 keep the head to one byte.
constexpr std::uint64_t kTagBits = 3;
constexpr std::uint64_t kNullTag = 1;
constexpr std::uint64_t kKindTag = 2;  // + 0 text, 1 integer, 2 float, 3 binary

// Tag 0 means a value whose kind stands in its field, so a new tag has to stay clear of it and fit
// in three bits.
std::uint64_t TagOf(bool null, ValueKind kind) {
  if (null) return kNullTag;
  switch (kind) {
    case ValueKind::Integer:
      return kKindTag + 1;
    case ValueKind::Float:
      return kKindTag + 2;
    case ValueKind::Binary:
      return kKindTag + 3;
    case ValueKind::Text:
      return kKindTag;
    default:
      return 0;
  }
}

// Tags 0 and 1 also come out as Text; for a field that isn't Dynamic, callers use the field's kind
// instead.
ValueKind KindOfTag(std::uint64_t tag) {
  switch (tag) {
    case kKindTag + 1:
      return ValueKind::Integer;
    case kKindTag + 2:
      return ValueKind::Float;
    case kKindTag + 3:
      return ValueKind::Binary;
    default:
      return ValueKind::Text;
  }
}

}  // namespace

void ResultStore::SetFields(std::vector<FieldInfo> fields) {
  // The reset below drops all records and settings, so the counter and the sink are carried across
  // it.
  std::atomic<std::size_t>* counter = counter_;
  RecordSink* sink = sink_;
  *this = ResultStore();
  counter_ = counter;
  sink_ = sink;
  fields_ = std::move(fields);
  order_.resize(fields_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // positionOf_ is the inverse of order_: order_ maps a shown column to its stored field,
  // positionOf_ maps back.
  positionOf_ = order_;
}

// Returns room for `bytes` in the chunk that holds the current row, without moving cursor_. With 3
// MiB of row carried over and a 1 MiB cell coming, the new chunk has 3 + 1 + 3 = 7 MiB.
char* ResultStore::Reserve(std::size_t bytes) {
  if (cursor_ && static_cast<std::size_t>(chunkEnd_ - cursor_) >= bytes) return cursor_;
  // Start a new chunk and carry the row being built over, so a row stays in one chunk.
  const std::size_t partial = rowBegin_ ? static_cast<std::size_t>(cursor_ - rowBegin_) : 0;
  // Room to spare for the cells that follow: as much again as the row carried over, so that a
  // row of many large cells is not copied over and over, but not as much again as one large
  // cell, which would double the memory a single large value takes.
  const std::size_t size = partial + bytes + std::max(kChunk, partial);
  auto chunk = std::make_unique_for_overwrite<char[]>(size);
  if (partial) std::memcpy(chunk.get(), rowBegin_, partial);
  // Earlier rows stay in the old chunk and rows_ still points at them; only the unfinished row
  // moves.
  rowBegin_ = chunk.get();
  cursor_ = chunk.get() + partial;
  chunkEnd_ = chunk.get() + size;
  chunkBytes_ += size;
  chunks_.push_back(std::move(chunk));
  return cursor_;
}

void ResultStore::Append(std::string_view bytes, bool null, ValueKind kind) {
  char* p = BeginCell(bytes.size(), null, kind);
  // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  EndCell();
}

// Writes the head and returns the place for the value. The caller fills exactly `bytes` bytes
// there before EndCell, which may hand the row to the sink, and before the next BeginCell, which
// may copy the row elsewhere.
char* ResultStore::BeginCell(std::size_t bytes, bool null, ValueKind kind) {
  if (fields_.empty()) throw std::logic_error("ResultStore: values before fields");
  // Only a Dynamic field stores a kind with each cell; for other fields the kind passed in is
  // ignored.
  const bool ownKind = !null && fields_[cellsInRow_].kind == ValueKind::Dynamic;
  const std::uint64_t head =
      (static_cast<std::uint64_t>(bytes) << kTagBits) | TagOf(null, ownKind ? kind : ValueKind::Dynamic);
  if (cellsInRow_ == 0) rowBegin_ = cursor_;
  const std::size_t size = VarintSize(head) + bytes;
  char* p = PutVarint(Reserve(size), head);
  cursor_ = p + bytes;
  batchBytes_ += size;
  return p;
}

// A row enters rows_ only with its last cell, so readers don't meet a half-built one.
void ResultStore::EndCell() {
  if (++cellsInRow_ == fields_.size()) {
    rows_.push_back(rowBegin_);
    // Counts rows already handed on too. Relaxed order suffices for a bare number, but it doesn't
    // tell another thread that the rows themselves can be read.
    if (counter_) counter_->store(handedOn_ + rows_.size(), std::memory_order_relaxed);
    cellsInRow_ = 0;
    rowBegin_ = nullptr;
    // Large rows can end a batch early by bytes, but the first batch then also waits for
    // kFirstBatchRecords rows.
    if (sink_ && (rows_.size() >= kBatchRecords ||
                  (batchBytes_ >= kBatchBytes && (handedOn_ > 0 || rows_.size() >= kFirstBatchRecords))))
      HandOnBatch();
  }
}

// Moves the chunks without copying them, so the row pointers stay good in the batch. Fields and
// column order are copied because this store goes on filling. Call it between rows, as a sink may
// from Records.
ResultStore ResultStore::TakeRecords() {
  ResultStore batch;
  batch.fields_ = fields_;
  batch.order_ = order_;
  batch.positionOf_ = positionOf_;
  batch.chunks_ = std::move(chunks_);
  batch.chunkBytes_ = chunkBytes_;
  batch.rows_ = std::move(rows_);
  chunks_.clear();
  rows_.clear();
  chunkBytes_ = 0;
  // A null cursor_ makes the next Reserve open a fresh chunk.
  cursor_ = chunkEnd_ = rowBegin_ = nullptr;
  return batch;
}

void ResultStore::HandOnBatch() {
  // Counted before the call, since the sink may empty rows_ through TakeRecords.
  const std::size_t records = rows_.size();
  sink_->Records(*this);
  handedOn_ += records;
  rows_.clear();
  batchBytes_ = 0;
  if (chunks_.empty()) return;  // the sink took them
  // The chunk in use is kept for the next batch; no row is being built between records.
  if (chunks_.size() > 1) {
    std::unique_ptr<char[]> last = std::move(chunks_.back());
    chunks_.clear();
    chunks_.push_back(std::move(last));
    chunkBytes_ = static_cast<std::size_t>(chunkEnd_ - chunks_.back().get());
  }
  // The next batch overwrites this chunk from its start, so views a sink kept without taking the
  // records no longer hold their values.
  cursor_ = chunks_.back().get();
}

void ResultStore::AppendValue(std::string_view utf8) { Append(utf8, false, ValueKind::Text); }
void ResultStore::AppendValue(std::string_view utf8, ValueKind cellKind) { Append(utf8, false, cellKind); }
void ResultStore::AppendNull() { Append({}, true, ValueKind::Text); }

// Cells have no index, so this steps over each one before the wanted field, and late fields cost
// more. `row` counts in fetch order and `storedField` in stored order.
ResultStore::Cell ResultStore::CellAt(std::size_t row, std::size_t storedField) const {
  const char* p = rows_[row];
  std::uint64_t head = 0;
  for (std::size_t i = 0;; ++i) {
    p = GetVarint(p, head);
    const std::size_t length = static_cast<std::size_t>(head >> kTagBits);
    if (i == storedField) {
      const std::uint64_t tag = head & ((1u << kTagBits) - 1);
      return {std::string_view(p, length), tag == kNullTag, KindOfTag(tag)};
    }
    p += length;
  }
}

void ResultStore::ShowRecords(std::vector<std::uint32_t> records) {
  // An empty list is told from ShowAllRecords, which leaves shown_ empty too, by showsAll_ alone.
  shown_ = std::move(records);
  showsAll_ = false;
}

void ResultStore::ShowAllRecords() {
  shown_ = {};
  showsAll_ = true;
}

ResultStore::FetchedValue ResultStore::Fetched(std::size_t record, std::size_t col) const {
  const std::size_t stored = order_[col];
  const Cell cell = CellAt(record, stored);
  const ValueKind kind = fields_[stored].kind;
  // A null keeps its field's kind; in a Dynamic field it reports Text.
  return {cell.text, cell.null, kind == ValueKind::Dynamic ? cell.kind : kind};
}

// Decodes the row in one pass where a Fetched call per column would start over each time. Values
// come in stored order, not in the shown order that Fetched and Row use.
void ResultStore::FetchedRow(std::size_t record, std::vector<FetchedValue>& values) const {
  const std::size_t n = fields_.size();
  values.resize(n);
  const char* p = rows_[record];
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < n; ++i) {
    p = GetVarint(p, head);
    const std::size_t length = static_cast<std::size_t>(head >> kTagBits);
    const std::uint64_t tag = head & ((1u << kTagBits) - 1);
    const ValueKind kind = fields_[i].kind;
    values[i] = {std::string_view(p, length), tag == kNullTag, kind == ValueKind::Dynamic ? KindOfTag(tag) : kind};
    p += length;
  }
}

// A null added by AppendNull reads as an empty view here; IsNull tells it from empty text.
std::string_view ResultStore::Value(std::size_t row, std::size_t col) const {
  return CellAt(FetchNumber(row), order_[col]).text;
}

bool ResultStore::IsNull(std::size_t row, std::size_t col) const { return CellAt(FetchNumber(row), order_[col]).null; }

ValueKind ResultStore::Kind(std::size_t row, std::size_t col) const {
  const std::size_t stored = order_[col];
  const ValueKind kind = fields_[stored].kind;
  // A field with a fixed kind answers without decoding the row.
  return kind == ValueKind::Dynamic ? CellAt(FetchNumber(row), stored).kind : kind;
}

void ResultStore::Row(std::size_t row, std::vector<std::string_view>& values) const {
  const std::size_t n = fields_.size();
  values.resize(n);
  const char* p = rows_[FetchNumber(row)];
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < n; ++i) {
    p = GetVarint(p, head);
    const std::size_t length = static_cast<std::size_t>(head >> kTagBits);
    // Cells are read in stored order and each is put at its shown column.
    values[positionOf_[i]] = std::string_view(p, length);
    p += length;
  }
}

// Rearranges only the two maps, never the stored cells. `to` is the column's final place: moving 0
// to 2 turns order_ 0 1 2 3 into 1 2 0 3, and positionOf_ becomes 2 0 1 3.
void ResultStore::MoveField(std::size_t from, std::size_t to) {
  if (from >= order_.size() || to >= order_.size() || from == to) return;
  const std::size_t moved = order_[from];
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(from));
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(to), moved);
  for (std::size_t c = 0; c < order_.size(); ++c) positionOf_[order_[c]] = c;
}

// Counts capacities and whole chunks, spare room included, rather than the bytes in use.
std::size_t ResultStore::ByteSize() const {
  std::size_t names = 0;
  for (const FieldInfo& f : fields_) names += sizeof f + f.name.capacity();
  return sizeof *this + names + (order_.capacity() + positionOf_.capacity()) * sizeof(std::size_t) + chunkBytes_ +
         chunks_.capacity() * sizeof(chunks_[0]) + rows_.capacity() * sizeof(rows_[0]) +
         shown_.capacity() * sizeof(shown_[0]);
}

}  // namespace vintrel
