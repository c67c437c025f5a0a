#include "query/connection_string.h"

namespace vintrel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Status Run(std::vector<ConnectionAttribute>& out) {
    while (true) {
      SkipBlanks();
      if (AtEnd()) return Status::Ok();
      if (text_[pos_] == ';') {
        ++pos_;
        continue;
      }
      const std::size_t nameStart = pos_;
      while (!AtEnd() && text_[pos_] != '=' && text_[pos_] != ';') ++pos_;
      const std::string_view name = Trim(text_.substr(nameStart, pos_ - nameStart));
      if (AtEnd() || text_[pos_] == ';')
        return Status::Fail("属性 \"" + std::string(name) + "\" に '=' がありません。属性は 名前=値 の形で書きます");
      if (name.empty()) return Status::Fail(std::to_string(nameStart + 1) + " 文字目からの値に名前がありません");
      ++pos_;  // '='
      ConnectionAttribute attribute{std::string(name), {}};
      if (Status s = ReadValue(attribute); !s) return s;
      out.push_back(std::move(attribute));
    }
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  Status ReadValue(ConnectionAttribute& attribute) {
    SkipBlanks();
    if (AtEnd() || text_[pos_] == ';') return Status::Ok();
    const char open = text_[pos_];
    if (open != '\'' && open != '"' && open != '{') {
      const std::size_t start = pos_;
      while (!AtEnd() && text_[pos_] != ';') ++pos_;
      attribute.value = Trim(text_.substr(start, pos_ - start));
      return Status::Ok();
    }
    const char close = open == '{' ? '}' : open;
    ++pos_;
    while (true) {
      if (AtEnd()) {
        return Status::Fail("\"" + attribute.name + "\" の値を閉じる" +
                            (open == '{' ? std::string("波かっこ '}'") : std::string("引用符 ") + close) + " がありません");
      }
      const char c = text_[pos_++];
      if (c != close) {
        attribute.value += c;
      } else if (!AtEnd() && text_[pos_] == close) {
        attribute.value += c;
        ++pos_;
      } else {
        break;
      }
    }
    SkipBlanks();
    if (!AtEnd() && text_[pos_] != ';')
      return Status::Fail("\"" + attribute.name + "\" の値を閉じる " + std::string(1, close) +
                          " の後に余分な文字があります");
    return Status::Ok();
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

Status ConnectionString::Parse(std::string_view text, ConnectionString& out) {
  std::vector<ConnectionAttribute> attributes;
  Status s = Parser(text).Run(attributes);
  out.attributes_ = s ? std::move(attributes) : std::vector<ConnectionAttribute>();
  return s;
}

const std::string* ConnectionString::Find(std::initializer_list<std::string_view> names) const {
  for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it)
    for (std::string_view name : names)
      if (SameName(it->name, name)) return &it->value;
  return nullptr;
}

}  // namespace vintrel
