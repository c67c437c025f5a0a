// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/XWriteBiff.h"

#include <cstring>

#include "base/file_writer.h"
#include "base/sjis.h"
#include "export/export_failure.h"

namespace vintrel {
namespace {

constexpr std::size_t kMaxText = 255;
// "ＭＳ Ｐゴシック" in CP932.
constexpr std::string_view kFontName = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr std::uint16_t kCodePage932 = 932;

// One cell record being composed: the 11-byte cell head, then room for the value.
struct CellRecord {
  char bytes[12 + kMaxText];
  CellRecord(std::uint16_t id, std::uint16_t row, std::uint16_t col, std::uint32_t rgbAttr, std::size_t textLength) {
    const std::uint16_t length = id == 0x0002 ? 9 : id == 0x0003 ? 15 : static_cast<std::uint16_t>(textLength + 8);
    Put16(0, id);
    Put16(2, length);
    Put16(4, row);
    Put16(6, col);
    // The three attribute bytes stand high byte first.
    bytes[8] = static_cast<char>((rgbAttr >> 16) & 0xFF);
    bytes[9] = static_cast<char>((rgbAttr >> 8) & 0xFF);
    bytes[10] = static_cast<char>(rgbAttr & 0xFF);
  }
  void Put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
  }
};

}  // namespace

TWriteBiff::TWriteBiff(std::string fileName, std::uint16_t RowCount, std::uint16_t ColCount)
    : FileName(std::move(fileName)) {
  WriteBOF();
  // Declares the texts' code page, so readers do not guess it from their own locale.
  WriteCodePage();
  dimensionsAt_ = Buffer.size();
  WriteDimensions(RowCount, ColCount);
  WriteFonts();
}

TWriteBiff::~TWriteBiff() {
  // Nobody is left to hear of a failure here: callers that must know call Close() themselves.
  if (!closed_) static_cast<void>(Close());
}

void TWriteBiff::Put16(std::uint16_t v) {
  Buffer.push_back(static_cast<char>(v & 0xFF));
  Buffer.push_back(static_cast<char>(v >> 8));
}

void TWriteBiff::WriteBOF() {
  Put16(0x0009);
  Put16(4);
  Put16(0x0002);
  Put16(0x0010);
}

void TWriteBiff::WriteCodePage() {
  Put16(0x0042);
  Put16(2);
  Put16(kCodePage932);
}

void TWriteBiff::WriteDimensions(std::uint16_t RowCount, std::uint16_t ColCount) {
  Put16(0x0000);
  Put16(8);
  Put16(0);
  Put16(static_cast<std::uint16_t>(RowCount + 2));
  Put16(0);
  Put16(static_cast<std::uint16_t>(ColCount + 2));
}

void TWriteBiff::SetRowCount(std::uint16_t RowCount) {
  // Past the record's identifier, its length and the first row.
  const auto last = static_cast<std::uint16_t>(RowCount + 2);
  Buffer[dimensionsAt_ + 6] = static_cast<char>(last & 0xFF);
  Buffer[dimensionsAt_ + 7] = static_cast<char>(last >> 8);
}

void TWriteBiff::WriteFonts() {
  for (std::uint16_t flags :
       {std::uint16_t{0x0000}, std::uint16_t{0x0001}, std::uint16_t{0x0002}, std::uint16_t{0x0004}}) {
    Put16(0x0031);
    Put16(static_cast<std::uint16_t>(kFontName.size() + 5));
    Put16(220);
    Put16(flags);
    Buffer.push_back(static_cast<char>(kFontName.size()));
    Buffer.append(kFontName);
  }
}

void TWriteBiff::WriteText(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::string_view Data) {
  Data = Data.substr(0, Data.find('\0'));
  // Cut on a character boundary: a lone lead byte would make strict readers refuse the file.
  WriteLabel(Row, Col, rgbAttr, SjisCut(Data, kMaxText));
}

void TWriteBiff::WriteLabel(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::string_view Data) {
  // The record is composed whole and appended in one step, so a failure leaves no part of it.
  CellRecord record(0x0004, Row, Col, rgbAttr, Data.size());
  record.bytes[11] = static_cast<char>(Data.size());
  std::memcpy(record.bytes + 12, Data.data(), Data.size());
  Buffer.append(record.bytes, 12 + Data.size());
}

void TWriteBiff::WriteInteger(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::uint32_t Number) {
  CellRecord record(0x0002, Row, Col, rgbAttr, 0);
  record.Put16(11, static_cast<std::uint16_t>(Number & 0xFFFF));
  Buffer.append(record.bytes, 13);
}

void TWriteBiff::WriteNumber(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, double Number) {
  CellRecord record(0x0003, Row, Col, rgbAttr, 0);
  std::uint64_t bits;
  std::memcpy(&bits, &Number, sizeof bits);
  for (int i = 0; i < 8; ++i) record.bytes[11 + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  Buffer.append(record.bytes, 19);
}

void TWriteBiff::WriteEOF() {
  Put16(0x000A);
  Put16(0);
}

void TWriteBiff::Discard() {
  closed_ = true;
  std::string().swap(Buffer);
}

Status TWriteBiff::Close() {
  if (closed_) return Status::Ok();
  closed_ = true;
  WriteEOF();
  std::string content;
  content.swap(Buffer);
  FileWriter file;
  Status saved = file.Open(FileName);
  if (saved) saved = file.Write(content);
  if (saved) saved = file.Commit();
  return saved ? saved : ExportFailure(FileName, saved);
}

}  // namespace vintrel
