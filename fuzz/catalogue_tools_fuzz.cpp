// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a catalogue file for the checker and the converter: no crash, no hang, no leak;
// every finding names a line of the file, and a converted text is CP932 with CR LF ends only.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "catalogue_tools/catalogue_check.h"
#include "catalogue_tools/catalogue_convert.h"
#include "catalogue_tools/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lines = vintrel::SplitTextLines(bytes).size();
  for (const vintrel::Finding& f : vintrel::CheckCatalogue(bytes).findings)
    if (f.line > lines + 1 || f.text.empty()) std::abort();

  std::string out;
  if (!vintrel::ConvertCatalogueText(bytes, out)) {
    if (!out.empty()) std::abort();
    return 0;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) std::abort();
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
  }
  if (!vintrel::Cp932ToUtf8(out)) std::abort();
  return 0;
}
