// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a catalogue file read at start-up looks like: the window warns about it, offers to
// convert it, and asks before saving over it.
#include <string_view>

#include "catalogue/model.h"

namespace vintrel {

struct LoadConcerns {
  bool heldBytes = false;  // the file was not empty
  bool noQuery = false;
  bool looksUtf8 = false;     // catalogue_tools/text_shape.h
  bool wideEncoding = false;  // a UTF-16 or UTF-32 byte-order mark
  bool bareLf = false;

  bool Any() const { return noQuery || looksUtf8 || wideEncoding || bareLf; }
  // Converting to CP932 with CR LF line ends is what the file needs.
  bool ConversionHelps() const { return looksUtf8 || bareLf; }
  // Saving would replace bytes that were not read as a catalogue: an empty file loses nothing.
  bool SavingReplacesUnreadContent() const { return heldBytes && Any(); }
};

// The concerns about a file of `bytes` that loaded into `catalogue`.
LoadConcerns InspectLoadedCatalogue(std::string_view bytes, const QPCatalogue& catalogue);

}  // namespace vintrel
