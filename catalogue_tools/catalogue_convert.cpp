// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/catalogue_convert.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/file_writer.h"
#include "base/utf_text.h"
#include "catalogue_tools/file_bytes.h"
#include "catalogue_tools/text_lines.h"
#include "catalogue_tools/text_shape.h"

namespace vintrel {
namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string LineText(std::size_t number) { return std::to_string(number) + "行目"; }

// Length of the valid UTF-8 sequence at the start of `s` (valid UTF-8 as a whole).
std::size_t SequenceLength(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// The character of a UTF-8 line that has no CP932 form, named for the user: itself, when it
// can be shown, and its code point.
std::string UnmappableCharacter(std::string_view line) {
  for (std::size_t i = 0; i < line.size();) {
    const std::string_view ch = line.substr(i, SequenceLength(line.substr(i)));
    if (!Utf8ToCp932(ch)) {
      char32_t code = static_cast<unsigned char>(ch[0]) & (ch.size() == 1 ? 0x7F : 0xFF >> (ch.size() + 1));
      for (std::size_t k = 1; k < ch.size(); ++k) code = code << 6 | (static_cast<unsigned char>(ch[k]) & 0x3F);
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
      return control ? std::string(name) : "「" + std::string(ch) + "」（" + name + "）";
    }
    i += ch.size();
  }
  return {};
}

// Why `text` cannot be converted, naming the first line that cannot: converting line by line
// is only done once the whole text has failed.
Status RefusalFor(std::string_view text, bool utf8) {
  const std::vector<TextLine> lines = SplitTextLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    if (!utf8) {
      if (!Cp932ToUtf8(line))
        return Status::Refused(LineText(i + 1) +
                               "に CP932（Shift_JIS）としても UTF-8 としても読めないバイトがあります。");
    } else if (!IsValidUtf8(line)) {
      return Status::Refused(LineText(i + 1) + "に UTF-8 として読めないバイトがあります。");
    } else if (!Utf8ToCp932(line)) {
      return Status::Refused(
          LineText(i + 1) + "の文字 " + UnmappableCharacter(line) +
          " は CP932（Shift_JIS）にないため、変換できません。CP932 にある文字に書き換えてください。");
    }
  }
  return Status::Refused("CP932（Shift_JIS）に変換できません。");
}

// Every LF, CR LF and lone CR as CR LF. CR and LF bytes are never part of a CP932 character.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const TextLine& line : SplitTextLines(text)) {
    out += line.text;
    if (line.ended) out += kCrLf;
  }
  return out;
}

Status NotWritten(const std::filesystem::path& path, const Status& cause) {
  return Status::Fail(path.string() + " に書き込めません。" + cause.message());
}

}  // namespace

Status ConvertCatalogueText(std::string_view in, std::string& out) {
  out.clear();
  const ByteOrderMark mark = FindByteOrderMark(in);
  if (mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8)
    return Status::Refused(
        "1行目: ファイルが UTF-16 か UTF-32 で書かれています（先頭にバイト順マークがあります）。"
        "UTF-8 か CP932 で保存し直してから変換してください。");
  const bool utf8 = LooksLikeUtf8(in);
  in.remove_prefix(ByteOrderMarkSize(mark));
  if (utf8) {
    const std::optional<std::string> cp932 = Utf8ToCp932(in);
    if (!cp932) return RefusalFor(in, true);
    out = WithCrLf(*cp932);
  } else {
    if (!Cp932ToUtf8(in)) return RefusalFor(in, false);
    out = WithCrLf(in);
  }
  return Status::Ok();
}

ConvertResult ConvertCatalogueFile(const std::filesystem::path& in, const std::filesystem::path& out) {
  std::string bytes;
  if (Status s = ReadFileBytes(in, bytes); !s) return {ConvertOutcome::InUnreadable, s};
  std::string converted;
  if (Status s = ConvertCatalogueText(bytes, converted); !s)
    return {ConvertOutcome::Refused, Status::Refused(in.string() + " は変換できません。" + s.message())};
  if (Status s = WriteWholeFile(out, converted); !s) return {ConvertOutcome::OutNotWritten, NotWritten(out, s)};
  return {ConvertOutcome::Written, Status::Ok()};
}

std::filesystem::path FreeBackupName(const std::filesystem::path& file) {
  std::filesystem::path candidate = file.string() + ".bak";
  std::error_code ec;
  for (int n = 2; std::filesystem::symlink_status(candidate, ec).type() != std::filesystem::file_type::not_found; ++n)
    candidate = file.string() + ".bak" + std::to_string(n);
  return candidate;
}

Status ConvertKeepingOriginal(const std::filesystem::path& file, std::string_view original,
                              const std::filesystem::path& backup) {
  std::string converted;
  if (Status s = ConvertCatalogueText(original, converted); !s)
    return Status::Refused(file.string() + " は変換できません。" + s.message());
  if (Status s = WriteWholeFile(backup, original); !s) return NotWritten(backup, s);
  if (Status s = WriteWholeFile(file, converted); !s) return NotWritten(file, s);
  return Status::Ok();
}

}  // namespace vintrel
