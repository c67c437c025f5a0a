#include "query/statement_scan.h"

#include "query/connection_string.h"

#include <cctype>
#include <string>
#include <vector>

namespace vintrel {
namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

class Scanner {
 public:
  Scanner(std::string_view sql, SqlDialect dialect, bool backslashEscapes = false)
      : s_(sql), d_(dialect), backslash_(backslashEscapes) {}

  bool HasSecondStatement() {
    bool afterSemicolon = false;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (SkipComment()) {
      } else if (c == ';') {
        afterSemicolon = true;
        ++i_;
      } else if (afterSemicolon) {
        return true;
      } else {
        SkipToken();
      }
    }
    return unclear_;
  }

  bool HasWord(std::initializer_list<std::string_view> words) {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (SkipComment()) {
      } else if (IsIdentChar(c) && c != '$') {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
        const std::string_view word = s_.substr(start, i_ - start);
        for (std::string_view w : words)
          if (SameName(word, w)) return true;
      } else {
        SkipToken();
      }
    }
    return false;
  }

  std::vector<std::string> CodeWords() {
    std::vector<std::string> words;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (SkipComment()) {
      } else if (IsIdentChar(c) && c != '$') {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
        words.push_back(Lowered(s_.substr(start, i_ - start)));
      } else if (c == '`' || c == '"') {
        const std::size_t start = i_;
        SkipToken();
        const bool closed = i_ - start >= 2 && s_[i_ - 1] == c;
        const std::string_view inner = s_.substr(start + 1, i_ - start - (closed ? 2 : 1));
        std::string name;
        for (std::size_t k = 0; k < inner.size(); ++k) {
          name += inner[k];
          if (inner[k] == c && k + 1 < inner.size() && inner[k + 1] == c) ++k;  // a doubled quote stands for one
        }
        words.push_back(Lowered(name));
      } else {
        SkipToken();
      }
    }
    return words;
  }

  std::string FirstKeyword() {
    while (i_ < s_.size()) {
      if (IsBlank(s_[i_]) || s_[i_] == '(') ++i_;
      else if (!SkipComment()) break;
    }
    std::string word;
    for (; i_ < s_.size() && IsIdentChar(s_[i_]) && static_cast<unsigned char>(s_[i_]) < 0x80; ++i_)
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_]))));
    return word;
  }

 private:
  bool At(std::string_view what) const { return s_.substr(i_, what.size()) == what; }

  // A blank or control character (or the end) after "--" makes a comment of it on MariaDB.
  bool DashComment() const {
    if (!At("--")) return false;
    return !d_.mysql || i_ + 2 >= s_.size() || static_cast<unsigned char>(s_[i_ + 2]) <= ' ';
  }

  bool SkipComment() {
    if (d_.mysql && At("#")) {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      return true;
    }
    if (d_.mysql && (At("/*!") || At("/*M!"))) {
      // The server runs what such a comment holds: only its opening and version are skipped,
      // its text is read as SQL (its closing "*/" as two harmless tokens).
      i_ += At("/*!") ? 3 : 4;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      return true;
    }
    if (DashComment()) {
      // PostgreSQL ends such a comment at a CR as well as at an LF, other databases at the LF
      // alone: a lone CR inside one would hide from one reading what the other runs, so such
      // a text counts as unclear, and unclear texts count as holding a second statement.
      while (i_ < s_.size() && s_[i_] != '\n') {
        if (s_[i_] == '\r' && (i_ + 1 >= s_.size() || s_[i_ + 1] != '\n')) {
          if (d_.postgres) break;
          unclear_ = true;
        }
        ++i_;
      }
      return true;
    }
    if (!At("/*")) return false;
    i_ += 2;
    int depth = 1;
    while (i_ < s_.size() && depth > 0) {
      if (At("*/")) {
        --depth;
        i_ += 2;
      } else if (d_.postgres && At("/*")) {
        ++depth;
        i_ += 2;
      } else {
        ++i_;
      }
    }
    return true;
  }

  // Skips past `close`, where a doubled `close` stands for one (and a backslash escapes
  // the next character when `backslash`).
  void SkipQuoted(char close, bool backslash) {
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (backslash && c == '\\') {
        ++i_;
      } else if (c == close) {
        if (i_ < s_.size() && s_[i_] == close) ++i_;
        else return;
      }
    }
  }

  // A dollar-quoted literal starting at i_, when there is one.
  bool SkipDollarQuoted() {
    std::size_t j = i_ + 1;
    while (j < s_.size() && s_[j] != '$' && IsIdentChar(s_[j])) ++j;
    if (j >= s_.size() || s_[j] != '$' || (j > i_ + 1 && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) return false;
    const std::string_view tag = s_.substr(i_, j - i_ + 1);
    const std::size_t end = s_.find(tag, j + 1);
    i_ = end == std::string_view::npos ? s_.size() : end + tag.size();
    return true;
  }

  void SkipToken() {
    const char c = s_[i_];
    const bool wordBefore = i_ > 0 && IsIdentChar(s_[i_ - 1]);
    if (c == '\'') {
      const bool escapes = backslash_ || (d_.postgres && i_ > 0 && (s_[i_ - 1] == 'E' || s_[i_ - 1] == 'e') &&
                                          !(i_ > 1 && IsIdentChar(s_[i_ - 2])));
      SkipQuoted('\'', escapes);
    } else if (c == '"') {
      SkipQuoted(c, backslash_);
    } else if (c == '`') {
      SkipQuoted(c, false);
    } else if (c == '[' && d_.brackets) {
      SkipQuoted(']', false);
    } else if (c == '$' && d_.postgres && !wordBefore && SkipDollarQuoted()) {
    } else {
      ++i_;
    }
  }

  static std::string Lowered(std::string_view word) {
    std::string out(word);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
  }

  std::string_view s_;
  SqlDialect d_;
  bool backslash_;
  std::size_t i_ = 0;
  bool unclear_ = false;
};

}  // namespace

