// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/statement_scan.h"

#include "base/ascii_case.h"
#include "query/connection_string.h"
#include "query/run_errors.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace vintrel {
namespace {

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The digits of a version comment's version at `at`: five or six, or none when fewer (then the
// comment has no version and what follows its opening is SQL).
std::size_t VersionDigits(std::string_view sql, std::size_t at) {
  std::size_t n = 0;
  while (n < 6 && at + n < sql.size() && sql[at + n] >= '0' && sql[at + n] <= '9') ++n;
  return n >= 5 ? n : 0;
}

// A kind of version comment: /*!NNNNN … */ or /*M!NNNNNN … */ with one version, or /*M! … */
// with none.
// Every server treats the comments of one kind alike, but which kinds it runs is not a simple
// threshold (MariaDB skips MySQL's /*!50700 … */ to /*!99999 … */ whatever its version, and
// MySQL skips every /*M! … */), so a text is read with every combination of its kinds.
struct VersionKind {
  bool maria = false;
  unsigned long version = 0;  // 0: none given
  bool operator==(const VersionKind&) const = default;
};

// One way a server may read a text: a MariaDB or MySQL server by its sql_mode and its version,
// a PostgreSQL server by its standard_conforming_strings.
struct Reading {
  // A backslash escapes inside '…' (not NO_BACKSLASH_ESCAPES; standard_conforming_strings off).
  bool quoteBackslash = false;
  bool doubleBackslash = false;                     // and inside "…" (a literal, not ANSI_QUOTES' name)
  const std::vector<VersionKind>* kinds = nullptr;  // the text's kinds of version comments
  unsigned long runs = ~0ul;                        // bit k: comments of kinds[k] run; the others are skipped
  const std::vector<bool>* runList = nullptr;       // instead of `runs`, for any number of kinds
};

class Scanner {
 public:
  Scanner(std::string_view sql, SqlDialect dialect, Reading reading = {})
      : s_(sql), x_(RulesOf(dialect).lex), r_(reading) {}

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

