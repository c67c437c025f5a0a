// SPDX-License-Identifier: GPL-3.0-or-later
// The Debian package that `make package` builds, checked without installing it: its files are
// the install tree, owned by root; its control fields; stripped binaries without a run path;
// the changelog's version; and lintian finds no error.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "tests/install/install_tree.h"

namespace vintrel::test {
namespace {

namespace fs = std::filesystem;

// Builds the Debian package once for the whole suite with CPack, then examines it with dpkg-deb,
// readelf, gzip and lintian. SetUpTestSuite leaves the package's path in deb_, which the tests
// reach through Deb(); they read the package and unpack it under the suite's temporary folder.
// kDebVersion is the project version with the Debian revision 1, so 1.2.3 gives 1.2.3-1. The file
// name, the Version field and the changelog must all agree with it.
const std::string kDebVersion = std::string(VINTREL_PROJECT_VERSION) + "-1";

// Cuts newlines and spaces from the end alone, so line breaks inside a field survive. Without it
// the newline after dpkg's "amd64" would end up in the package's file name.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new TempDir;
    const ProcessResult arch = RunTool({"dpkg", "--print-architecture"});
    ASSERT_EQ(arch.exitCode, 0) << arch.out;
    // The configuration `make package` uses; the package and CPack's scratch folder go to the
    // test's own folder, so a package made by hand stays as it is.
    const ProcessResult made =
        RunTool({VINTREL_CPACK, "--config", std::string(VINTREL_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                 (work_->path() / "out").string()});
    ASSERT_EQ(made.exitCode, 0) << made.out;
    // The name has to match the one CPack composes, for example vintrel_1.2.3-1_amd64.deb; the
    // existence check below catches a difference.
    deb_ = new fs::path(work_->path() / "out" / ("vintrel_" + kDebVersion + "_" + Trimmed(arch.out) + ".deb"));
    ASSERT_TRUE(fs::exists(*deb_)) << made.out;
  }
  static void TearDownTestSuite() {
    // Either pointer may still be null when set-up stopped early; deleting null does nothing.
    delete deb_;
    delete work_;
  }
  static const fs::path& Deb() { return *deb_; }
  static fs::path Work() { return work_->path(); }
  // EXPECT is used because ASSERT needs a function returning void. After a failed query the tool's
  // output is returned as the value.
  static std::string Field(const char* name) {
    const ProcessResult field = RunTool({"dpkg-deb", "-f", Deb().string(), name});
    EXPECT_EQ(field.exitCode, 0) << field.out;
    return Trimmed(field.out);
  }

