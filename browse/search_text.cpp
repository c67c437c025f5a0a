// SPDX-License-Identifier: GPL-3.0-or-later
#include "browse/search_text.h"

#include <QString>

#include "base/ascii_case.h"
#include "browse/number_display.h"

namespace vintrel {
namespace {

// Code points that NFKC leaves as they are and that compose with nothing before them: the
// kana, the common ideographs and Japanese punctuation. A text made of these and ASCII folds
// without Unicode normalisation, which is what keeps filtering a large result fast.
bool KeptByNfkc(char32_t c) {
  return (c >= 0x3001 && c <= 0x3002) || (c >= 0x3005 && c <= 0x3007) || (c >= 0x3008 && c <= 0x3011) ||
         (c >= 0x3014 && c <= 0x301B) || (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309E) ||
         (c >= 0x30A1 && c <= 0x30FE) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);
}

// Whether every character of `utf8` is ASCII or kept by NFKC (malformed UTF-8 is not).
bool NeedsNoNormalisation(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    // Every code point in KeptByNfkc takes three bytes.
    if ((*p & 0xF0) != 0xE0 || end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
    const char32_t c = (char32_t(*p & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | char32_t(p[2] & 0x3F);
    if (!KeptByNfkc(c)) return false;
    p += 3;
  }
  return true;
}

// Whether a value holds the folded text, in its database text or, for a grouped number, in the
// text the grid shows of it.
class ValueMatcher {
 public:
  ValueMatcher(std::string_view folded, bool groupedNumbers)
      : folded_(folded),
        groupedNumbers_(groupedNumbers),
        // The shown text of an integer or decimal is its database text with commas: without a
        // comma, what it holds the database text holds too. A double's shortest text may differ.
        needleHasComma_(folded.find(',') != std::string_view::npos) {}

  bool Holds(std::string_view text, ValueKind kind, bool grouped) {
    if (folder_.Holds(text, folded_)) return true;
    if (!groupedNumbers_ || !grouped || !IsNumberKind(kind)) return false;
    if (kind != ValueKind::Float && !needleHasComma_) return false;
    // The shown text is ASCII: folding it only lowers "e" of an exponent, which it already is.
    return ShownNumber(text, kind).find(folded_) != std::string::npos;
  }

 private:
  SearchFolder folder_;
  std::string_view folded_;
  bool groupedNumbers_;
  bool needleHasComma_;
};

}  // namespace

std::string_view SearchFolder::Fold(std::string_view utf8) {
  if (NeedsNoNormalisation(utf8)) {
    buffer_.assign(utf8);
  } else {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QByteArray folded = text.normalized(QString::NormalizationForm_KC).toUtf8();
    buffer_.assign(folded.constData(), static_cast<std::size_t>(folded.size()));
  }
  LowerAscii(buffer_);
  return buffer_;
}

bool SearchFolder::Holds(std::string_view utf8, std::string_view folded) {
  return Fold(utf8).find(folded) != std::string_view::npos;
}

std::string FoldForSearch(std::string_view utf8) { return std::string(SearchFolder().Fold(utf8)); }

std::optional<std::vector<std::uint32_t>> RecordsHolding(const ResultStore& store,
                                                         std::span<const std::uint32_t> candidates,
                                                         std::string_view folded, const std::atomic<bool>& stop,
                                                         bool groupedNumbers) {
  std::vector<std::uint32_t> kept;
  std::vector<ResultStore::FetchedValue> values;
  std::vector<char> grouped(store.FieldCount());
  for (std::size_t f = 0; f < grouped.size(); ++f) grouped[f] = GroupsDigits(store.FetchedField(f));
  ValueMatcher matcher(folded, groupedNumbers);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i % 1024 == 0 && stop.load(std::memory_order_relaxed)) return std::nullopt;
    store.FetchedRow(candidates[i], values);
    for (std::size_t f = 0; f < values.size(); ++f) {
      const ResultStore::FetchedValue& value = values[f];
      if (!value.null && matcher.Holds(value.text, value.kind, grouped[f])) {
        kept.push_back(candidates[i]);
        break;
      }
    }
  }
  return kept;
}

std::optional<CellPosition> FindCell(const ResultStore& store, std::string_view folded, CellPosition from, bool forward,
                                     bool groupedNumbers) {
  const std::size_t rows = store.RecordCount(), cols = store.FieldCount();
  if (rows == 0 || cols == 0 || folded.empty()) return std::nullopt;
  const std::size_t cells = rows * cols;
  std::size_t at = (std::min(from.row, rows - 1)) * cols + std::min(from.col, cols - 1);
  std::vector<char> grouped(cols);
  for (std::size_t c = 0; c < cols; ++c) grouped[c] = GroupsDigits(store.Field(c));
  ValueMatcher matcher(folded, groupedNumbers);
  for (std::size_t step = 0; step < cells; ++step) {
    at = forward ? (at + 1) % cells : (at + cells - 1) % cells;
    const std::size_t row = at / cols, col = at % cols;
    const ResultStore::FetchedValue value = store.Fetched(store.FetchNumber(row), col);
    if (!value.null && matcher.Holds(value.text, value.kind, grouped[col])) return CellPosition{row, col};
  }
  return std::nullopt;
}

}  // namespace vintrel