bool HasSecondStatement(std::string_view sql, SqlDialect dialect) {
  if (dialect.mysql && Scanner(sql, dialect, true).HasSecondStatement()) return true;
  return Scanner(sql, dialect).HasSecondStatement();
}

std::string FirstKeyword(std::string_view sql, SqlDialect dialect) { return Scanner(sql, dialect).FirstKeyword(); }

bool HasWord(std::string_view sql, SqlDialect dialect, std::initializer_list<std::string_view> words) {
  if (dialect.mysql && Scanner(sql, dialect, true).HasWord(words)) return true;
  return Scanner(sql, dialect).HasWord(words);
}

std::vector<std::string> CodeWords(std::string_view sql, SqlDialect dialect, bool backslashEscapes) {
  return Scanner(sql, dialect, backslashEscapes).CodeWords();
}

bool IsMysqlFileAccess(std::string_view sql) {
  const auto any = [](const std::string& word, std::initializer_list<std::string_view> list) {
    for (std::string_view w : list)
      if (word == w) return true;
    return false;
  };
  for (const bool backslashEscapes : {true, false}) {
    const std::vector<std::string> words = CodeWords(sql, SqlDialect{.mysql = true}, backslashEscapes);
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (any(words[k], {"outfile", "dumpfile", "infile", "load_file", "soname"})) return true;
      if (k + 1 == words.size()) continue;
      if (words[k] == "load" && any(words[k + 1], {"data", "xml"})) return true;
      if (words[k] == "execute" && words[k + 1] == "immediate") return true;
    }
  }
  return false;
}

bool IsPostgresCopyOrDo(std::string_view sql) {
  const std::string first = FirstKeyword(sql, SqlDialect{.postgres = true});
  return first == "copy" || first == "do";
}

}  // namespace vintrel