  template <class Words>
  bool HasWord(const Words& words) {
    return EachWord(false, [&](std::string_view word) {
      return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return SameName(word, w); });
    });
  }

  std::vector<std::string> CodeWords() {
    std::vector<std::string> words;
    EachWord(true, [&](std::string_view word) {
      words.push_back(Lowered(word));
      return false;
    });
    return words;
  }

  // Gives `visit` every word outside strings and comments and, with `quotedNames`, every name
  // in backticks or double quotes (a doubled quote read as one), until it returns true.
  template <class Visit>
  bool EachWord(bool quotedNames, Visit visit) {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (SkipComment()) {
      } else if (IsIdentChar(c) && c != '$') {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
        if (visit(s_.substr(start, i_ - start))) return true;
      } else if (quotedNames && (c == '`' || c == '"')) {
        const std::size_t start = i_;
        SkipToken();
        const bool closed = i_ - start >= 2 && s_[i_ - 1] == c;
        const std::string_view inner = s_.substr(start + 1, i_ - start - (closed ? 2 : 1));
        std::string name;
        for (std::size_t k = 0; k < inner.size(); ++k) {
          name += inner[k];
          if (inner[k] == c && k + 1 < inner.size() && inner[k + 1] == c) ++k;
        }
        if (visit(name)) return true;
      } else {
        SkipToken();
      }
    }
    return false;
  }

  std::string FirstKeyword() { return FirstKeywords(1)[0]; }

  // Whether what was scanned can be read in more than one way that no reading here follows.
  bool unclear() const { return unclear_; }
  bool nestedVersion() const { return nestedVersion_; }
  // Whether the statement begins with an ODBC escape other than {oj …} and {call …}.
  bool leadingEscape() const { return leadingEscape_; }

  // The first `count` words, in lower case, each after blanks, comments and '('; empty texts
  // where there are fewer.
  std::vector<std::string> FirstKeywords(std::size_t count) {
    std::vector<std::string> words;
    bool afterBrace = false;
    while (words.size() < count) {
      while (i_ < s_.size()) {
        if (s_[i_] == '{') afterBrace = true;
        if (IsBlank(s_[i_]) || s_[i_] == '(' || s_[i_] == '{')
          ++i_;
        else if (!SkipComment())
          break;
      }
      std::string word;
      for (; i_ < s_.size() && IsIdentChar(s_[i_]) && static_cast<unsigned char>(s_[i_]) < 0x80; ++i_)
        word.push_back(AsciiLower(s_[i_]));
      // ODBC drivers run what an escape such as {oj …} holds as the statement itself; {call …}
      // becomes a call. Any other escape in front ({fn COPY …}) becomes whatever it holds too,
      // in forms no reading here follows.
      if (afterBrace && words.empty()) {
        if (word == "oj") {
          afterBrace = false;
          continue;
        }
        if (word != "call") leadingEscape_ = true;
      }
      afterBrace = false;
      words.push_back(std::move(word));
    }
    return words;
  }

 private:
  bool At(std::string_view what) const { return s_.substr(i_, what.size()) == what; }

  // A blank or control character, DEL included, (or the end) after "--" makes a comment of
  // it on MariaDB.
  bool DashComment() const {
    if (!At("--")) return false;
    if (!x_.dashNeedsBlank || i_ + 2 >= s_.size()) return true;
    const auto next = static_cast<unsigned char>(s_[i_ + 2]);
    return next <= ' ' || next == 0x7F;
  }

  // Past the "*/" that ends a comment, where the server allows `nesting` levels of /* */ inside.
  void SkipCommentBody(int nesting) {
    while (i_ < s_.size()) {
      if (nesting > 0 && At("/*")) {
        i_ += 2;
        SkipCommentBody(nesting - 1);
      } else if (At("*/")) {
        i_ += 2;
        return;
      } else {
        ++i_;
      }
    }
  }

  // A /*! … */ or /*M! … */ comment: when the reading runs its kind, its text is read as SQL up
  // to its "*/"; otherwise it is skipped whole.
  void SkipVersionComment() {
    const bool maria = At("/*M!");
    i_ += maria ? 4 : 3;
    const std::size_t digits = VersionDigits(s_, i_);
    const VersionKind kind{maria, digits > 0 ? std::stoul(std::string(s_.substr(i_, digits))) : 0};
    i_ += digits;
    if (!Runs(kind)) {
      SkipCommentBody(1);
      return;
    }
    inVersionComment_ = true;
  }

  bool Runs(const VersionKind& kind) const {
    if (!r_.kinds) return true;
    const auto found = std::find(r_.kinds->begin(), r_.kinds->end(), kind);
    if (found == r_.kinds->end()) return true;
    const auto index = static_cast<std::size_t>(found - r_.kinds->begin());
    return r_.runList ? (*r_.runList)[index] : (r_.runs >> index & 1) != 0;
  }

  bool SkipComment() {
    if (x_.hashComments && At("#")) {
      while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      return true;
    }
    if (x_.serverReadings && inVersionComment_ && At("*/")) {
      i_ += 2;
      inVersionComment_ = false;
      return true;
    }
    // A version comment inside one that runs is read as a version comment again by MariaDB,
    // and its "*/" ends both: no reading here follows that, so the text is unclear.
    if (x_.serverReadings && inVersionComment_ && (At("/*!") || At("/*M!"))) unclear_ = nestedVersion_ = true;
    if (x_.serverReadings && !inVersionComment_ && (At("/*!") || At("/*M!"))) {
      SkipVersionComment();
      return true;
    }
    if (DashComment()) {
      // PostgreSQL ends such a comment at a CR as well as at an LF, other databases at the LF
      // alone: a lone CR inside one would hide from one reading what the other runs, so such
      // a text counts as unclear, and unclear texts count as holding a second statement.
      while (i_ < s_.size() && s_[i_] != '\n') {
        if (s_[i_] == '\r' && (i_ + 1 >= s_.size() || s_[i_ + 1] != '\n')) {
          if (x_.crEndsDashComment) break;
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
      } else if (x_.nestedComments && At("/*")) {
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
        // A backslash at the very end escapes nothing.
        if (i_ < s_.size()) ++i_;
      } else if (c == close) {
        if (i_ < s_.size() && s_[i_] == close)
          ++i_;
        else
          return;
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
      const bool escapes =
          r_.quoteBackslash || (x_.escapeStrings && i_ > 0 && (s_[i_ - 1] == 'E' || s_[i_ - 1] == 'e') &&
                                !(i_ > 1 && IsIdentChar(s_[i_ - 2])));
      SkipQuoted('\'', escapes);
    } else if (c == '"') {
      SkipQuoted(c, r_.doubleBackslash);
    } else if (c == '`') {
      SkipQuoted(c, false);
    } else if (c == '[' && x_.brackets) {
      SkipQuoted(']', false);
    } else if (c == '$' && x_.dollarQuotes && !wordBefore && SkipDollarQuoted()) {
    } else {
      ++i_;
    }
  }

  static std::string Lowered(std::string_view word) {
    std::string out(word);
    LowerAscii(out);
    return out;
  }

  std::string_view s_;
  const SqlLexRules& x_;
  Reading r_;
  std::size_t i_ = 0;
  bool unclear_ = false;
  bool inVersionComment_ = false;
  bool nestedVersion_ = false;
  bool leadingEscape_ = false;
};

// More kinds of version comment than this make a text unclear rather than read in as many ways.
constexpr std::size_t kMaxVersionKinds = 10;

// The kinds of version comment in `sql`, wherever they stand (a "/*!" inside a literal only adds
// readings).
std::vector<VersionKind> VersionKinds(std::string_view sql) {
  std::vector<VersionKind> kinds;
  for (std::size_t at = sql.find("/*"); at != std::string_view::npos; at = sql.find("/*", at + 2)) {
    std::size_t from = at + 2;
    VersionKind kind;
    if (sql.substr(from, 2) == "M!") {
      kind.maria = true;
      from += 2;
    } else if (sql.substr(from, 1) == "!") {
      from += 1;
    } else {
      continue;
    }
    if (const std::size_t digits = VersionDigits(sql, from); digits > 0)
      kind.version = std::stoul(std::string(sql.substr(from, digits)));
    else if (!kind.maria)
      continue;  // every server runs /*! … */ without a version
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  }
  return kinds;
}

// The ways a MariaDB or MySQL server may read `sql`: with or without backslash escapes, with
// "…" as a name (ANSI_QUOTES), and with every combination of its kinds of version comment run
// or skipped. `kinds` must outlive the readings. Empty when the text has too many kinds to read
// it every way.
std::vector<Reading> MysqlReadings(std::string_view sql, std::vector<VersionKind>& kinds) {
  kinds = VersionKinds(sql);
  std::vector<Reading> readings;
  if (kinds.size() > kMaxVersionKinds) return readings;
  constexpr std::pair<bool, bool> kQuotes[] = {{true, true}, {false, false}, {true, false}};
  for (const auto& [quoteBackslash, doubleBackslash] : kQuotes)
    for (unsigned long runs = 0; runs < (1ul << kinds.size()); ++runs)
      readings.push_back({quoteBackslash, doubleBackslash, &kinds, runs});
  return readings;
}

// The readings a check goes through: every way a server of the dialect may read the text, or
// the one way a given server does.
class Readings {
 public:
  Readings(std::string_view sql, SqlDialect dialect) {
    const SqlLexRules& lex = RulesOf(dialect).lex;
    if (lex.serverReadings) {
      list_ = MysqlReadings(sql, kinds_);
    } else if (lex.backslashReadings) {
      list_.push_back({});
      list_.push_back({.quoteBackslash = true});
    } else {
      list_.push_back({});
    }
  }

  // A PostgreSQL server's one reading.
  explicit Readings(bool standardStrings) { list_.push_back({.quoteBackslash = !standardStrings}); }

  Readings(std::string_view sql, const ServerReading& server) : kinds_(VersionKinds(sql)) {
    for (const VersionKind& kind : kinds_) runList_.push_back(server.runs(kind.maria, kind.version));
    list_.push_back({server.backslashEscapes, server.backslashEscapes && !server.ansiQuotes, &kinds_, 0, &runList_});
  }

  Readings(const Readings&) = delete;
  Readings& operator=(const Readings&) = delete;

  // Whether `test` holds for every reading; false when the text cannot be read every way.
  template <class Test>
  bool All(Test test) const {
    return !list_.empty() && std::all_of(list_.begin(), list_.end(), test);
  }

  // Whether the text names too many kinds of version comment to be read every way.
  bool unreadable() const { return list_.empty(); }

  // Whether every reading finds the same: one statement or more, and the same first words.
  bool Agree(std::string_view sql, SqlDialect dialect) const {
    const auto seen = [&](const Reading& r) {
      Scanner scanner(sql, dialect, r);
      std::vector<std::string> words = scanner.FirstKeywords(2);
      Scanner rest(sql, dialect, r);
      return std::make_pair(rest.HasSecondStatement(), std::move(words));
    };
    if (list_.empty()) return false;
    const auto first = seen(list_.front());
    return std::all_of(list_.begin() + 1, list_.end(), [&](const Reading& r) { return seen(r) == first; });
  }

 private:
  std::vector<VersionKind> kinds_;
  std::vector<bool> runList_;
  std::vector<Reading> list_;
};

// Whether every reading of the text starts with one of the dialect's reading first words.
bool IsReadingStatement(std::string_view sql, SqlDialect dialect, const Readings& readings) {
  const std::vector<std::string_view>& allowed = RulesOf(dialect).readingFirstWords;
  return readings.All([&](const Reading& r) {
    Scanner scanner(sql, dialect, r);
    const std::string first = scanner.FirstKeyword();
    return !scanner.unclear() && std::find(allowed.begin(), allowed.end(), first) != allowed.end();
  });
}

bool HasSecondStatement(std::string_view sql, SqlDialect dialect, const Readings& readings) {
  return !readings.All([&](const Reading& r) { return !Scanner(sql, dialect, r).HasSecondStatement(); });
}

template <class Words>
bool HasWord(std::string_view sql, SqlDialect dialect, const Words& words, const Readings& readings) {
  return !readings.All([&](const Reading& r) { return !Scanner(sql, dialect, r).HasWord(words); });
}

bool IsFileAccess(std::string_view sql, const Readings& readings) {
  const auto any = [](const std::string& word, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), word) != list.end();
  };
  return !readings.All([&](const Reading& reading) {
    Scanner scanner(sql, SqlDialect::MySql, reading);
    const std::vector<std::string> words = scanner.CodeWords();
    if (scanner.unclear()) return false;
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (any(words[k], {"outfile", "dumpfile", "infile", "load_file", "soname"})) return false;
      if (k + 1 == words.size()) continue;
      if (words[k] == "load" && any(words[k + 1], {"data", "xml"})) return false;
      if (words[k] == "execute" && words[k + 1] == "immediate") return false;
    }
    return true;
  });
}

