// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/cell_block.h"

#include <string_view>

#include "export/xlsx_cells.h"

namespace vintrel {
namespace {

// How a cell a spreadsheet must keep as the text it is ("00123", "1-2", "2024-01") begins:
// Excel and the spreadsheets that follow it read the mso-number-format style; LibreOffice reads
// its own sdnum attribute (the language, then the format "@", text).
constexpr std::string_view kTextTd = "<td style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";
constexpr std::string_view kTextTh = "<th style='mso-number-format:\"\\@\"' sdnum=\"1041;0;@\">";

// Whether a value is text to a spreadsheet: what the typed workbook writes as a number, a
// boolean, a date or a time stays unmarked for the spreadsheet to read as such; every other
// text is marked, even one that reads as a number (a code, a number too long for a double).
bool IsTextCell(std::string_view text, ValueKind kind) {
  return !text.empty() && XlsxCellFor(text, false, kind).type == XlsxCellType::Text;
}

// Room for `block`: its share of the store's bytes, and `perCell` bytes of markup a cell.
std::size_t Estimate(const ResultStore& store, const CellBlock& block, std::size_t perCell) {
  const std::size_t cells = (block.records.size() + 1) * block.fields.size();
  const std::size_t all = store.RecordCount() * store.FieldCount();
  const std::size_t text = all == 0 ? 0 : store.ByteSize() / all * cells;
  return text + cells * perCell;
}

void AppendTsvCell(std::string_view text, std::string& out) {
  if (text.find_first_of("\t\r\n\"") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendHtmlText(std::string_view text, std::string& out) {
  std::size_t plain = 0;  // start of the run not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      case '\n':
        entity = "<br>";
        break;
      case '\r':
        // CR LF is one line end.
        entity = i + 1 < text.size() && text[i + 1] == '\n' ? std::string_view() : "<br>";
        break;
      default:
        continue;
    }
    out.append(text.substr(plain, i - plain));
    out.append(entity);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

}  // namespace

std::string CellBlockAsTsv(const ResultStore& store, const CellBlock& block) {
  std::string out;
  out.reserve(Estimate(store, block, 4));
  const auto line = [&](auto cellText) {
    for (std::size_t i = 0; i < block.fields.size(); ++i) {
      if (i > 0) out.push_back('\t');
      AppendTsvCell(cellText(block.fields[i]), out);
    }
    out.append("\r\n");
  };
  if (block.fields.empty()) return out;
  if (block.withNames) line([&](std::size_t f) { return std::string_view(store.Field(f).name); });
  // A whole row is read in one walk over its cells (NULL as the empty text).
  std::vector<std::string_view> values;
  for (const std::size_t r : block.records) {
    store.Row(r, values);
    line([&](std::size_t f) { return values[f]; });
  }
  return out;
}

std::string CellBlockAsHtml(const ResultStore& store, const CellBlock& block) {
  std::string out;
  out.reserve(Estimate(store, block, 64) + 256);
  // The charset line is for the spreadsheets that read the fragment without the clipboard's
  // own notion of its encoding.
  out.append(
      "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>\n<table>\n");
  if (!block.fields.empty()) {
    if (block.withNames) {
      out.append("<tr>");
      for (const std::size_t f : block.fields) {
        out.append(kTextTh);
        AppendHtmlText(store.Field(f).name, out);
        out.append("</th>");
      }
      out.append("</tr>\n");
    }
    std::vector<std::string_view> values;
    for (const std::size_t r : block.records) {
      store.Row(r, values);  // NULL as the empty text: an empty cell
      out.append("<tr>");
      for (const std::size_t f : block.fields) {
        out.append(IsTextCell(values[f], store.Kind(r, f)) ? kTextTd : std::string_view("<td>"));
        AppendHtmlText(values[f], out);
        out.append("</td>");
      }
      out.append("</tr>\n");
    }
  }
  out.append("</table>\n</body></html>\n");
  return out;
}

}  // namespace vintrel
