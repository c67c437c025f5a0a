// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TWriteBiff writes one worksheet as a BIFF2 (.XLS) file. The sheet is built in memory and
// written in one go when the writer is closed.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

class TWriteBiff {
 public:
  // `RowCount` and `ColCount` are used only for the DIMENSIONS record. Touches no file.
  TWriteBiff(std::string FileName, std::uint16_t RowCount, std::uint16_t ColCount);
  // Writes the file if Close() was not called; a failure there cannot be reported.
  virtual ~TWriteBiff();
  TWriteBiff(const TWriteBiff&) = delete;
  TWriteBiff& operator=(const TWriteBiff&) = delete;

  // A text cell: at most 255 bytes, cut before a NUL byte and on a CP932 character boundary.
  void WriteText(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::string_view Data);
  // An integer cell holding the low 16 bits of `Number`.
  void WriteInteger(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::uint32_t Number);
  void WriteNumber(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, double Number);

  // Appends EOF and writes the whole file through FileWriter (base/file_writer.h), replacing
  // any file of that name; on a failure the old file stays whole. Only the first call writes;
  // the failure text, shown to the user, names the file and the cause.
  Status Close();
  // Drops the sheet: no file is written, now or by the destructor.
  void Discard();
  // Sets the row count of the DIMENSIONS record, for a sheet whose rows were counted as they
  // came; the constructor's is used otherwise.
  void SetRowCount(std::uint16_t RowCount);

  const std::string& buffer() const { return Buffer; }

 private:
  void WriteBOF();
  void WriteCodePage();
  void WriteDimensions(std::uint16_t RowCount, std::uint16_t ColCount);
  void WriteFonts();
  void WriteLabel(std::uint16_t Row, std::uint16_t Col, std::uint32_t rgbAttr, std::string_view Data);
  void WriteEOF();
  void Put16(std::uint16_t v);

  std::string Buffer;
  std::string FileName;
  std::size_t dimensionsAt_ = 0;  // where DIMENSIONS begins in Buffer
  bool closed_ = false;
};

}  // namespace vintrel
