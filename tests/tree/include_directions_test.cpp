// SPDX-License-Identifier: GPL-3.0-or-later
// tools/check-includes.sh on small trees of its own: what README.md's Include directions table
// allows passes, and a wrong-way include, a header not named and a folder without a row fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

const std::filesystem::path kChecker = std::filesystem::path(VINTREL_SOURCE_DIR) / "tools" / "check-includes.sh";

constexpr std::string_view kReadme =
    "# A tree\n"
    "\n"
    "### Include directions\n"
    "\n"
    "| folder | may include |\n"
    "|---|---|\n"
    "| `base/` | — |\n"
    "| `query/` | `base/` |\n"
    "| `export/` | `base/` `query/result_store.h` |\n"
    "| `app/` | `base/` `export/` `query/` |\n"
    "| `tests/` | every folder |\n";

void Write(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A tree whose includes all go the allowed way: folders and a header named alone, the folder's
// own headers, a quoted include that names no folder of the tree, and tests/ reaching everywhere.
void WriteAllowedTree(const std::filesystem::path& root) {
  Write(root / "README.md", kReadme);
  Write(root / "base" / "status.h", "#pragma once\n");
  Write(root / "query" / "result_store.h", "#include \"base/status.h\"\n#include \"query/connection.h\"\n");
  Write(root / "query" / "connection.h", "#pragma once\n");
  Write(root / "export" / "writer.cpp", "#include \"query/result_store.h\"\n#include \"base/status.h\"\n");
  Write(root / "app" / "window.cpp",
        "#include \"export/writer.h\"\n#include \"query/connection.h\"\n#include <x/y.h>\n");
  Write(root / "app" / "odbc.cpp", "#include \"sqlext/odbc.h\"\n");
  Write(root / "tests" / "app" / "window_test.cpp", "#include \"app/window.h\"\n");
}

TEST(IncludeDirections, AllowedIncludesPass) {
  test::TempDir tree;
  WriteAllowedTree(tree.path());
  const test::ProcessResult run = test::RunProcess({"bash", kChecker.string(), tree.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(IncludeDirections, RefusesWhatTheTableDoesNotAllow) {
  struct Case {
    std::string file, text;
    std::string message;  // a part of it
  };
  const Case cases[] = {
      {"export/chart.cpp", "#include \"base/status.h\"\n  #  include \"app/window.h\"\n",
       "export/chart.cpp:2: includes app/window.h, but export/ may include only base/ query/result_store.h"},
      {"export/chart.h", "#include \"query/connection.h\"\n", "export/chart.h:1: includes query/connection.h"},
      {"base/text.h", "#include \"query/connection.h\"\n", "but base/ may include only no other folder"},
      {"report/run.cpp", "#include \"query/connection.h\"\n", "report/ has no row in README.md's Include directions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir tree;
    WriteAllowedTree(tree.path());
    Write(tree / c.file, c.text);
    const test::ProcessResult run = test::RunProcess({"bash", kChecker.string(), tree.path().string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(IncludeDirections, AReadmeWithoutTheTableFails) {
  test::TempDir tree;
  WriteAllowedTree(tree.path());
  Write(tree / "README.md", "# A tree\n\n| `base/` | — |\n");
  const test::ProcessResult run = test::RunProcess({"bash", kChecker.string(), tree.path().string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("no \"### Include directions\" table"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace vintrel
