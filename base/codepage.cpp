// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace vintrel {
namespace {

// Converts text between CP932 and UTF-8 through iconv. Pure ASCII input is returned or appended as
// it stands; other input goes through one shared loop, Convert, and the callers differ in the
// onBad they pass: the strict functions give up, the lossy one marks the spot and goes on. The
// free functions open a descriptor per call, while Cp932Encoder keeps one open across calls
// together with its running count.
constexpr const char* kCp932 = "CP932";
constexpr const char* kUtf8 = "UTF-8";
const std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Owns one iconv descriptor.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // Throwing here means the destructor does not run, so iconv_close is not handed the -1 value.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts `in` and appends to `out`. On a sequence that cannot be converted calls
// onBad(in, left, out), which returns how many input bytes to skip, or 0 to give up.
// Returns false when onBad gave up.
template <typename OnBad>
bool Convert(iconv_t cd, std::string_view in, std::string& out, OnBad onBad) {
  // Puts the descriptor back in its initial state, since Cp932Encoder reuses one that an earlier
  // text may have left midway.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buf[4096];
  while (left > 0) {
    char* dst = buf;
    std::size_t room = sizeof buf;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    // Done before looking at the result: iconv may have written good output ahead of the point
    // where it stopped.
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r != static_cast<std::size_t>(-1)) continue;
    // The output buffer was full; src and left already point past what was converted, so the next
    // round goes on with an emptied buffer.
    if (errno == E2BIG) continue;
    std::size_t skip = onBad(std::string_view(src, left), out);
    if (skip == 0) return false;
    src += skip;
    left -= skip;
  }
  return true;
}

// Length of the UTF-8 sequence that `s` starts with, at least 1.
std::size_t Utf8SequenceLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (n > s.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  Iconv cd(kUtf8, kCp932);
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  if (!Convert(cd.get(), cp932, out, [](std::string_view, std::string&) { return std::size_t{0}; }))
    return std::nullopt;
  return out;
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  Iconv cd(kUtf8, kCp932);
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  Convert(cd.get(), cp932, out, [](std::string_view, std::string& o) {
    o.append(kReplacement);
    // Skips one byte, so the byte after a bad one gets its own chance to decode.
    return std::size_t{1};
  });
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  Iconv cd(kCp932, kUtf8);
  std::string out;
  out.reserve(utf8.size());
  if (!Convert(cd.get(), utf8, out, [](std::string_view, std::string&) { return std::size_t{0}; })) return std::nullopt;
  return out;
}

Cp932Encoder::Cp932Encoder() : cd_(iconv_open(kCp932, kUtf8)) {
  if (cd_ == reinterpret_cast<void*>(-1)) throw std::runtime_error("iconv cannot convert UTF-8 to CP932");
}

Cp932Encoder::~Cp932Encoder() { iconv_close(static_cast<iconv_t>(cd_)); }

void Cp932Encoder::Append(std::string_view utf8, std::string& out) {
  if (IsAscii(utf8)) {
    out.append(utf8);
    return;
  }
  Convert(static_cast<iconv_t>(cd_), utf8, out, [this](std::string_view rest, std::string& o) {
    o.push_back('?');
    ++replaced_;
    // Skips the whole character: stepping one byte into a three-byte one would leave two
    // continuation bytes, giving three '?' and a count of 3 instead of 1.
    return Utf8SequenceLength(rest);
  });
}

}  // namespace vintrel
