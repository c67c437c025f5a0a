// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading an SQL text without running it, by the rules of its database's dialect: a second
// statement, and statements that a read-only connection does not stop on its own.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

// How a database reads an SQL text. Plain: SQLite's, and what is assumed of a database this
// program does not know.
enum class SqlDialect { Plain, PostgreSql, MySql, TSql };

// What the scanner follows in a dialect's texts, beside what every dialect shares ('…' literals,
// "…" and `…` names, -- and /* */ comments).
struct SqlLexRules {
  bool dollarQuotes = false;       // $tag$…$tag$ literals
  bool escapeStrings = false;      // E'…', where a backslash escapes
  bool nestedComments = false;     // /* /* */ */
  bool crEndsDashComment = false;  // a lone CR ends a -- comment as an LF does
  bool brackets = false;           // [identifiers]
  bool hashComments = false;       // # to the end of the line
  bool dashNeedsBlank = false;     // -- a comment only before a blank or control character
  // /*! … */ and /*M! … */ comments whose text the server runs or skips by its version, a
  // backslash that escapes the next character inside literals and "…" a literal, unless the
  // server's sql_mode says otherwise. Not knowing the mode or the version, every check reads
  // the text each way a server may and reports what any reading finds.
  bool serverReadings = false;
  // A backslash inside '…' escapes the next character or not, as the server's
  // standard_conforming_strings says (E'…' always escapes): every check reads the text both ways,
  // and a text whose two readings differ in where its statements end or in its first words is
  // refused.
  bool backslashReadings = false;
};

// What a read-only connection of the dialect must still refuse, beside a second statement and
// the statements every dialect refuses (see RefusedStatementKind).
struct SqlDialectRules {
  SqlLexRules lex{};
  std::vector<std::string_view> refusedFirstWords{};  // with refusedText
  const char* refusedText = nullptr;
  // When not empty, the only first words allowed (every reading), with readingOnlyText.
  std::vector<std::string_view> readingFirstWords{};
  const char* readingOnlyText = nullptr;
  bool serverFiles = false;  // refuse IsMysqlFileAccess texts and nested version comments
  // Words that end or begin a transaction anywhere in a text with no ';' between statements.
  std::vector<std::string_view> transactionWords{};
};

const SqlDialectRules& RulesOf(SqlDialect dialect);

// Why `sql` may not run on a read-only connection of `dialect`, empty when it may: more than
// one statement, a statement of RefusedStatementKind, and what the dialect's rules refuse.
// Every backend asks this before it runs a text.
std::string_view ReadOnlyRefusal(std::string_view sql, SqlDialect dialect);

// One MariaDB or MySQL server's way of reading a text: its sql_mode (backslash escapes, "…" a
// name under ANSI_QUOTES) and whether it runs a version comment (`maria`: /*M!…*/; `version`
// 0: none given).
struct ServerReading {
  bool backslashEscapes = true;
  bool ansiQuotes = false;
  std::function<bool(bool maria, unsigned long version)> runs;
};

// ReadOnlyRefusal on MariaDB or MySQL as that one server reads the text: whatever
// ReadOnlyRefusal(sql, SqlDialect::MySql) lets through, every server lets through too.
std::string_view ReadOnlyRefusal(std::string_view sql, const ServerReading& server);

// ReadOnlyRefusal on PostgreSQL as a server with standard_conforming_strings on
// (`standardStrings`) or off reads the text: whatever ReadOnlyRefusal(sql,
// SqlDialect::PostgreSql) lets through, either server lets through too.
std::string_view PostgresReadOnlyRefusal(std::string_view sql, bool standardStrings);
inline constexpr const char* kBackslashReadingsRefused =
    "文字列（'…'）の中のバックスラッシュ（\\）の読み方はサーバーの設定（standard_conforming_strings）で変わり、"
    "このクエリーはその読み方によって文の区切りか最初の語が変わるため、実行できません。"
    "引用符は '' と重ねて書くか、E'…' を使ってください。";

// Whether a ';' outside literals, quoted names and comments is followed by anything but
// blanks, comments and further ';'; also true for a text that databases read differently
// (a '--' comment holding a lone CR, outside PostgreSQL, or a MariaDB text whose comments name
// too many versions to read it every way).
bool HasSecondStatement(std::string_view sql, SqlDialect dialect);

// The first word of the statement, in lower case, after blanks, comments and '('.
std::string FirstKeyword(std::string_view sql, SqlDialect dialect);

