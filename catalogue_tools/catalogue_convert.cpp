#include "catalogue_tools/catalogue_convert.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/file_writer.h"
#include "catalogue_tools/file_bytes.h"
#include "catalogue_tools/text_lines.h"
#include "catalogue_tools/text_shape.h"
#include "query/text_forms.h"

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

Status ConvertUtf8Line(std::string_view line, std::size_t number, std::string& out) {
  if (!IsValidUtf8(line))
    return Status::Refused(LineText(number) + "に UTF-8 として読めないバイトがあります。");
  const std::optional<std::string> cp932 = Utf8ToCp932(line);
  if (!cp932)
    return Status::Refused(LineText(number) + "の文字 " + UnmappableCharacter(line) +
                           " は CP932（Shift_JIS）にないため、変換できません。CP932 にある文字に書き換えてください。");
  out += *cp932;
  return Status::Ok();
}

}  // namespace

Status ConvertCatalogueText(std::string_view in, std::string& out) {
  out.clear();
  const ByteOrderMark mark = FindByteOrderMark(in);
  if (mark != ByteOrderMark::None && mark != ByteOrderMark::Utf8)
    return Status::Refused("1行目: ファイルが UTF-16 か UTF-32 で書かれています（先頭にバイト順マークがあります）。"
                           "UTF-8 か CP932 で保存し直してから変換してください。");
  const bool utf8 = LooksLikeUtf8(in);
  if (mark == ByteOrderMark::Utf8) in.remove_prefix(ByteOrderMarkSize(mark));

  std::string converted;
  converted.reserve(in.size() + in.size() / 16);
  const std::vector<TextLine> lines = SplitTextLines(in);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (utf8) {
      if (Status s = ConvertUtf8Line(lines[i].text, i + 1, converted); !s) return s;
    } else {
      if (!Cp932ToUtf8(lines[i].text))
        return Status::Refused(LineText(i + 1) + "に CP932（Shift_JIS）としても UTF-8 としても読めないバイトがあります。");
      converted += lines[i].text;
    }
    if (lines[i].ended) converted += kCrLf;
  }
  out = std::move(converted);
  return Status::Ok();
}

ConvertResult ConvertCatalogueFile(const std::filesystem::path& in, const std::filesystem::path& out) {
  std::string bytes;
  if (Status s = ReadFileBytes(in, bytes); !s) return {ConvertOutcome::InUnreadable, s};
  std::string converted;
  if (Status s = ConvertCatalogueText(bytes, converted); !s)
    return {ConvertOutcome::Refused, Status::Refused(in.string() + " は変換できません。" + s.message())};
  FileWriter writer;
  Status s = writer.Open(out);
  if (s) s = writer.Write(converted);
  if (s) s = writer.Commit();
  if (!s) return {ConvertOutcome::OutNotWritten, Status::Fail(out.string() + " に書き込めません。" + s.message())};
  return {ConvertOutcome::Written, Status::Ok()};
}

}  // namespace vintrel
