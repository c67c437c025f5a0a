// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "base/file_writer.h"
#include "base/system_error_text.h"
#include "catalogue/reader.h"
#include "catalogue/writer.h"

namespace vintrel {
namespace {

// 314572800 as "314,572,800".
std::string Grouped(std::uintmax_t number) {
  std::string digits = std::to_string(number);
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::string CatalogueFile::TooLargeText(std::uintmax_t size) {
  return "ファイルが大きすぎます（" + Grouped(size) + " バイト）。読み込めるのは 256 MiB（" + Grouped(kLargestFile) +
         " バイト）までです。";
}

CatalogueFile CatalogueFile::InCurrentDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return CatalogueFile(ec ? std::filesystem::path(kFileName) : dir / kFileName);
}

CatalogueFile::LoadResult CatalogueFile::Load(QPCatalogue& catalogue,
                                              const std::function<void(std::string_view bytes)>& inspect) {
  partial_ = false;
  loadFailure_.clear();
  const auto fail = [this](std::string why) {
    partial_ = true;
    loadFailure_ = std::move(why);
    return LoadResult::Failed;
  };
  // A folder, a pipe or a device is not read: a pipe would wait for a writer for ever.
  std::error_code statError;
  const std::filesystem::file_status status = std::filesystem::status(path_, statError);
  if (!statError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return fail(std::string(kNotARegularFileText));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path_.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno == ENOENT) {
      loadFailure_ = kMissingText;
      return LoadResult::Missing;
    }
    return fail(SystemErrorText(errno));
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  // A file reporting a size past the limit (a sparse file, a wrong file named) is not taken in
  // whole at once.
  if (!ec && size > kLargestFile) return fail(TooLargeText(size));
  try {
    std::string bytes;
    std::size_t filled = 0;
    bytes.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
    // Read until the end of the file, growing the buffer if the file grew meanwhile.
    while (true) {
      filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file.get());
      if (filled < bytes.size() || std::ferror(file.get())) break;
      if (filled > kLargestFile) return fail(TooLargeText(filled));
      bytes.resize(bytes.size() * 2);
    }
    bytes.resize(filled);
    const bool complete = !std::ferror(file.get());
    const int readError = errno;
    ParseCatalogue(bytes, catalogue, complete);
    if (!complete) return fail(SystemErrorText(readError));
    if (inspect) inspect(bytes);
  } catch (const std::bad_alloc&) {
    return fail(std::string(kOutOfMemoryText));
  }
  return LoadResult::Loaded;
}

Status CatalogueFile::Save(const QPCatalogue& catalogue) const {
  if (partial_)
    return Status::Refused("起動時に設定ファイルを最後まで読み込めなかったため、保存すると他のクエリーが失われます。");
  FileWriter writer;
  if (Status opened = writer.Open(path_); !opened) return opened;
  Status written = Status::Ok();
  FormatCatalogue(catalogue, [&](std::string_view piece) {
    written = writer.Write(piece);
    return written.ok();
  });
  return written ? writer.Commit() : written;
}

}  // namespace vintrel
