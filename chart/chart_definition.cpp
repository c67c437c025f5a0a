// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chart_definition.h"

#include <optional>

#include "base/codepage.h"

namespace vintrel {
namespace {

// Turns the written form of a chart into a ChartDefinition and back, and answers what a chart kind
// is called and how it behaves. CP932 input is converted and then takes the same path as UTF-8
// input. The parser splits at the first two colons, looks the kind up in kChartKinds, and fills a
// definition of its own that replaces the caller's only once everything has passed. The table is
// checked against the enum at build time, and the lookups, messages and written words are drawn
// from it.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < kChartKinds.size(); ++i)
    if (kChartKinds[i].kind != static_cast<ChartKind>(i)) return false;
  return true;
}
static_assert(InEnumOrder(), "kChartKinds lists every kind once, in the enum's order");

// "bar・hbar・line・area・pie・scatter"
std::string KindWords() {
  // Built from the table, so a new row shows up in the message about unknown kinds by itself.
  std::string words;
  for (const ChartKindRow& row : kChartKinds) words += (words.empty() ? "" : "・") + std::string(row.word);
  return words;
}

constexpr std::string_view kSumSuffix = "+sum";
constexpr std::string_view kShape =
    "グラフの指定は「種類:X の列:Y の列[,Y の列…]」の形で書きます（例: bar+sum:部署:月給）。";

// Blanks and tabs around a part; names inside keep theirs.
std::string_view Trimmed(std::string_view text) {
  // Once a first character that is no blank is found, the search for the last one cannot fail, so
  // the length is at least 1.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Sets the reason and the message together, so that the two cannot drift apart; `problem` may be
// null when the caller needs only the status.
Status Fail(ChartDefinitionProblem kind, std::string message, ChartDefinitionProblem* problem) {
  if (problem) *problem = kind;
  return Status::Refused(std::move(message));
}

}  // namespace

// ':' and ',' are below 0x40, so they are never the second byte of a CP932 character: the
// value is split after it is converted, and the names come out as the result's UTF-8 names.
Status ParseChartDefinition(std::string_view cp932, ChartDefinition& definition, ChartDefinitionProblem* problem) {
  const std::optional<std::string> utf8 = Cp932ToUtf8(cp932);
  if (!utf8)
    return Fail(ChartDefinitionProblem::Malformed, "グラフの指定に CP932（Shift_JIS）として読めないバイトがあります。",
                problem);
  return ParseChartDefinitionUtf8(*utf8, definition, problem);
}

Status ParseChartDefinitionUtf8(std::string_view utf8, ChartDefinition& definition, ChartDefinitionProblem* problem) {
  // Cleared first, so that a caller reusing the variable does not see the reason of an earlier
  // call.
  if (problem) *problem = ChartDefinitionProblem::None;
  const std::size_t kindEnd = utf8.find(':');
  if (kindEnd == std::string_view::npos) return Fail(ChartDefinitionProblem::Malformed, std::string(kShape), problem);
  // Only the first two colons divide the value; a later one belongs to a Y name, so "bar:a:b:c"
  // plots the column "b:c".
  const std::size_t xEnd = utf8.find(':', kindEnd + 1);
  if (xEnd == std::string_view::npos) return Fail(ChartDefinitionProblem::Malformed, std::string(kShape), problem);

  // Filled apart from `definition`, which therefore keeps its old content when a later check
  // fails.
  ChartDefinition read;
  std::string_view kind = Trimmed(utf8.substr(0, kindEnd));
  // The kind must be longer than the suffix, so "+sum" alone stays whole and is refused as an
  // unknown kind. The rest is not trimmed again: "bar +sum" leaves "bar " with its blank, which
  // matches no word.
  if (kind.size() > kSumSuffix.size() && kind.substr(kind.size() - kSumSuffix.size()) == kSumSuffix) {
    read.sum = true;
    kind.remove_suffix(kSumSuffix.size());
  }
  const ChartKindRow* known = FindChartKind(kind);
  if (!known)
    return Fail(ChartDefinitionProblem::UnknownKind,
                "グラフの種類「" + std::string(Trimmed(utf8.substr(0, kindEnd))) + "」は " + KindWords() +
                    " のどれでもありません（X ごとの合計は bar+sum のように書きます）。",
                problem);
  read.kind = known->kind;

  read.x = Trimmed(utf8.substr(kindEnd + 1, xEnd - kindEnd - 1));
  if (read.x.empty())
    return Fail(ChartDefinitionProblem::Malformed, "グラフの X の列名がありません。" + std::string(kShape), problem);
  std::string_view ys = utf8.substr(xEnd + 1);
  // For "a, b" the first pass takes "a" and removes two characters, and the second trims " b" to
  // "b" and stops before the step. A comma at the end leaves an empty name, which is refused.
  for (std::size_t comma;; ys.remove_prefix(comma + 1)) {
    comma = ys.find(',');
    const std::string_view name = Trimmed(ys.substr(0, comma));
    if (name.empty())
      return Fail(ChartDefinitionProblem::Malformed, "グラフの Y の列名に空のものがあります。" + std::string(kShape),
                  problem);
    read.y.emplace_back(name);
    if (comma == std::string_view::npos) break;
  }
  // Checked once the names are split, as only then is their count known.
  if (read.kind == ChartKind::Pie && read.y.size() > 1)
    return Fail(ChartDefinitionProblem::Malformed, "円グラフ（pie）の Y の列は一つだけです。", problem);
  definition = std::move(read);
  return Status::Ok();
}

std::string ChartDefinitionText(const ChartDefinition& definition) {
  std::string out(ChartKindWord(definition.kind));
  if (definition.sum) out += kSumSuffix;
  // Names go out without escapes, so reading the text back relies on an X name without ":" and Y
  // names without ",".
  out += ':' + definition.x + ':';
  for (std::size_t i = 0; i < definition.y.size(); ++i) out += (i ? "," : "") + definition.y[i];
  return out;
}

std::string_view ChartKindWord(ChartKind kind) {
  for (const ChartKindRow& row : kChartKinds)
    if (row.kind == kind) return row.word;
  // Reached only for a number outside the enum, since the table has a row for each kind.
  return {};
}

std::string_view ChartKindLabel(ChartKind kind) {
  for (const ChartKindRow& row : kChartKinds)
    if (row.kind == kind) return row.label;
  return {};
}

// The word must match exactly, so "Bar" is not found. The row belongs to the constant table, so
// the pointer stays valid and is not the caller's to free.
const ChartKindRow* FindChartKind(std::string_view word) {
  for (const ChartKindRow& row : kChartKinds)
    if (row.word == word) return &row;
  return nullptr;
}

bool IsLineLike(ChartKind kind) {
  switch (kind) {
    case ChartKind::Line:
    case ChartKind::Area:
      return true;
    case ChartKind::Bar:
    case ChartKind::HBar:
    case ChartKind::Pie:
    case ChartKind::Scatter:
      break;
  }
  return false;
}

bool IsCategorical(ChartKind kind) {
  switch (kind) {
    case ChartKind::Bar:
    case ChartKind::HBar:
    case ChartKind::Pie:
      return true;
    case ChartKind::Line:
    case ChartKind::Area:
    case ChartKind::Scatter:
      break;
  }
  return false;
}

}  // namespace vintrel
