#pragma once
// Showing a connection string without its passwords.
#include <string>
#include <string_view>

namespace vintrel {

// The connection string with the value of every password attribute (named Password or Pwd,
// or ending in Password; case and the blanks around the name ignored) replaced by "****".
// A value runs to the next ';' outside quotes ('…', "…") and braces ({…}); everything else
// stays exactly as it is.
std::string MaskPasswords(std::string_view connect);

}  // namespace vintrel
