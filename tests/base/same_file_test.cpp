// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/test_util.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;

// Keeps the current folder for the test's length.
class InFolder {
 public:
  // The old folder is read in the initialiser, before the body switches away from it.
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST(SameFile, OneFileUnderAnyNameAndAFileYetToBeMade) {
  test::TempDir dir;
  // Declared after dir, so it is destroyed first and the process has left the folder by the time
  // dir goes.
  const InFolder in(dir.path());
  test::WriteAll(dir / "r.csv", "a\n");
  // Same bytes as r.csv, so equal content alone must not count as the same file.
  test::WriteAll(dir / "other.csv", "a\n");
  fs::create_directory(dir / "sub");
  fs::create_hard_link(dir / "r.csv", dir / "hard.csv");
  fs::create_symlink("r.csv", dir / "soft.png");
  // later.csv is not created in this test, so the link and its target must match while neither
  // leads to a file.
  fs::create_symlink("later.csv", dir / "dangling.png");
  fs::create_directory_symlink("sub", dir / "subway");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"r.csv", "./r.csv", true},
      {"r.csv", "hard.csv", true},
      {"r.csv", "soft.png", true},
      {"r.csv", "other.csv", false},
      {"new.png", "./new.png", true},
      {"new.png", "sub/../new.png", true},
      {"sub/new.png", "subway/new.png", true},
      {"dangling.png", "later.csv", true},
      {"new.png", "new.csv", false},
      {"r.csv", "new.png", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    // Pairs an absolute path with a relative one, which resolves against the folder InFolder set.
    EXPECT_EQ(SameFile(dir / c.a, c.b), c.same) << "absolute " << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace vintrel
