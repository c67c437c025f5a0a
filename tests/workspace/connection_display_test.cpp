#include "workspace/connection_display.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(MaskPasswords, MasksEveryPasswordAttribute) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Provider=SQLite;Data Source=a.db", "Provider=SQLite;Data Source=a.db"},
      {"Provider=SQLOLEDB;User ID=sa;Password=secret;Initial Catalog=x",
       "Provider=SQLOLEDB;User ID=sa;Password=****;Initial Catalog=x"},
      {"DSN=x;PWD=abc", "DSN=x;PWD=****"},
      {"DSN=x; pwd =abc;", "DSN=x; pwd =****;"},
      {"Jet OLEDB:Database Password=p1;Data Source=a", "Jet OLEDB:Database Password=****;Data Source=a"},
      {"Password=\"a;b\";User=u", "Password=****;User=u"},
      {"Password='it''s;x';User=u", "Password=****;User=u"},
      {"PWD={a;b}};c};UID=u", "PWD=****;UID=u"},
      {"Password=", "Password=****"},
      {"garbage;Password=x;tail", "garbage;Password=****;tail"},
      {"Passwords=x", "Passwords=x"},
      {"Extended Properties=\"Password=x;y\";A=1", "Extended Properties=\"Password=x;y\";A=1"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vintrel
