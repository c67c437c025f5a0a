// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What chart a query's result is shown as: the value of a catalogue "[chart]" line,
//
//   KIND[+sum]:XCOLUMN:YCOLUMN[,YCOLUMN…]
//
// KIND is bar, hbar, line, area, pie or scatter; "+sum" right after it (bar+sum:部署:月給)
// plots the sum of each Y column over the rows that share an X value. The column names are
// the names the query returns, blanks around them ignored; the X name holds no ":" and a Y
// name no ",". A pie shows one Y column.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace vintrel {

// A new kind: its value here, its row in kChartKinds, and its case in every switch over ChartKind
// (they have no default, so the build names each one).
enum class ChartKind { Bar, HBar, Line, Area, Pie, Scatter };

struct ChartKindRow {
  ChartKind kind;
  std::string_view word;   // what a "[chart]" line and the drawing program's text say: "bar"
  std::string_view label;  // what the user sees (UTF-8): "棒"
};

// Every kind once, in the enum's order, which is the order the window offers them: the one list
// the "[chart]" line, the drawing program's text, the window's choice and the messages read.
inline constexpr std::array<ChartKindRow, 6> kChartKinds = {{
    {ChartKind::Bar, "bar", "棒"},
    {ChartKind::HBar, "hbar", "横棒"},
    {ChartKind::Line, "line", "折れ線"},
    {ChartKind::Area, "area", "面"},
    {ChartKind::Pie, "pie", "円"},
    {ChartKind::Scatter, "scatter", "散布図"},
}};

struct ChartDefinition {
  ChartKind kind = ChartKind::Bar;
  bool sum = false;
  std::string x;               // UTF-8
  std::vector<std::string> y;  // UTF-8, at least one
  bool operator==(const ChartDefinition&) const = default;
};

// Why a "[chart]" value cannot be used; the checker tells a bad kind from the rest.
enum class ChartDefinitionProblem { None, UnknownKind, Malformed };

// Reads a "[chart]" value as the catalogue holds it (CP932 bytes). A failure is Refused, with
// a Japanese message that says what to write.
Status ParseChartDefinition(std::string_view cp932, ChartDefinition& definition,
                            ChartDefinitionProblem* problem = nullptr);
// The same for a value typed as UTF-8 (the window's own choice, a command line).
Status ParseChartDefinitionUtf8(std::string_view utf8, ChartDefinition& definition,
                                ChartDefinitionProblem* problem = nullptr);

// The value a "[chart]" line holds for `definition`, UTF-8 (ParseChartDefinitionUtf8 reads it back).
std::string ChartDefinitionText(const ChartDefinition& definition);

// The row's word and label of `kind`.
std::string_view ChartKindWord(ChartKind kind);
std::string_view ChartKindLabel(ChartKind kind);
// The kind whose word is `word`, or nullptr.
const ChartKindRow* FindChartKind(std::string_view word);

// Whether points of this kind stand in X order and form a line (or area) to reduce.
bool IsLineLike(ChartKind kind);
// Whether each X value is one category (a bar or a slice) rather than a place on an axis.
bool IsCategorical(ChartKind kind);

}  // namespace vintrel