// Whether one of `words` (any letter case) stands as a word outside literals, quoted names
// and comments.
bool HasWord(std::string_view sql, SqlDialect dialect, std::initializer_list<std::string_view> words);

// A read-only transaction still lets MariaDB and MySQL write server files (INTO OUTFILE,
// INTO DUMPFILE) and read them (LOAD DATA and LOAD XML … INFILE, LOAD_FILE()), load code
// (… SONAME) or run a text made at run time that no check here sees (EXECUTE IMMEDIATE).
bool IsMysqlFileAccess(std::string_view sql);
inline constexpr const char* kMysqlFileAccessRefused =
    "サーバーのファイルを読み書きする文（INTO OUTFILE・INTO DUMPFILE・LOAD DATA・LOAD_FILE() など）と "
    "EXECUTE IMMEDIATE はここでは実行できません。SELECT で結果を受け取ってください。";

// Whether some reading of the text finds a version comment inside one that runs: MariaDB reads
// the inner one as a version comment again, and its "*/" ends both, which no reading here
// follows. (Also true for a text that names too many kinds of version comment.)
bool HasNestedVersionComment(std::string_view sql);
inline constexpr const char* kNestedVersionCommentRefused =
    "バージョン付きのコメント（/*! … */）の中に別のバージョン付きのコメントがあるクエリーは実行できません。";

// Whether the text names more kinds of version comment (/*!NNNNN … */, /*M!NNNNNN … */, each
// version a kind) than the checks read in every combination.
bool HasTooManyVersionKinds(std::string_view sql);
inline constexpr const char* kTooManyVersionKindsRefused =
    "バージョン付きのコメント（/*!NNNNN … */・/*M!NNNNNN … */）の版の種類が多すぎるため（10 種類まで）、"
    "このクエリーは実行できません。";

// Whether every reading of the text starts with a statement that only reads (and none finds a
// version comment inside another, which MariaDB reads as no reading here does): SELECT, WITH,
// VALUES, TABLE, SHOW, DESCRIBE, DESC or EXPLAIN, also within '('. A read-only transaction
// lets through much else that changes the server (CALL of a procedure that commits, SET
// GLOBAL, FLUSH, KILL, SHUTDOWN …); an ODBC escape such as {call …} starts with no word.
bool IsMysqlReadingStatement(std::string_view sql);
inline constexpr const char* kMysqlNotReadingRefused =
    "このデータベースで実行できるのは SELECT・WITH・SHOW・DESCRIBE・EXPLAIN などの読み取りの文だけです"
    "（CALL・SET・FLUSH・KILL・{call …} などは実行できません）。";

// The message for a statement that a read-only transaction does not stop, read by its first
// words after blanks, comments and '(' (every reading, on MariaDB and MySQL); empty for any
// other; an ODBC escape's "{" and "{oj" count as blanks, since drivers run what they hold, and a
// text that begins with any other escape but {call …} is refused (a driver turns {fn COPY …}
// into COPY).
// Everywhere: PREPARE TRANSACTION (ends the transaction, and the prepared one outlives the run,
// holding its locks), COMMIT PREPARED and ROLLBACK PREPARED. On PostgreSQL also COPY (writes
// server files, runs server programs), DO (may run COPY), ANALYZE, VACUUM and REINDEX (change
// the table's statistics for good), CHECKPOINT and LOAD (loads a server library).
std::string_view RefusedStatementKind(std::string_view sql, SqlDialect dialect);
inline constexpr const char* kLeadingEscapeRefused =
    "ODBC のエスケープ（{fn …} など）で始まるクエリーは実行できません。SELECT で始めてください。";
inline constexpr const char* kPreparedTransactionRefused =
    "PREPARE TRANSACTION・COMMIT PREPARED・ROLLBACK PREPARED はここでは実行できません。";
inline constexpr const char* kTransactionWordsRefused =
    "トランザクションを操作する語（COMMIT・ROLLBACK・SAVE・BEGIN）を含むクエリーは実行できません。";
inline constexpr const char* kPostgresStatementRefused =
    "COPY・DO・ANALYZE・VACUUM・REINDEX・CHECKPOINT・LOAD・PREPARE TRANSACTION・COMMIT PREPARED・ROLLBACK PREPARED は"
    "ここでは実行できません。SELECT を使ってください。";

}  // namespace vintrel
