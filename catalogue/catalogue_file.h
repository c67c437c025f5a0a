// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue file VRstartup.txt: loading it at start-up and saving it back.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "catalogue/model.h"
#include "catalogue/value_merge.h"

namespace vintrel {

class CatalogueFile {
 public:
  static constexpr const char* kFileName = "VRstartup.txt";
  // What the user is told when the file cannot be read (UTF-8); the path follows on a line of
  // its own.
  static constexpr std::string_view kUnreadableText = "クエリー設定ファイルが読み込めませんでした。";
  static constexpr std::string_view kMissingText = "クエリー設定ファイルが見つかりません。";
  static constexpr std::string_view kOutOfMemoryText = "メモリが不足しています。";
  // A file larger than this is refused: a catalogue is a few hundred kilobytes, and the whole
  // file is held while it is read.
  static constexpr std::uintmax_t kLargestFile = std::uintmax_t{256} << 20;
  // Why a file of `size` bytes is not read (UTF-8).
  static std::string TooLargeText(std::uintmax_t size);

  explicit CatalogueFile(std::filesystem::path path) : path_(std::move(path)) {}
  // VRstartup.txt in the process's current directory, as an absolute path, so that the file
  // is saved where it was loaded from.
  static CatalogueFile InCurrentDirectory();

  const std::filesystem::path& path() const { return path_; }

  // Adds the file's queries to `catalogue`. Fails with NotFound when there is no file, and
  // otherwise says why the file was not read whole (UTF-8: a folder, not readable, too large,
  // ...); the queries of the blocks read whole before a failure stay. `inspect`, when given,
  // sees the bytes of a file read whole, so that the caller can tell what they look like without
  // reading the file again.
  Status Load(QPCatalogue& catalogue, const std::function<void(std::string_view bytes)>& inspect = {});

  // Writes the catalogue to the file through FileWriter (base/file_writer.h): a failure leaves
  // the old file whole, and the message says the cause in Japanese. Refused when the file
  // existed but was not read whole, since the catalogue then holds less than the file and
  // saving would lose the rest.
  // The save holds the catalogue's lock (catalogue_lock.h) and reads the file again. When
  // another program changed it since the last Load, only the current values changed in
  // `catalogue` since then go into the file as it is now (value_merge.h); those whose query or
  // parameter it no longer has are not written, and are left in `unplaced` when given. A file
  // removed since, or one never loaded through this object, is written from `catalogue` whole.
  // The last Load stays the base after a save: the window closes once it saved.
  Status Save(const QPCatalogue& catalogue, std::vector<ChangedValue>* unplaced = nullptr) const;

 private:
  std::filesystem::path path_;
  bool partial_ = false;
  // The bytes the last Load read whole (none when there was no file), which Save compares the
  // file with and takes the changed values against; `based_` once such a Load was made.
  std::string loaded_;
  bool based_ = false;
};

}  // namespace vintrel
