// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/catalogue_convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/codepage.h"
#include "base/file_writer.h"
#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "base/utf_text.h"
#include "base/write_all.h"
#include "catalogue/catalogue_lock.h"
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

std::filesystem::path BackupName(const std::filesystem::path& file, int number) {
  return file.string() + ".bak" + (number == 1 ? std::string() : std::to_string(number));
}

// Writes `bytes` to a new file at the first free backup name of `file`, created exclusively so
// that a file another made there since the name was shown is never written over; `mode` is
// given once the content is there. A failure removes what was created.
Status CreateBackup(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                    std::filesystem::path& backup) {
  UniqueFd fd;
  for (int number = 1; !fd; ++number) {
    backup = BackupName(file, number);
    fd = UniqueFd(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) return NotWritten(backup, Status::Fail(SystemErrorText(errno)));
  }
  int error = WriteAll(fd.get(), bytes);
  if (error == 0 && (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0)) error = errno;
  if (error == 0) error = fd.Close();
  if (error == 0) return Status::Ok();
  fd.Reset();
  ::unlink(backup.c_str());
  return NotWritten(backup, Status::Fail(SystemErrorText(error)));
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
  const CatalogueLock lock(out);
  std::string bytes;
  if (Status s = ReadFileBytes(in, bytes); !s) return {ConvertOutcome::InUnreadable, s};
  std::string converted;
  if (Status s = ConvertCatalogueText(bytes, converted); !s)
    return {ConvertOutcome::Refused, Status::Refused(in.string() + " は変換できません。" + s.message())};
  if (Status s = WriteWholeFile(out, converted); !s) return {ConvertOutcome::OutNotWritten, NotWritten(out, s)};
  return {ConvertOutcome::Written, Status::Ok()};
}

std::filesystem::path FreeBackupName(const std::filesystem::path& file) {
  std::error_code ec;
  for (int number = 1;; ++number) {
    std::filesystem::path candidate = BackupName(file, number);
    // A folder that cannot be looked into gives its error at the write instead.
    const std::filesystem::file_type type = std::filesystem::symlink_status(candidate, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) return candidate;
  }
}

KeptConversion ConvertKeepingOriginal(const std::filesystem::path& file, std::string_view original) {
  const CatalogueLock lock(file);
  std::string now;
  if (Status s = ReadFileBytes(file, now); !s) return {s};
  if (now != original) return {Status::Ok(), {}, std::move(now)};
  std::string converted;
  if (Status s = ConvertCatalogueText(original, converted); !s)
    return {Status::Refused(file.string() + " は変換できません。" + s.message())};
  struct stat st {};
  const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
  KeptConversion kept{Status::Ok()};
  if (Status s = CreateBackup(file, original, mode, kept.backup); !s) return {s};
  if (Status s = WriteWholeFile(file, converted); !s) kept.status = NotWritten(file, s);
  return kept;
}

}  // namespace vintrel