 private:
  static inline TempDir* work_ = nullptr;
  static inline fs::path* deb_ = nullptr;
};

TEST_F(Package, HoldsTheInstallTreeOwnedByRoot) {
  // "drwxr-xr-x root/root 0 2026-12-16 10:36 ./usr/share/" for every entry.
  const ProcessResult listing = RunTool({"dpkg-deb", "-c", Deb().string()});
  ASSERT_EQ(listing.exitCode, 0) << listing.out;
  std::map<std::string, std::string> packaged;
  std::istringstream lines(listing.out);
  // Groups: the type, the nine permission letters, the owner, and the path below ./usr/. The lazy
  // path group leaves a folder's closing slash to the optional one, so "./usr/share/" gives
  // "share". A link, or an entry outside ./usr/, does not match and fails the test.
  const std::regex entry(R"(^([-d])([-rwx]{9}) (\S+) +\d+ \S+ \S+ \./usr/(.*?)/?$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
    EXPECT_EQ(m[3], "root/root") << line;
    // The entry for ./usr/ itself has an empty path and is left out.
    if (!m[4].str().empty()) packaged[m[4]] = m[2];
  }

  TempDir stage;
  InstallInto(stage.path());
  std::map<std::string, std::string> installed;
  for (const auto& [path, mode] : ListTree(stage.path())) {
    std::string bits;
    // Shifts 6, 3 and 0 select the owner, group and other digits; 4 shifted right by the letter's
    // position gives 4, 2 and 1 for r, w and x. So 0644 becomes "rw-r--r--", the form dpkg-deb
    // lists.
    for (int shift = 6; shift >= 0; shift -= 3)
      for (const char* letters = "rwx"; *letters; ++letters) {
        const unsigned bit = 4u >> (letters - "rwx");
        bits += (mode >> shift) & bit ? *letters : '-';
      }
    installed[path] = bits;
  }
  // Comparing whole maps finds a missing file, an extra one and a differing mode alike.
  EXPECT_EQ(packaged, installed);
}

TEST_F(Package, DeclaresItsFieldsAndRuntimeDependencies) {
  EXPECT_EQ(Field("Package"), "vintrel");
  EXPECT_EQ(Field("Version"), kDebVersion);
  EXPECT_EQ(Field("Section"), "database");
  EXPECT_EQ(Field("Priority"), "optional");
  EXPECT_NE(Field("Maintainer").find('<'), std::string::npos);
  EXPECT_FALSE(Field("Homepage").empty());
  const std::string description = Field("Description");
  // A control field continues on lines that start with a space, hence the space after the newline.
  EXPECT_TRUE(description.starts_with("run prepared, read-only database queries\n Vintrel is")) << description;

  // Qt, the database clients and the spreadsheet library by package name, and the font.
  const std::string depends = Field("Depends");
  // The name must be bounded on both sides: "libpq5" followed by a version in parentheses matches,
  // "libpq5-dev" does not.
  for (const char* package : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "qt6-qpa-plugins", "libsqlite3-0",
                              "libpq5", "libodbc2", "unixodbc", "libxlsxwriter4", "fonts-ipafont-gothic"})
    EXPECT_TRUE(std::regex_search(depends, std::regex(std::string("(^|, )") + package + "( |,|$)")))
        << package << " missing from " << depends;
}

TEST_F(Package, BinariesAreStrippedWithoutRunPathAndTheDocsAreDebians) {
  const fs::path root = Work() / "root";
  const ProcessResult extracted = RunTool({"dpkg-deb", "-x", Deb().string(), root.string()});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
  for (const char* program : {"usr/bin/vintrel", "usr/bin/vintrel-batch", "usr/bin/vintrel-chart"}) {
    SCOPED_TRACE(program);
    // -S lists the sections, where symbols and debug data would show, and -d the dynamic entries,
    // where a run path would; -W keeps long lines whole.
    const ProcessResult sections = RunTool({"readelf", "-S", "-d", "-W", (root / program).string()});
    ASSERT_EQ(sections.exitCode, 0) << sections.out;
    for (const char* absent : {".symtab", ".debug_info", "(RPATH)", "(RUNPATH)"})
      EXPECT_EQ(sections.out.find(absent), std::string::npos) << absent;
  }
  const ProcessResult changelog =
      RunTool({"gzip", "-dc", (root / "usr/share/doc/vintrel/changelog.Debian.gz").string()});
  ASSERT_EQ(changelog.exitCode, 0);
  EXPECT_TRUE(changelog.out.starts_with("vintrel (" + kDebVersion + ") ")) << changelog.out;
  EXPECT_TRUE(ReadAll(root / "usr/share/doc/vintrel/copyright")
                  .starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
}

TEST_F(Package, LintianReportsNoError) {
  const ProcessResult lintian = RunTool({"lintian", "--fail-on", "error", Deb().string()});
  EXPECT_EQ(lintian.exitCode, 0) << lintian.out;
  // The text is searched as well as the exit code, and only at the start of a line, so "E: "
  // within a message does not count.
  EXPECT_FALSE(std::regex_search(lintian.out, std::regex("(^|\n)E: "))) << lintian.out;
}

}  // namespace
}  // namespace vintrel::test
