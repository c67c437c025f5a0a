// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Converting a text file into the form the catalogue reader needs: CP932 with CR LF line ends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

// `in` as CP932 with CR LF line ends. It is read as UTF-8 when it starts with a UTF-8
// byte-order mark (dropped) or is valid UTF-8 holding a multi-byte sequence, otherwise as
// CP932, kept byte for byte. LF, CR LF and a lone CR each become CR LF; a last line without a
// line end stays without one. Refused, naming the line (and the character), when some bytes are
// not text of the encoding read or a character has no CP932 form; `out` is then empty.
Status ConvertCatalogueText(std::string_view in, std::string& out);

// How converting a file ended; the values are vintrel-batch's exit statuses for them.
enum class ConvertOutcome : int {
  Written = 0,
  InUnreadable = 2,
  Refused = 3,
  OutNotWritten = 5,
};

struct [[nodiscard]] ConvertResult {
  ConvertOutcome outcome;
  Status status;  // the message (Japanese) when not written
};

// Reads `in` whole, converts it and writes `out` through FileWriter (base/file_writer.h), so a
// failure leaves `out` as it was; `in` and `out` may be the same file. Nothing is written when
// the conversion is refused. `out`'s catalogue lock (catalogue/catalogue_lock.h) is held from
// the read to the end of the write, so that what a save of `out` wrote meanwhile is not lost
// when `in` is `out`.
ConvertResult ConvertCatalogueFile(const std::filesystem::path& in, const std::filesystem::path& out);

// The first of `file`.bak, `file`.bak2, `file`.bak3, … that names nothing yet.
std::filesystem::path FreeBackupName(const std::filesystem::path& file);

struct KeptConversion {
  Status status;
  // Where the original was kept, once it was.
  std::filesystem::path backup{};
  // What the file holds when it no longer held the original: nothing was written.
  std::optional<std::string> changedTo{};
};

// Converts the catalogue `file`, whose content was read as `original`, in place, after keeping
// `original` beside it, all under the file's catalogue lock. The file is read again first: when
// it no longer holds `original`, nothing is written and `changedTo` holds what it holds now.
// The copy gets the first of FreeBackupName's names that can be created anew, never one that
// names something already; it has the file's permissions. Refused with the converter's message,
// naming the line, before anything is written when the text cannot be converted; a file that
// cannot be written gives the system's cause, naming it; a copy that cannot be written whole is
// removed.
KeptConversion ConvertKeepingOriginal(const std::filesystem::path& file, std::string_view original);

}  // namespace vintrel
