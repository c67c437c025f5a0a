// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/connection_display.h"

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// The first piece of `secret`, three bytes or longer, that `shown` gives away; empty if none.
std::string Leaked(const std::string& shown, const std::string& secret) {
  for (std::size_t length = 3; length <= secret.size(); ++length)
    for (std::size_t at = 0; at + length <= secret.size(); ++at)
      if (shown.find(secret.substr(at, length)) != std::string::npos) return secret.substr(at, length);
  return std::string();
}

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
      {"garbage;Password=x;tail", "garbage;Password=****"},
      {"Passwords=x", "Passwords=x"},
      // Secrets under other names: MariaDB's TLS key password, libpq's key password, Microsoft's
      // key store secret, access tokens; in any letter case.
      {"Driver={MariaDB Unicode};TLSKEYPWD=k1;SSLKEY=/k.pem", "Driver={MariaDB Unicode};TLSKEYPWD=****;SSLKEY=/k.pem"},
      {"sslpassword=k2;sslmode=require", "sslpassword=****;sslmode=require"},
      {"KeyStoreSecret=k3;KeyStoreAuthentication=KeyVaultClientSecret",
       "KeyStoreSecret=****;KeyStoreAuthentication=KeyVaultClientSecret"},
      {"AccessToken=k4;Refresh_TOKEN=k5;Tokens=x", "AccessToken=****;Refresh_TOKEN=****;Tokens=x"},
      {"Extended Properties=\"Password=x;y\";A=1", "Extended Properties=\"Password=****\";A=1"},
      {"Extended Properties=\"DSN=x;UID=y\";A=1", "Extended Properties=\"DSN=x;UID=y\";A=1"},
      {"", ""},
      // Spacing, empty items and a trailing ';' stay as stored.
      {"  Password = \"a;b\" ;;UID=u;", "  Password =****;;UID=u;"},
      {"Name='it''s';a=b=c;Data Source={x}}y}", "Name='it''s';a=b=c;Data Source={x}}y}"},
      {Sj("Data Source=売上.db;Password=秘密"), Sj("Data Source=売上.db;Password=****")},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.in), c.out) << c.in;
}

