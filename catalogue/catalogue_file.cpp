// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/catalogue_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "base/file_writer.h"
#include "base/grouped_count.h"
#include "base/system_error_text.h"
#include "catalogue/catalogue_lock.h"
#include "catalogue/reader.h"
#include "catalogue/writer.h"

namespace vintrel {

// Loads the query catalogue and saves it without dropping what another program wrote meanwhile.
// Load keeps the bytes it read as a base. Save takes the lock, reads the file again and either
// writes the whole catalogue or merges the changed values into the file as it now stands. Both
// read through ReadCatalogueBytes, whose NotFound is an ordinary case to them, unlike its other
// failures.
std::string CatalogueFile::TooLargeText(std::uintmax_t size) {
  return "ファイルが大きすぎます（" + GroupedCount(size) + " バイト）。読み込めるのは 256 MiB（" +
         GroupedCount(kLargestFile) + " バイト）までです。";
}

CatalogueFile CatalogueFile::InCurrentDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return CatalogueFile(ec ? std::filesystem::path(kFileName) : dir / kFileName);
}

namespace {

// The bytes of `path`: all of them, or those read before a failure.
Status ReadCatalogueBytes(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  // A folder, a pipe or a device is not read: a pipe would wait for a writer for ever.
  std::error_code statError;
  const std::filesystem::file_status status = std::filesystem::status(path, statError);
  // A path that is missing or cannot be examined goes on to fopen, whose errno then gives the
  // cause.
  if (!statError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Status::Fail(std::string(kNotARegularFileText));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno == ENOENT) return Status::Fail(StatusKind::NotFound, std::string(CatalogueFile::kMissingText));
    return Status::Fail(SystemErrorText(errno));
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A file reporting a size past the limit (a sparse file, a wrong file named) is not taken in
  // whole at once.
  if (!ec && size > CatalogueFile::kLargestFile) return Status::Fail(CatalogueFile::TooLargeText(size));
  try {
    std::size_t filled = 0;
    // The extra byte lets one read show the end: a file of 100 bytes leaves a buffer of 101
    // unfilled, and the loop stops. Without a known size it starts at 64 KiB.
    bytes.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
    // Read until the end of the file, growing the buffer if the file grew meanwhile.
    while (true) {
      filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file.get());
      if (filled < bytes.size() || std::ferror(file.get())) break;
      // Reached only with a full buffer, so a file that grew after its size was taken is still
      // held to the limit before the buffer doubles.
      if (filled > CatalogueFile::kLargestFile) return Status::Fail(CatalogueFile::TooLargeText(filled));
      bytes.resize(bytes.size() * 2);
    }
    // Done after a read error too, as Load still parses the bytes that came before it.
    bytes.resize(filled);
  } catch (const std::bad_alloc&) {
    bytes.clear();
    return Status::Fail(StatusKind::OutOfMemory, std::string(CatalogueFile::kOutOfMemoryText));
  }
  if (std::ferror(file.get())) return Status::Fail(SystemErrorText(errno));
  return Status::Ok();
}

Status WriteCatalogue(const std::filesystem::path& path, const QPCatalogue& catalogue) {
  FileWriter writer;
  if (Status opened = writer.Open(path); !opened) return opened;
  Status written = Status::Ok();
  FormatCatalogue(catalogue, [&](std::string_view piece) {
    written = writer.Write(piece);
    return written.ok();
  });
  // Commit is reached only when the last write succeeded; otherwise that write's failure is
  // returned.
  return written ? writer.Commit() : written;
}

}  // namespace

Status CatalogueFile::Load(QPCatalogue& catalogue, const std::function<void(std::string_view bytes)>& inspect) {
  // Cleared first, so that a failed reload cannot leave an earlier load's bytes as the base for
  // Save.
  partial_ = false;
  loaded_.clear();
  based_ = false;
  std::string bytes;
  Status read = ReadCatalogueBytes(path_, bytes);
  if (read.kind() == StatusKind::NotFound) {
    // A missing file counts as an empty base: if another program creates one before the save, its
    // bytes differ from the empty `loaded_` and Save merges instead of overwriting it.
    based_ = true;
    return read;
  }
  try {
    ParseCatalogue(bytes, catalogue, read.ok());
  } catch (const std::bad_alloc&) {
    partial_ = true;
    return Status::Fail(StatusKind::OutOfMemory, std::string(kOutOfMemoryText));
  }
  if (!read) {
    partial_ = true;
    return read;
  }
  // Must come before the move below, which takes the bytes away.
  if (inspect) inspect(bytes);
  loaded_ = std::move(bytes);
  based_ = true;
  return Status::Ok();
}

Status CatalogueFile::Save(const QPCatalogue& catalogue, std::vector<ChangedValue>* unplaced) const {
  if (partial_)
    return Status::Refused("起動時に設定ファイルを最後まで読み込めなかったため、保存すると他のクエリーが失われます。");
  // Held until return, so the read, the comparison and the write all happen under one lock.
  const CatalogueLock lock(path_);
  std::string now;
  const Status read = ReadCatalogueBytes(path_, now);
  const bool missing = read.kind() == StatusKind::NotFound;
  // Any failure but a missing file ends here, with nothing written.
  if (!read && !missing) return read;
  const bool unchanged = !based_ || missing || now == loaded_;
  if (unchanged) return WriteCatalogue(path_, catalogue);
  QPCatalogue current;
  ParseCatalogue(now, current);
  now.clear();
  QPCatalogue loaded;
  ParseCatalogue(loaded_, loaded);
  // `loaded` is the base that tells which values changed here. If A went from 1 to 2 in
  // `catalogue` while another program changed B in the file, the result has A = 2 and the other
  // program's B.
  MergedCatalogue merged = MergeChangedValues(std::move(current), loaded, catalogue);
  Status saved = WriteCatalogue(path_, merged.catalogue);
  if (saved && unplaced) *unplaced = std::move(merged.unplaced);
  return saved;
}

}  // namespace vintrel
