// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/load_concerns.h"

#include "catalogue_tools/text_shape.h"

namespace vintrel {

// Tests the raw bytes and the loaded catalogue independently, so several concerns can be set at
// once.
LoadConcerns InspectLoadedCatalogue(std::string_view bytes, const QPCatalogue& catalogue) {
  LoadConcerns concerns;
  concerns.heldBytes = !bytes.empty();
  // A size of 1 still counts as no query.
  concerns.noQuery = catalogue.size() <= 1;
  concerns.looksUtf8 = LooksLikeUtf8(bytes);
  const ByteOrderMark mark = FindByteOrderMark(bytes);
  // A UTF-8 mark is left out: ConvertCatalogueText accepts it but refuses the others.
  concerns.wideEncoding = mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8;
  concerns.bareLf = HasBareLf(bytes);
  return concerns;
}

}  // namespace vintrel
