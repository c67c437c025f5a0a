// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/sqlite/sqlite_file.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <string_view>

namespace vintrel {
namespace {

constexpr std::string_view kFileScheme = "file:";

// The suffixes are appended to the whole file name, so data.db is looked for as data.db-wal and
// data.db-shm. Either one is enough to rule out immutable.
bool HasWalFiles(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string name = file.string();
  return std::filesystem::exists(name + "-wal", ec) || std::filesystem::exists(name + "-shm", ec);
}

// Percent-encodes bytes other than letters, digits and a few path marks, so that a '?', '#' or '%'
// in a file name cannot be taken for URI syntax: "a b?" becomes "a%20b%3F".
std::string Escaped(const std::string& path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Unsigned, because a byte of 0x80 or more held in a negative char would be invalid for
    // isalnum and would index outside kDigits.
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '/' && i + 1 < path.size() && path[i + 1] == '/') continue;  // "//" would start an authority
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0F];
    }
  }
  return out;
}

// Returns -1 for a character that is no hexadecimal digit, which SqliteUriFile tests before it
// decodes an escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the database's header says it is in WAL mode (its read and write versions are 2).
// Only such a database makes a reader create files; one in rollback mode keeps its locks.
bool IsWalDatabase(const std::filesystem::path& file) {
  char header[20] = {};
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be read or is shorter than 20 bytes, an empty one included, counts as not
  // WAL and gets plain mode=ro.
  if (!in.read(header, sizeof header)) return false;
  return std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16) && header[18] == 2 &&
         header[19] == 2;
}

// With immutable=1 SQLite takes no locks and looks for no changes, so it is asked for only when
// both conditions hold.
std::string ReadOnlyParameters(const std::filesystem::path& file) {
  return IsWalDatabase(file) && !HasWalFiles(file) ? "mode=ro&immutable=1" : "mode=ro";
}

}  // namespace

Status CheckSqliteDatabaseFile(const std::filesystem::path& file, const std::string& shown) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(file, ec);
  // A status that could not be read at all, such as one behind a folder without permission, also
  // ends here, since its type is then none.
  if (status.type() == std::filesystem::file_type::not_found || (ec && !std::filesystem::exists(status)))
    return Status::Fail(StatusKind::CannotOpenDatabase,
                        "SQLite のデータベースファイル " + shown +
                            " が見つかりません（探した場所: " + std::filesystem::absolute(file, ec).string() + "）。");
  if (status.type() != std::filesystem::file_type::regular)
    return Status::Fail(StatusKind::CannotOpenDatabase,
                        "SQLite のデータベース " + shown +
                            " は通常のファイルではありません（フォルダ・FIFO・デバイスなどは開けません）。データベース"
                            "ファイルを指定してください。");
  return Status::Ok();
}

std::string SqliteReadOnlyUri(const std::filesystem::path& file) {
  std::error_code ec;
  return std::string(kFileScheme) + Escaped(std::filesystem::absolute(file, ec).string()) + "?" +
         ReadOnlyParameters(file);
}

std::string SqliteReadOnlyUri(const std::string& database) {
  // The explicit path selects the other overload; passing the string itself would call this
  // function again without end.
  if (database.rfind(kFileScheme, 0) != 0) return SqliteReadOnlyUri(std::filesystem::path(database));
  // SQLite reads nothing after a '#', so a parameter put after one would go unread.
  const std::string_view whole = std::string_view(database).substr(0, database.find('#'));
  const std::size_t q = whole.find('?');
  std::string uri(whole.substr(0, q));
  // Stays '?' until a parameter is kept: "file:a.db?vfs=x&cache=shared" becomes
  // "file:a.db?cache=shared" and then gets "&mode=ro", while "file:a.db" gets "?mode=ro".
  char separator = '?';
  if (q != std::string::npos) {
    std::string_view rest = whole.substr(q + 1);
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string_view param = rest.substr(0, amp);
      // Only what changes no more than caching is kept: not vfs= (another way to open the file),
      // nor mode= and immutable=, which are set here.
      if (param.rfind("cache=", 0) == 0 || param.rfind("psow=", 0) == 0) {
        uri += separator;
        uri += param;
        separator = '&';
      }
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
  }
  // The header is read through the decoded path, because the file system knows no percent-escapes;
  // the URI itself keeps them as given.
  return uri + separator + ReadOnlyParameters(SqliteUriFile(database));
}

std::filesystem::path SqliteUriFile(const std::string& database) {
  if (database.rfind(kFileScheme, 0) != 0) return database;
  std::string_view rest = std::string_view(database).substr(kFileScheme.size());
  // Cut before decoding, so that an escaped %3F or %23 stays part of the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    // "//localhost/tmp/a.db" leaves "/tmp/a.db". Without a further '/', min turns npos into the
    // size and the path is empty.
    rest = rest.substr(std::min(rest.find('/'), rest.size()));  // the authority: empty or localhost
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A '%' without two hexadecimal digits after it is copied as it stands; "%20" gives 2 * 16 + 0
    // = 32, a space.
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

}  // namespace vintrel