bool HasNestedVersionComment(std::string_view sql, const Readings& readings) {
  return !readings.All([&](const Reading& reading) {
    Scanner scanner(sql, SqlDialect::MySql, reading);
    scanner.CodeWords();
    return !scanner.nestedVersion();
  });
}

std::string_view RefusedStatementKind(std::string_view sql, SqlDialect dialect, const Readings& readings) {
  const SqlDialectRules& rules = RulesOf(dialect);
  std::string_view refusal;
  readings.All([&](const Reading& r) {
    Scanner scanner(sql, dialect, r);
    const std::vector<std::string> words = scanner.FirstKeywords(2);
    const std::string& first = words[0];
    const std::string& second = words[1];
    if (scanner.leadingEscape()) {
      refusal = kLeadingEscapeRefused;
    } else if ((first == "prepare" && second == "transaction") ||
               ((first == "commit" || first == "rollback") && second == "prepared")) {
      refusal = rules.refusedText ? rules.refusedText : kPreparedTransactionRefused;
    } else if (std::find(rules.refusedFirstWords.begin(), rules.refusedFirstWords.end(), first) !=
               rules.refusedFirstWords.end()) {
      refusal = rules.refusedText;
    }
    return refusal.empty();
  });
  return refusal;
}

std::string_view ReadOnlyRefusal(std::string_view sql, SqlDialect dialect, const Readings& readings) {
  const SqlDialectRules& rules = RulesOf(dialect);
  if (readings.unreadable()) return kTooManyVersionKindsRefused;
  if (rules.serverFiles && HasNestedVersionComment(sql, readings)) return kNestedVersionCommentRefused;
  if (rules.lex.backslashReadings && !readings.Agree(sql, dialect)) return kBackslashReadingsRefused;
  if (HasSecondStatement(sql, dialect, readings)) return kSeveralStatementsText;
  if (const std::string_view refused = RefusedStatementKind(sql, dialect, readings); !refused.empty()) return refused;
  if (rules.serverFiles && IsFileAccess(sql, readings)) return kMysqlFileAccessRefused;
  if (!rules.readingFirstWords.empty() && !IsReadingStatement(sql, dialect, readings)) return rules.readingOnlyText;
  if (!rules.transactionWords.empty() && HasWord(sql, dialect, rules.transactionWords, readings))
    return kTransactionWordsRefused;
  return {};
}

}  // namespace

