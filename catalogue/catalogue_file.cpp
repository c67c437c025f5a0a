#include "catalogue/catalogue_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "catalogue/reader.h"
#include "catalogue/writer.h"

namespace vintrel {

CatalogueFile CatalogueFile::InCurrentDirectory() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return CatalogueFile(ec ? std::filesystem::path(kFileName) : dir / kFileName);
}

CatalogueFile::LoadResult CatalogueFile::Load(QPCatalogue& catalogue) {
  partial_ = false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path_.c_str(), "rb"), &std::fclose);
  if (!file) {
    if (errno == ENOENT) return LoadResult::Missing;
    partial_ = true;
    return LoadResult::Failed;
  }
  std::string bytes;
  char chunk[1 << 16];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
  const bool complete = !std::ferror(file.get());
  ParseCatalogue(bytes, catalogue, complete);
  if (!complete) {
    partial_ = true;
    return LoadResult::Failed;
  }
  return LoadResult::Loaded;
}

Status CatalogueFile::Save(const QPCatalogue& catalogue) const {
  if (partial_)
    return Status::Fail(path_.string() + " was not read whole at start-up; saving would lose its other queries");
  return ReplaceFile(path_, FormatCatalogue(catalogue));
}

}  // namespace vintrel