TEST(MaskPasswords, GivesNoPartOfAPasswordAwayWhereverTheStringHidesIt) {
  struct Case {
    std::string in, secret, out;  // an empty `out` is not compared
  };
  const Case cases[] = {
      // Quotes and braces inside a bare value open nothing.
      {"Initial Catalog=sales'23;User ID=sa;Password=Zq8Xw5", "Zq8Xw5",
       "Initial Catalog=sales'23;User ID=sa;Password=****"},
      {"Application Name=the team's tool;Password=Zq8Xw5", "Zq8Xw5", "Application Name=the team's tool;Password=****"},
      {"Database=a{b.db;PWD=Zq8Xw5", "Zq8Xw5", "Database=a{b.db;PWD=****"},
      {"Database=a\"b.db;PWD=Zq8Xw5;UID=u", "Zq8Xw5", "Database=a\"b.db;PWD=****;UID=u"},
      {"Password=it's;User ID=sa", "it's", "Password=****;User ID=sa"},
      // Strings inside values, in all three quote forms and nested again.
      {"Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=Zq8Xw5\";UID=u", "Zq8Xw5",
       "Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=****\";UID=u"},
      {"Extended Properties='DSN=x;Pwd=Zq8Xw5'", "Zq8Xw5", "Extended Properties='DSN=x;Pwd=****'"},
      {"Extended Properties={Driver={SQLite3}};PWD=Zq8Xw5}", "Zq8Xw5",
       "Extended Properties={Driver={SQLite3}};PWD=****}"},
      {"Extended Properties=\"DSN='a''b';PWD=\"\"Zq8;Xw5\"\"\"", "Zq8;Xw5",
       "Extended Properties=\"DSN='a''b';PWD=****\""},
      {"A=\"B='PASSWORD=Zq8Xw5'\"", "Zq8Xw5", "A=\"****\""},  // a secret after a quote: hidden whole
      {"Extended Properties=\"Password=Zq8;Xw5\";A=1", "Zq8;Xw5", "Extended Properties=\"Password=****\";A=1"},
      {"Name=PWD=Zq8Xw5", "Zq8Xw5", "Name=PWD=****"},
      {"Driver={MariaDB Unicode};tlsKeyPwd='Zq8;Xw5'", "Zq8;Xw5", "Driver={MariaDB Unicode};tlsKeyPwd=****"},
      {"Extended Properties=\"KeyStoreSecret={Zq8;Xw5}\"", "Zq8;Xw5", "Extended Properties=\"KeyStoreSecret=****\""},
      // libpq's own grammar inside psqlODBC's pqopt: the whole value is hidden.
      {"PWD=a1;pqopt={host=x password='Zq8;Xw5'}", "Zq8;Xw5", "PWD=****;pqopt={****}"},
      {"pqopt={sslpassword = Zq8Xw5 host=x}", "Zq8Xw5", "pqopt={sslpassword =****}"},
      {"pqopt={host=x sslpassword=Zq8Xw5}", "Zq8Xw5", "pqopt={****}"},
      // A URI's user information, as a bare value, in quotes (where it may hold a ';'), with a
      // query that reads like an attribute, nested, and after a nested password the mask cut.
      {"Provider=PostgreSQL;Data Source=postgresql://u:Zq8Xw5@db.example/sales;Connect Timeout=5", "Zq8Xw5",
       "Provider=PostgreSQL;Data Source=postgresql://****@db.example/sales;Connect Timeout=5"},
      {"Data Source='postgresql://u:Zq8;Xw5@h/db';UID=u", "Zq8;Xw5", "Data Source='postgresql://****@h/db';UID=u"},
      {"Data Source=postgresql://u:Zq8Xw5@h/db?sslmode=require", "Zq8Xw5",
       "Data Source=postgresql://****@h/db?sslmode=require"},
      {"Extended Properties=\"Data Source=postgres://u:Zq8Xw5@h\";A=1", "Zq8Xw5",
       "Extended Properties=\"Data Source=postgres://****@h\";A=1"},
      {"Extended Properties=\"a://u;Y={@;PWD=Zq8Xw5}\"", "Zq8Xw5", "Extended Properties=\"a://****@;PWD=****\""},
      // Line breaks are blanks around a name.
      {"DSN=x;\nPWD=Zq8Xw5", "Zq8Xw5", "DSN=x;\nPWD=****"},
      {"Password\n=Zq8Xw5;UID=u", "Zq8Xw5", "Password\n=****;UID=u"},
      {"DSN=x;\r\n pWd \r\n= Zq8Xw5 ;UID=u", "Zq8Xw5", "DSN=x;\r\n pWd \r\n=****;UID=u"},
      // What the data layer refuses is masked too where it may be a password.
      {"Password=se;cretpart", "se;cretpart", "Password=****"},
      {"Password=Zq8;Xw5;;yy;UID=u", "Zq8;Xw5;;yy", "Password=****;UID=u"},
      {"Password='Zq8Xw5", "Zq8Xw5", "Password=****"},
      {"Password=\"Zq8;Xw5;UID=u", "Zq8;Xw5;UID=u", "Password=****"},
      {"Password='Zq8'Xw5;UID=u", "Zq8'Xw5", "Password=****;UID=u"},
      {"Name='x'PWD=Zq8Xw5;UID=u", "Zq8Xw5", "Name='x'PWD=****;UID=u"},
      {"={x} Password=Zq8Xw5;UID=u", "Zq8Xw5", "={x} Password=****;UID=u"},  // nameless as well
      {"Application Name=\"abc;Password=Zq8Xw5", "Zq8Xw5", "Application Name=\"abc;Password=****"},
      {"=\"a;Password=Zq8Xw5\"", "Zq8Xw5", "=\"a;Password=****\""},
      // Braces in the password.
      {"PWD={Zq8}}Xw5};UID=u", "Zq8}}Xw5", "PWD=****;UID=u"},
      {"PWD={Zq8{Xw5};UID=u", "Zq8{Xw5", "PWD=****;UID=u"},
      {"PWD=Zq8}Xw5{;UID=u", "Zq8}Xw5{", "PWD=****;UID=u"},
      // CP932 characters whose second byte is '{' or '}' (ボ, 府: '{'; マ, 扶: '}').
      {Sj("PWD={マ;x=Zq8Xw5}"), Sj("マ;x=Zq8Xw5"), "PWD=****"},
      {Sj("Data Source={府中マ};Password=Zq8Xw5"), "Zq8Xw5", Sj("Data Source={府中マ};Password=****")},
      {Sj("Initial Catalog=ボ{;Password=Zq8Xw5"), "Zq8Xw5", Sj("Initial Catalog=ボ{;Password=****")},
      {Sj("Extended Properties={扶;PWD=Zq8Xw5}"), "Zq8Xw5", Sj("Extended Properties={扶;PWD=****}")},
      {Sj("Password=秘密の鍵です"), Sj("秘密の鍵です"), "Password=****"},
      // Nesting deeper than anyone writes is hidden whole.
      {[] {
         std::string s;
         for (int i = 0; i < 100000; ++i) s += "a=";
         return s + "PWD=Zq8Xw5";
       }(),
       "Zq8Xw5", ""},
  };
  for (const Case& c : cases) {
    const std::string shown = MaskPasswords(c.in);
    EXPECT_EQ(Leaked(shown, c.secret), "") << c.in.substr(0, 80) << " shows " << shown.substr(0, 80);
    if (!c.out.empty()) {
      EXPECT_EQ(shown, c.out) << c.in;
    }
  }
}

}  // namespace
}  // namespace vintrel
