// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/connection_string.h"

#include "base/connection_grammar.h"

namespace vintrel {
namespace {

// What is wrong with an item, naming it by its place and its name at most: its text may be
// part of a password.
std::string Describe(const ConnectionItem& item, std::size_t number, std::string_view name) {
  const std::string place = std::to_string(number) + " 番目の項目";
  const std::string quoted = "\"" + std::string(name) + "\"";
  // A quoted value ends with the character that opened it; only '{' has a different closer.
  const std::string closer = item.open == '{' ? std::string("波かっこ '}'") : std::string("引用符 ") + item.open;
  switch (item.fault) {
    case ConnectionItemFault::NoEquals:
      return place + "に '=' がありません。属性は 名前=値 の形で書きます";
    case ConnectionItemFault::NoName:
      return place + "に名前がありません";
    case ConnectionItemFault::Unclosed:
      return quoted + " の値を閉じる" + closer + " がありません";
    case ConnectionItemFault::TextAfterClose:
      return quoted + " の値を閉じる " + (item.open == '{' ? '}' : item.open) + " の後に余分な文字があります";
    case ConnectionItemFault::None:
      break;
  }
  // Not reached from Parse, which calls this only for an item with a fault.
  return std::string();
}

}  // namespace

// The attributes are gathered in a local list and handed over only once all items have passed, so
// a failure leaves `out` empty, never half filled.
Status ConnectionString::Parse(std::string_view text, ConnectionString& out) {
  out.attributes_.clear();
  std::vector<ConnectionItem> items = ScanConnectionString(text, ConnectionTextCoding::Utf8);
  std::vector<ConnectionAttribute> attributes;
  attributes.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    ConnectionItem& item = items[i];
    const std::string_view name = item.Name(text);
    // Places count from 1: in "Server=a;abc" the second item has no '=', so i is 1 and the message
    // says 2.
    if (item.fault != ConnectionItemFault::None) return Status::Fail(Describe(item, i + 1, name));
    attributes.push_back({std::string(name), std::move(item.value)});
  }
  out.attributes_ = std::move(attributes);
  return Status::Ok();
}

const std::string* ConnectionString::Find(std::initializer_list<std::string_view> names) const {
  // The place in the string decides, not the order of `names`: for "Server=a;Data Source=b",
  // Find({"Server", "Data Source"}) gives b. The pointer is good until the next Parse into this
  // object.
  for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it)
    for (std::string_view name : names)
      if (SameName(it->name, name)) return &it->value;
  return nullptr;
}

}  // namespace vintrel
