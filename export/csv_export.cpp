#include "export/csv_export.h"

#include <cstring>

#include "base/file_writer.h"
#include "export/export_failure.h"

namespace vintrel {
namespace {

// Lines are collected and written in blocks of about this size, always whole lines.
constexpr std::size_t kBlock = 1 << 20;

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

std::size_t CsvColumnCount(const ResultStore& store) {
  const std::size_t n = store.FieldCount();
  for (std::size_t i = 1; i < n; ++i)
    if (store.Field(i).name == kRemarksColumn) return i + 1;
  return n;
}

void AppendCsvLine(const std::vector<std::string_view>& utf8Texts, std::size_t count, Cp932Encoder* encoder,
                   std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(',');
    AppendQuoted(utf8Texts[i], encoder, out);
  }
  out.append("\r\n");
}

CsvWriteResult WriteCsv(const ResultStore& store, const std::string& path, const std::atomic<bool>* stop,
                        CsvEncoding encoding) {
  Cp932Encoder cp932;
  Cp932Encoder* const encoder = encoding == CsvEncoding::Cp932 ? &cp932 : nullptr;
  const auto failed = [&](const Status& cause) { return CsvWriteResult{ExportFailure(path, cause), cp932.replaced()}; };
  const auto stopped = [&] { return stop && stop->load(); };
  FileWriter file;
  if (Status opened = file.Open(path); !opened) return failed(opened);

  std::string block;
  block.reserve(kBlock + kBlock / 4);
  if (encoding == CsvEncoding::Utf8) block.append(kUtf8ByteOrderMark);
  const std::size_t count = CsvColumnCount(store);
  if (count > 0) {
    std::vector<std::string_view> texts(store.FieldCount());
    for (std::size_t i = 0; i < count; ++i) texts[i] = store.Field(i).name;
    AppendCsvLine(texts, count, encoder, block);
    for (std::size_t r = 0; r < store.RecordCount(); ++r) {
      store.Row(r, texts);
      AppendCsvLine(texts, count, encoder, block);
      if (block.size() >= kBlock) {
        if (stopped()) return {SaveStopped(), cp932.replaced()};
        if (Status written = file.Write(block); !written) return failed(written);
        block.clear();
      }
    }
  }
  if (stopped()) return {SaveStopped(), cp932.replaced()};
  if (Status written = file.Write(block); !written) return failed(written);
  if (Status committed = file.Commit(); !committed) return failed(committed);
  return {Status::Ok(), cp932.replaced()};
}

}  // namespace vintrel
