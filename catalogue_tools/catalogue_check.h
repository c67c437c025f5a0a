// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checking a catalogue file for what will not work as its author meant: the file is read by the
// program's own reader, so every finding says what the program will do with it. A catalogue
// that the program reads as written gives no finding.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

enum class FindingKind {
  ByteOrderMark,    // any byte-order mark: the first line no longer starts with its tag
  LooksLikeUtf8,    // a UTF-8 mark, or valid UTF-8 with multi-byte characters
  NotCp932,         // bytes that are not CP932 text
  BareLf,           // an LF not right after a CR: the reader does not end a line there
  IgnoredLine,      // a line that looks like a mistyped tag, or text after 0x1A: not read
  MissingCategory,  // the query is not shown
  MissingTitle,
  MissingConnect,
  MissingMainEnd,
  BodyCutShort,          // "[mainend]" before "[queryend]": it becomes the SQL's last line
  DuplicateQuery,        // same category and title as an earlier query
  BadParameterLine,      // not in the form 【name】remark[initial value]…[update value]…
  UnknownPlaceholder,    // 【name】 in the SQL without a parameter of that name
  UnusedParameter,       // a parameter the SQL never uses
  ForbiddenWord,         // the run would refuse the SQL
  BadConnectionString,   // the connection string does not parse
  UnsupportedProvider,   // no provider this program runs
  BadTypeLine,           // "[paramtype]" without 【name】
  UnknownParamKind,      // a kind other than number, date, list:, query:
  TypeWithoutParameter,  // a type for a name no parameter of the block has
  EmptyList,             // "list:" with no entry
  BadDateFormat,         // "date:" without one yyyy, one MM or M and one dd or d
  RefusedListQuery,      // "query:" SQL that is blank or that the run would refuse
  UnknownChartKind,      // "[chart]" of a kind other than bar, hbar, line, area, pie, scatter
  BadChartLine,          // "[chart]" not in the form KIND:X:Y[,Y…]
  ExtraChartLine,        // a "[chart]" after the block's first: not used
};

struct Finding {
  std::size_t line;  // as an editor counts lines, from 1; 0 for the whole file
  FindingKind kind;
  std::string text;  // Japanese, UTF-8
};

struct CatalogueCheck {
  std::vector<Finding> findings;  // whole-file findings first, then by line
  // The lines the reader does not use but saving keeps (catalogue/reader.h): the author's notes,
  // as an editor counts lines. They are no finding.
  std::vector<std::size_t> noteLines;
};

CatalogueCheck CheckCatalogue(std::string_view bytes);

// One finding as one line of a report (UTF-8, no line end): "VRstartup.txt 12行目: …".
std::string FormatFinding(std::string_view fileName, const Finding& finding);

// The report's line about the notes (UTF-8, no line end): how many, where, and that saving keeps
// them; empty when there is none.
std::string NotesSummary(std::string_view fileName, const std::vector<std::size_t>& noteLines);

// The report's last line: that nothing was found, or how many findings there are.
std::string CheckSummary(std::string_view fileName, std::size_t findingCount);

}  // namespace vintrel
