// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's catalogue from start to close: the placeholder category, the offer to undo
// interrupted saves, the load with its warnings and the conversion offered for a file written
// as UTF-8 or with LF line ends, and the save of "設定を保存して閉じる(&C)" with its question and
// messages. The boxes are the window's (`parent`).
#include <QString>
#include <string>
#include <utility>

#include "catalogue/catalogue_file.h"
#include "catalogue/model.h"
#include "catalogue_tools/load_concerns.h"

class QWidget;

namespace vintrel {

class CatalogueSession {
 public:
  explicit CatalogueSession(CatalogueFile file) : file_(std::move(file)) {}

  QPCatalogue& catalogue() { return catalogue_; }
  const QPCatalogue& catalogue() const { return catalogue_; }
  // The catalogue file's full path, as the messages name it.
  QString Path() const;

  // The placeholder category, then the offer to undo the saves that were cut off (the
  // catalogue's and any other file's), then the file read into the catalogue.
  void Open(QWidget* parent);
  // Writes the catalogue into its file, asking first when the file held bytes that were not
  // read as queries; true once it was written (the window then closes).
  bool Save(QWidget* parent);

 private:
  // Reads the file, reporting a file that cannot be read, offering the conversion, then naming
  // what looks wrong with what was read.
  void DataRead(QWidget* parent);
  // Loads the catalogue file, judging what it looks like; `original` receives its bytes when
  // converting them is what the file needs.
  Status Load(std::string* original);
  // Offers to convert a catalogue written as UTF-8 or with LF line ends, keeping the original
  // beside it, and loads the converted file; asks again when the file changed while the
  // question was open.
  void OfferConversion(QWidget* parent, std::string original);

  QPCatalogue catalogue_;
  CatalogueFile file_;
  LoadConcerns loadConcerns_;
};

}  // namespace vintrel
