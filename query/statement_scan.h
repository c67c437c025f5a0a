#pragma once
// Finding a second statement in an SQL text without running it, for the client libraries
// that would run every statement of a text one after another.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

struct SqlDialect {
  bool postgres = false;  // $tag$…$tag$ and E'…' literals, nested /* */ comments
  bool brackets = false;  // [identifiers] as SQL Server writes them
  // MariaDB and MySQL: '#' comments, '--' a comment only before a blank or control character,
  // /*! … */ and /*M! … */ comments whose text the server runs, a backslash that escapes the
  // next character inside literals unless the server's sql_mode says otherwise. Not knowing
  // that mode, every check reads the text both ways and reports what either reading finds.
  bool mysql = false;
};

// Whether a ';' outside literals, quoted names and comments is followed by anything but
// blanks, comments and further ';'; also true for a text that databases read differently
// (a '--' comment holding a lone CR, outside PostgreSQL).
bool HasSecondStatement(std::string_view sql, SqlDialect dialect);

// The first word of the statement, in lower case, after blanks, comments and '('.
std::string FirstKeyword(std::string_view sql, SqlDialect dialect);

// Whether one of `words` (any letter case) stands as a word outside literals, quoted names
// and comments.
bool HasWord(std::string_view sql, SqlDialect dialect, std::initializer_list<std::string_view> words);

// The words outside literals and comments, in lower case, with the text of `…` and "…" names
// among them (a quoted name may still call a function). `backslashEscapes`: how MariaDB
// literals are read (see SqlDialect::mysql).
std::vector<std::string> CodeWords(std::string_view sql, SqlDialect dialect, bool backslashEscapes = false);

// A read-only transaction still lets MariaDB and MySQL write server files (INTO OUTFILE,
// INTO DUMPFILE) and read them (LOAD DATA and LOAD XML … INFILE, LOAD_FILE()), load code
// (… SONAME) or run a text made at run time that no check here sees (EXECUTE IMMEDIATE).
bool IsMysqlFileAccess(std::string_view sql);
inline constexpr const char* kMysqlFileAccessRefused =
    "サーバーのファイルを読み書きする文（INTO OUTFILE・INTO DUMPFILE・LOAD DATA・LOAD_FILE() など）と "
    "EXECUTE IMMEDIATE はここでは実行できません。SELECT で結果を受け取ってください。";

// A read-only transaction still lets COPY write server files or run server programs, and a DO
// block run COPY: neither has a place in a read-only query on PostgreSQL.
bool IsPostgresCopyOrDo(std::string_view sql);
inline constexpr const char* kCopyAndDoRefused = "COPY と DO はここでは実行できません。SELECT を使ってください。";

}  // namespace vintrel
