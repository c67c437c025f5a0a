#include "export/csv_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vintrel {
namespace {

// Lines are collected and written in blocks of about this size, always whole lines.
constexpr std::size_t kBlock = 1 << 20;

// Owns one file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now, so a failure of the close can be reported.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAllBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void AppendQuoted(std::string_view utf8, Cp932Encoder& encoder, std::string& out) {
  out.push_back('"');
  const std::size_t start = out.size();
  encoder.Append(utf8, out);
  // A CP932 trail byte is never 0x22, so every 0x22 is a quote character.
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

void AppendCsvLine(const std::vector<std::string_view>& utf8Texts, std::size_t count, Cp932Encoder& encoder,
                   std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(',');
    AppendQuoted(utf8Texts[i], encoder, out);
  }
  out.append("\r\n");
}

CsvWriteResult WriteCsv(const ResultStore& store, const std::string& path) {
  Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return {Status::Fail("ファイル " + path + " を作成できません"), 0};

  Cp932Encoder encoder;
  std::string block;
  block.reserve(kBlock + kBlock / 4);
  off_t written = 0;
  // Writes the collected lines; on a failure cuts the file back to the lines written before.
  auto flush = [&]() {
    if (!WriteAllBytes(file.get(), block)) {
      // Best effort: if even this fails, the file may end in part of a line.
      [[maybe_unused]] const int cut = ::ftruncate(file.get(), written);
      return false;
    }
    written += static_cast<off_t>(block.size());
    block.clear();
    return true;
  };
  const auto writeError = [&]() {
    return CsvWriteResult{Status::Fail("ストリームへの書き込みエラー"), encoder.replaced()};
  };

  const std::size_t count = CsvColumnCount(store);
  if (count > 0) {
    std::vector<std::string_view> texts(store.FieldCount());
    for (std::size_t i = 0; i < count; ++i) texts[i] = store.Field(i).name;
    AppendCsvLine(texts, count, encoder, block);
    for (std::size_t r = 0; r < store.RecordCount(); ++r) {
      store.Row(r, texts);
      AppendCsvLine(texts, count, encoder, block);
      if (block.size() >= kBlock && !flush()) return writeError();
    }
  }
  if (!flush() || !file.Close()) return writeError();
  return {Status::Ok(), encoder.replaced()};
}

}  // namespace vintrel