bool HasSecondStatement(std::string_view sql, SqlDialect dialect) {
  return HasSecondStatement(sql, dialect, Readings(sql, dialect));
}

std::string FirstKeyword(std::string_view sql, SqlDialect dialect) { return Scanner(sql, dialect).FirstKeyword(); }

bool HasWord(std::string_view sql, SqlDialect dialect, std::initializer_list<std::string_view> words) {
  return HasWord(sql, dialect, words, Readings(sql, dialect));
}

bool IsMysqlFileAccess(std::string_view sql) { return IsFileAccess(sql, Readings(sql, SqlDialect::MySql)); }

bool HasNestedVersionComment(std::string_view sql) {
  return HasNestedVersionComment(sql, Readings(sql, SqlDialect::MySql));
}

bool HasTooManyVersionKinds(std::string_view sql) { return VersionKinds(sql).size() > kMaxVersionKinds; }

bool IsMysqlReadingStatement(std::string_view sql) {
  return IsReadingStatement(sql, SqlDialect::MySql, Readings(sql, SqlDialect::MySql));
}

std::string_view RefusedStatementKind(std::string_view sql, SqlDialect dialect) {
  return RefusedStatementKind(sql, dialect, Readings(sql, dialect));
}

const SqlDialectRules& RulesOf(SqlDialect dialect) {
  static const SqlDialectRules kPlain{};
  static const SqlDialectRules kPostgreSql{
      .lex = {.dollarQuotes = true,
              .escapeStrings = true,
              .nestedComments = true,
              .crEndsDashComment = true,
              .backslashReadings = true},
      .refusedFirstWords = {"copy", "do", "analyze", "analyse", "vacuum", "checkpoint", "reindex", "load"},
      .refusedText = kPostgresStatementRefused,
  };
  static const SqlDialectRules kMySql{
      .lex = {.hashComments = true, .dashNeedsBlank = true, .serverReadings = true},
      .readingFirstWords = {"select", "with", "values", "table", "show", "describe", "desc", "explain"},
      .readingOnlyText = kMysqlNotReadingRefused,
      .serverFiles = true,
  };
  // SQL Server needs no ';' between statements: a COMMIT inside the text would keep what the
  // statements before it wrote, whatever the rollback afterwards.
  static const SqlDialectRules kTSql{
      .lex = {.brackets = true},
      .transactionWords = {"commit", "rollback", "save", "begin"},
  };
  switch (dialect) {
    case SqlDialect::PostgreSql:
      return kPostgreSql;
    case SqlDialect::MySql:
      return kMySql;
    case SqlDialect::TSql:
      return kTSql;
    case SqlDialect::Plain:
      break;
  }
  return kPlain;
}

std::string_view ReadOnlyRefusal(std::string_view sql, SqlDialect dialect) {
  return ReadOnlyRefusal(sql, dialect, Readings(sql, dialect));
}

std::string_view ReadOnlyRefusal(std::string_view sql, const ServerReading& server) {
  return ReadOnlyRefusal(sql, SqlDialect::MySql, Readings(sql, server));
}

std::string_view PostgresReadOnlyRefusal(std::string_view sql, bool standardStrings) {
  return ReadOnlyRefusal(sql, SqlDialect::PostgreSql, Readings(standardStrings));
}

}  // namespace vintrel
