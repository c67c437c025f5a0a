#pragma once
// Finding a second statement in an SQL text without running it, for the client libraries
// that would run every statement of a text one after another.
#include <string>
#include <string_view>

namespace vintrel {

struct SqlDialect {
  bool postgres = false;  // $tag$…$tag$ and E'…' literals, nested /* */ comments
  bool brackets = false;  // [identifiers] as SQL Server writes them
};

// Whether a ';' outside literals, quoted names and comments is followed by anything but
// blanks, comments and further ';'.
bool HasSecondStatement(std::string_view sql, SqlDialect dialect);

// The first word of the statement, in lower case, after blanks, comments and '('.
std::string FirstKeyword(std::string_view sql, SqlDialect dialect);

}  // namespace vintrel
