// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the catalogue file format into the catalogue.
#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/model.h"

namespace vintrel {

// What the reader made of one line, for a catalogue checker that must report exactly what the
// reader does.
enum class LineRole {
  Outside,     // between blocks: not read
  BlockBegin,  // "[mainbegin]"
  Connect,
  Category,
  Title,
  Use,
  Parameter,
  ParamType,     // "[paramtype]": a parameter's type
  Chart,         // "[chart]": the chart the query's result is shown as
  BodyBegin,     // "[querybegin]"
  Ignored,       // inside a block but outside the SQL text, with no tag the reader knows
  BodyLine,      // a line of the SQL text
  BodyEnd,       // "[queryend]"
  BlockEnd,      // "[mainend]" after the SQL text or outside it
  BodyCutShort,  // "[mainend]" inside the SQL text: the text's last line, and the block's end
};

// Told about every line and every block as the reader takes them.
class ReadObserver {
 public:
  virtual ~ReadObserver() = default;
  // `offset` is where the line begins in the bytes given to the reader; `line` has no line end.
  virtual void OnLine(std::size_t offset, std::string_view line, LineRole role) = 0;
  // A block read whole, just before it is added to the catalogue (which drops it when
  // `category` is empty).
  virtual void OnBlock(const std::string& category, const QPRec& query) = 0;
};

// The part of the file the reader reads: everything before the first 0x1A byte.
std::string_view ReadablePart(std::string_view bytes);

// Whether a line the reader does not use is kept as a note when the catalogue is saved: any
// line but a blank one and the lines the writer itself writes around a block.
bool IsNoteLine(std::string_view line);

// One "[parameter]" line's value (the bytes after the tag) cut into its four fields, with the
// line kept as Verbatim when it is not the writer's form of them.
QPParam ParseParameterLine(std::string_view value);

// The writer's form of a parameter's four fields (the bytes after the tag).
std::string ParameterLine(const QPParam& param);

// Whether `a` and `b` hold the same four fields.
bool SameFields(const QPParam& a, const QPParam& b);

// Adds the query of every block in `bytes` to `catalogue`, in file order, with the lines it did
// not use as notes (model.h). The content never fails; a 0x1A byte ends it. When `complete` is false the bytes are what
// could be read before a read error, and the block still open at their end is dropped.
void ParseCatalogue(std::string_view bytes, QPCatalogue& catalogue, bool complete = true,
                    ReadObserver* observer = nullptr);

}  // namespace vintrel
