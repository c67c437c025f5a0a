// SPDX-License-Identifier: GPL-3.0-or-later
// README's Layout table names every folder of the source tree, and no folder that is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::filesystem::path kRoot = VINTREL_SOURCE_DIR;

// The folders named in the first column of the table under "## Layout": "| `base/` | …".
std::set<std::string> FoldersInReadme() {
  std::ifstream in(kRoot / "README.md");
  std::set<std::string> folders;
  bool inLayout = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inLayout = line == "## Layout";
    if (!inLayout || line.rfind("| `", 0) != 0) continue;
    const std::size_t end = line.find("/` |");
    if (end != std::string::npos) folders.insert(line.substr(3, end - 3));
  }
  return folders;
}

// The tree's top-level folders: not hidden, and not a build folder (one holding CMakeCache.txt).
std::set<std::string> FoldersInTree() {
  std::set<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(kRoot)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.front() == '.' || std::filesystem::exists(entry.path() / "CMakeCache.txt"))
      continue;
    folders.insert(name);
  }
  return folders;
}

std::string Joined(const std::set<std::string>& names) {
  std::ostringstream out;
  for (const std::string& name : names) out << name << "/ ";
  return out.str();
}

TEST(Readme, TheLayoutTableNamesEveryFolderOfTheTree) {
  const std::set<std::string> named = FoldersInReadme();
  ASSERT_FALSE(named.empty()) << "no Layout table in README.md";
  EXPECT_EQ(named, FoldersInTree()) << "README names: " << Joined(named)
                                    << "\nthe tree holds: " << Joined(FoldersInTree());
}

}  // namespace
