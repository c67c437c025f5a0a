// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/csv_export.h"

#include <cstring>

#include "export/export_failure.h"

namespace vintrel {
namespace {

// Lines are collected and written in blocks of about this size, always whole lines.
constexpr std::size_t kBlock = 1 << 20;

// Converts straight into the line, then looks for quotes only from `start` on, so the cells
// already in `out` stay as they are. For example, a"b becomes "a""b".
void AppendQuoted(std::string_view utf8, Cp932Encoder* encoder, std::string& out) {
  out.push_back('"');
  const std::size_t start = out.size();
  if (encoder)
    encoder->Append(utf8, out);
  else
    out.append(utf8);
  // Neither a CP932 trail byte nor a byte inside a UTF-8 sequence is 0x22, so every 0x22 is a
  // quote character.
  if (std::memchr(out.data() + start, '"', out.size() - start)) {
    std::string doubled;
    for (std::size_t i = start; i < out.size(); ++i) {
      doubled.push_back(out[i]);
      if (out[i] == '"') doubled.push_back('"');
    }
    out.replace(start, std::string::npos, doubled);
  }
  out.push_back('"');
}

}  // namespace

// The search starts at 1, so names 備考, a, 備考, b give 3: the first column never ends the export.
std::size_t CsvColumnCount(const ResultStore& store) {
  const std::size_t n = store.FieldCount();
  for (std::size_t i = 1; i < n; ++i)
    if (store.Field(i).name == kRemarksColumn) return i + 1;
  return n;
}

// `count` must not exceed the number of texts; those after it are ignored. A count of 0 would
// still append a bare CR LF.
void AppendCsvLine(const std::vector<std::string_view>& utf8Texts, std::size_t count, Cp932Encoder* encoder,
                   std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(',');
    AppendQuoted(utf8Texts[i], encoder, out);
  }
  out.append("\r\n");
}

Status CsvWriter::Failed(const Status& cause) {
  replaced_ = cp932_.replaced();
  return ExportFailure(path_, cause);
}

Status CsvWriter::Begin(const ResultStore& store) {
  if (Status opened = file_.Open(path_); !opened) return Failed(opened);
  // A block is flushed after the line that fills it, so it can run past kBlock; the extra quarter
  // usually spares a reallocation.
  block_.reserve(kBlock + kBlock / 4);
  if (encoding_ == CsvEncoding::Utf8) block_.append(kUtf8ByteOrderMark);
  count_ = CsvColumnCount(store);
  texts_.resize(store.FieldCount());
  // Without columns the block holds at most the byte-order mark, which Finish still writes.
  if (count_ == 0) return Status::Ok();
  for (std::size_t i = 0; i < count_; ++i) texts_[i] = store.Field(i).name;
  AppendCsvLine(texts_, count_, encoder(), block_);
  return Status::Ok();
}

Status CsvWriter::Add(const ResultStore& store, std::size_t first, std::size_t end) {
  // A result without columns has no lines, as it has no header.
  if (count_ == 0) return Status::Ok();
  for (std::size_t r = first; r < end; ++r) {
    // Reads the whole record, though only the first count_ texts go into the line.
    store.Row(r, texts_);
    AppendCsvLine(texts_, count_, encoder(), block_);
    if (block_.size() >= kBlock) {
      if (Status written = file_.Write(block_); !written) return Failed(written);
      block_.clear();
    }
  }
  replaced_ = cp932_.replaced();
  return Status::Ok();
}

// The last, partly filled block must be written before the commit, which runs inside stop.Replace.
// A stop requested earlier returns with nothing committed.
Status CsvWriter::Finish(SaveStop& stop) {
  if (stop.requested()) return SaveStopped();
  if (Status written = file_.Write(block_); !written) return Failed(written);
  if (Status committed = stop.Replace([&] { return file_.Commit(); }); !committed) return Failed(committed);
  replaced_ = cp932_.replaced();
  return Status::Ok();
}

}  // namespace vintrel
