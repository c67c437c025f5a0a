// SPDX-License-Identifier: GPL-3.0-or-later
#include "opener/desktop_entry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace vintrel {
namespace {

// Turns a desktop entry id into the command line that opens a file. The opener first has
// FindDesktopFile search the data folders, then ReadDesktopEntry parse the file found, then
// ExecArguments run the entry's exec text through an ExecParser. Escapes are undone in two layers:
// those of string values while the file is read, those inside quotes when the Exec line is split.
// Failure is reported as nullopt without a reason. An environment variable that is set but empty
// counts as unset.
std::string EnvOr(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

// The data folders, the most important first.
std::vector<std::string> DataDirs() {
  const char* home = std::getenv("HOME");
  std::vector<std::string> dirs{EnvOr("XDG_DATA_HOME", std::string(home ? home : "") + "/.local/share")};
  const std::string system = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  std::size_t start = 0;
  // The search result is clamped to the text's length, so the last piece moves start to size + 1
  // and ends the loop. Empty pieces are skipped: "/a::/b" gives "/a" and "/b".
  while (start <= system.size()) {
    const std::size_t end = std::min(system.find(':', start), system.size());
    if (end > start) dirs.push_back(system.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while a folder of that name
  // does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value of the string type: \s, \n, \t, \r and \\ stand for their characters.
std::string UnescapeValue(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out.push_back(v[i]);
      continue;
    }
    switch (v[++i]) {
      case 's':
        out.push_back(' ');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
        out.push_back('\\');
        break;
      // The file's \\$ leaves here as \$, which Quoted then turns into $; the file's \" passes
      // through unchanged and becomes a plain quote there.
      default:
        // Not a string escape: left for the Exec line's own quoting rules.
        out.push_back('\\');
        out.push_back(v[i]);
    }
  }
  return out;
}

// Splits an Exec line into arguments and expands its field codes.
class ExecParser {
 public:
  ExecParser(const DesktopEntry& entry, const std::string& file) : entry_(entry), file_(file) {}

  // Good for one line per object, since args_ and tookFile_ are not reset.
  std::optional<std::vector<std::string>> Parse(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == ' ' || c == '\t' || c == '\n') {
        EndArgument();
        ++i;
      } else if (c == '"') {
        // Quoted leaves i after the closing quote without ending the argument, so a"b c"d is the
        // single argument "ab cd".
        if (!Quoted(line, i)) return std::nullopt;
      } else if (c == '%') {
        if (!FieldCode(line, i)) return std::nullopt;
      } else {
        current_.push_back(c);
        hasText_ = true;
        ++i;
      }
    }
    EndArgument();
    // Tested before the file is appended; otherwise an empty line would make the file itself the
    // program.
    if (args_.empty()) return std::nullopt;
    if (!tookFile_) args_.push_back(file_);
    return args_;
  }

 private:
  // A quoted argument: inside it a backslash makes '"', '`', '$' and '\' plain characters.
  bool Quoted(std::string_view line, std::size_t& i) {
    hasText_ = true;
    for (++i; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        ++i;
        return true;
      }
      if (c == '\\' && i + 1 < line.size() && std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
        current_.push_back(line[++i]);
      } else if (c == '%' && i + 1 < line.size() && line[i + 1] == '%') {
        current_.push_back('%');
        ++i;
      } else {
        current_.push_back(c);
      }
    }
    return false;  // no closing quote
  }

  bool FieldCode(std::string_view line, std::size_t& i) {
    if (i + 1 >= line.size()) return false;
    const char code = line[i + 1];
    i += 2;
    // i is already past the code here, so this looks at both sides of it. %i makes two arguments
    // and expands only where it stands by itself: "app %i" qualifies, "app x%i" drops the code.
    const bool alone = !hasText_ && current_.empty() && (i == line.size() || line[i] == ' ' || line[i] == '\t');
    switch (code) {
      case '%':
        current_.push_back('%');
        hasText_ = true;
        return true;
      case 'f':
      case 'F':
      case 'u':
      case 'U':
        // Appended to the current argument and never split again, so a path with spaces stays
        // whole and "--open=%f" remains one argument.
        current_ += file_;
        hasText_ = true;
        tookFile_ = true;
        return true;
      case 'i':
        if (alone && !entry_.icon.empty()) {
          args_.push_back("--icon");
          args_.push_back(entry_.icon);
        }
        return true;
      case 'c':
        current_ += entry_.name;
        hasText_ = true;
        return true;
      case 'k':
        current_ += entry_.path;
        hasText_ = true;
        return true;
      case 'd':
      case 'D':
      case 'n':
      case 'N':
      case 'v':
      case 'm':
        // hasText_ stays as it was, so a code standing alone leaves no empty argument behind.
        return true;  // deprecated: expand to nothing
      default:
        return false;
    }
  }

  void EndArgument() {
    if (hasText_) args_.push_back(current_);
    current_.clear();
    hasText_ = false;
  }

  // Both are references: the entry and the file name must outlive the parser.
  const DesktopEntry& entry_;
  const std::string& file_;
  std::vector<std::string> args_;
  std::string current_;
  bool hasText_ = false;  // the argument being built exists, even if it is empty text ("")
  bool tookFile_ = false;
};

}  // namespace

std::optional<std::string> FindDesktopFile(std::string_view desktopId) {
  if (desktopId.empty() || desktopId.find('/') != std::string_view::npos || desktopId.front() == '.')
    return std::nullopt;
  for (const std::string& dir : DataDirs()) {
    // "vendor-app.desktop" may also live at "vendor/app.desktop".
    std::string relative(desktopId);
    // Dashes become slashes from the left and stay replaced: "a-b-c.desktop" is tried as such,
    // then as "a/b-c.desktop", then "a/b/c.desktop". All forms are tried in one folder before the
    // next, less important one.
    for (std::size_t dash = 0;;) {
      const std::string candidate = dir + "/applications/" + relative;
      if (IsRegularFile(candidate)) return candidate;
      dash = relative.find('-', dash);
      if (dash == std::string::npos) break;
      relative[dash] = '/';
    }
  }
  return std::nullopt;
}

std::optional<DesktopEntry> ReadDesktopEntry(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  DesktopEntry entry;
  entry.path = path;
  bool inGroup = false, sawGroup = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[') {
      // Any other group header switches reading off, so an action group's own Exec cannot replace
      // the main one.
      inGroup = text == "[Desktop Entry]";
      sawGroup = sawGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(text.substr(0, eq));
    const std::string value = UnescapeValue(Trim(text.substr(eq + 1)));
    // Keys must match exactly, so a translated "Name[ja]" is ignored; a repeated key keeps its
    // last value.
    if (key == "Exec")
      entry.exec = value;
    else if (key == "Name")
      entry.name = value;
    else if (key == "Icon")
      entry.icon = value;
    else if (key == "Hidden")
      entry.hidden = value == "true";
    else if (key == "Terminal")
      entry.terminal = value == "true";
  }
  // An entry without Exec is still returned; ExecArguments then refuses its empty line.
  if (!sawGroup) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry, const std::string& file) {
  return ExecParser(entry, file).Parse(entry.exec);
}

}  // namespace vintrel
