#pragma once
// Finding a second statement in an SQL text without running it, for the client libraries
// that would run every statement of a text one after another.
#include <initializer_list>
#include <string>
#include <string_view>

namespace vintrel {

struct SqlDialect {
  bool postgres = false;  // $tag$…$tag$ and E'…' literals, nested /* */ comments
  bool brackets = false;  // [identifiers] as SQL Server writes them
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

// A read-only transaction still lets COPY write server files or run server programs, and a DO
// block run COPY: neither has a place in a read-only query on PostgreSQL.
bool IsPostgresCopyOrDo(std::string_view sql);
inline constexpr const char* kCopyAndDoRefused = "COPY と DO はここでは実行できません。SELECT を使ってください。";

}  // namespace vintrel
