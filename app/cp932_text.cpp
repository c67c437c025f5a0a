// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cp932_text.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/sjis.h"

namespace vintrel {
namespace {

QString FromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The CP932 form of one new character (a UTF-16 unit or a surrogate pair); nothing when the
// catalogue cannot hold it.
std::optional<std::string> EncodeNew(const QString& character) {
  if (character.size() == 1) {
    const char16_t c = character.at(0).unicode();
    if (c == u'\r' || c == u'\n' || c == 0x1A) return std::nullopt;
  }
  const QByteArray utf8 = character.toUtf8();
  return Utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

QString ShowCp932(std::string_view bytes) { return FromUtf8(Cp932ToUtf8Lossy(bytes)); }

EditableText MakeEditable(std::string bytes) {
  EditableText text;
  text.bytes = std::move(bytes);
  const std::string_view all = text.bytes;
  std::size_t pos = 0;
  while (pos < all.size()) {
    // One character at a time, the way the lossy decoding goes: a pair that does not decode
    // gives U+FFFD for its first byte and goes on with the second.
    std::size_t length = IsLeadByte(static_cast<unsigned char>(all[pos])) && pos + 1 < all.size() ? 2 : 1;
    std::optional<std::string> utf8 = Cp932ToUtf8(all.substr(pos, length));
    if (!utf8) {
      length = 1;
      utf8 = "\xEF\xBF\xBD";
    }
    const QString shown = FromUtf8(*utf8);
    for (qsizetype i = 0; i < shown.size(); ++i) text.starts.push_back(pos);
    text.shown += shown;
    pos += length;
  }
  text.starts.push_back(all.size());
  return text;
}

std::optional<EditableText> ApplyEdit(const EditableText& text, const QString& edited) {
  const QString& old = text.shown;
  const qsizetype limit = std::min(old.size(), edited.size());
  qsizetype prefix = 0;
  while (prefix < limit && old.at(prefix) == edited.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  while (suffix < limit - prefix && old.at(old.size() - 1 - suffix) == edited.at(edited.size() - 1 - suffix)) ++suffix;
  // Never split a surrogate pair between the kept and the new part.
  if (prefix > 0 && edited.at(prefix - 1).isHighSurrogate()) --prefix;
  if (suffix > 0 && edited.at(edited.size() - suffix).isLowSurrogate()) --suffix;

  const std::size_t keptHead = text.starts[static_cast<std::size_t>(prefix)];
  const std::size_t keptTail = text.starts[static_cast<std::size_t>(old.size() - suffix)];

  EditableText result;
  result.shown = edited;
  result.bytes.assign(text.bytes, 0, keptHead);
  result.starts.assign(text.starts.begin(), text.starts.begin() + prefix);
  const qsizetype middleEnd = edited.size() - suffix;
  for (qsizetype i = prefix; i < middleEnd;) {
    const qsizetype units = edited.at(i).isHighSurrogate() && i + 1 < middleEnd ? 2 : 1;
    std::optional<std::string> bytes = EncodeNew(edited.mid(i, units));
    if (!bytes) return std::nullopt;
    for (qsizetype u = 0; u < units; ++u) result.starts.push_back(result.bytes.size());
    result.bytes += *bytes;
    i += units;
  }
  const std::size_t shift = result.bytes.size();
  result.bytes.append(text.bytes, keptTail, std::string::npos);
  for (std::size_t i = static_cast<std::size_t>(old.size() - suffix); i < text.starts.size(); ++i)
    result.starts.push_back(text.starts[i] - keptTail + shift);
  return result;
}

}  // namespace vintrel
