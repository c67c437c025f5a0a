// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/excel_export.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/codepage.h"
#include "export/export_failure.h"

namespace vintrel {
namespace {

// Fills one worksheet in memory with CP932 text cells and saves it at the end. Begin lays down the
// field names as row 0, Add appends records below them, and Finish sets the row count and writes
// the file; Begin must have succeeded first. The texts pass through one shared encoder, which also
// counts replaced characters. Running out of memory once the sheet exists is noted in filled_ and
// ends the filling, not the save.
constexpr std::size_t kCellBytes = 255;
constexpr std::string_view kOutOfMemory = "メモリが不足しています";

// Length of the UTF-8 sequence that `s` starts with, 1 for a byte that starts none; the
// encoder replaces such a sequence by one '?'.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  // The lead byte's high bits give the length: 0xE5 >> 4 is 0xE, so 3. `s` must not be empty.
  const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Converts texts to the CP932 bytes that a text cell keeps, counting only the '?' replacements
// among those bytes: a cut-off tail must not count.
class CellEncoder {
 public:
  // The returned view points into out_ and holds only until the next call; WriteText copies the
  // bytes before that.
  std::string_view Encode(std::string_view utf8) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    out_.clear();
    // CP932 never takes more bytes than UTF-8, so a short text fits whole.
    if (utf8.size() <= kCellBytes) {
      Append(utf8, out_);
      return out_;
    }
    // 255 ASCII bytes fill the cell unchanged, so nothing is converted or counted.
    if (IsAscii(utf8.substr(0, kCellBytes))) {
      out_.assign(utf8.substr(0, kCellBytes));
      return out_;
    }
    // Character by character until the cell is full.
    while (!utf8.empty()) {
      const std::size_t len = Utf8SequenceLength(utf8);
      piece_.clear();
      const std::size_t before = encoder_.replaced();
      encoder_.Append(utf8.substr(0, len), piece_);
      // With 254 bytes held, a two-byte character would make 256, so the cell ends at 254. Leaving
      // before the count is added keeps the dropped character out of it.
      if (out_.size() + piece_.size() > kCellBytes) break;
      out_ += piece_;
      replaced_ += encoder_.replaced() - before;
      utf8.remove_prefix(len);
    }
    return out_;
  }

  std::size_t replaced() const { return replaced_; }

 private:
  void Append(std::string_view utf8, std::string& out) {
    const std::size_t before = encoder_.replaced();
    encoder_.Append(utf8, out);
    replaced_ += encoder_.replaced() - before;
  }

  Cp932Encoder encoder_;
  std::size_t replaced_ = 0;
  std::string out_;
  std::string piece_;
};

Status CheckExcelLimits(const ResultStore& store) {
  if (store.RecordCount() > kExcelMaxRecords || store.FieldCount() > kExcelMaxFields)
    return Status::Refused(std::string(kExcelLimitMessage));
  return Status::Ok();
}

XlsWriter::XlsWriter(std::string path) : path_(std::move(path)), cells_(std::make_unique<CellEncoder>()) {}

XlsWriter::~XlsWriter() {
  // Without this, the sheet's own destructor would write the file of an abandoned save. After
  // Finish has moved writer_ away there is nothing to drop.
  if (writer_) writer_->Discard();
}

Status XlsWriter::Begin(const ResultStore& store) {
  const std::size_t fields = store.FieldCount();
  if (fields > kExcelMaxFields) return Status::Refused(std::string(kExcelLimitMessage));
  try {
    writer_ = std::make_unique<TWriteBiff>(path_, 1, static_cast<std::uint16_t>(fields));
    values_.resize(fields);
    for (std::size_t c = 0; c < fields; ++c)
      writer_->WriteText(0, static_cast<std::uint16_t>(c), 0, cells_->Encode(store.Field(c).name));
  } catch (const std::bad_alloc&) {
    filled_ = Status::Fail(std::string(kOutOfMemory));
  }
  replaced_ = cells_->replaced();
  // Fails only if the sheet itself could not be created; otherwise the names written so far are
  // kept.
  return writer_ ? Status::Ok() : filled_;
}

Status XlsWriter::Add(const ResultStore& store, std::size_t first, std::size_t end) {
  // Checked before any row of the batch is added, so row numbers stay within 16 bits.
  if (records_ + (end - first) > kExcelMaxRecords) return Status::Refused(std::string(kExcelLimitMessage));
  if (!filled_) return Status::Ok();
  try {
    for (std::size_t r = first; r < end; ++r) {
      store.Row(r, values_);
      const auto row = static_cast<std::uint16_t>(++records_);
      for (std::size_t c = 0; c < values_.size(); ++c)
        writer_->WriteText(row, static_cast<std::uint16_t>(c), 0, cells_->Encode(values_[c]));
    }
  } catch (const std::bad_alloc&) {
    // Later calls see this and add nothing, while Ok lets the save go on with the cells already
    // held.
    filled_ = Status::Fail(std::string(kOutOfMemory));
  }
  replaced_ = cells_->replaced();
  return Status::Ok();
}

Status XlsWriter::Finish(SaveStop& stop) {
  if (stop.requested()) return SaveStopped();
  // Counts the name row too: 65532 records give 65533, and the stored value, 2 more, is 65535, the
  // 16-bit maximum.
  writer_->SetRowCount(static_cast<std::uint16_t>(records_ + 1));
  return stop.Replace([&] {
    try {
      // Taking ownership frees the sheet when this step ends. Close marks it closed first, so its
      // destructor does not try to write again if memory runs out.
      const std::unique_ptr<TWriteBiff> writer = std::move(writer_);
      return writer->Close();
    } catch (const std::bad_alloc&) {
      return Status::Fail(std::string(kOutOfMemory));
    }
  });
}

}  // namespace vintrel
