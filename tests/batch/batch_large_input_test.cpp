// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch on input too large for it: a catalogue file reporting a huge size is refused
// with its size, and a lack of memory in the load, the run or the save ends with a message and
// the exit status of that stage, never with an abort. The memory is limited with prlimit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"

namespace vintrel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
#define VINTREL_ASAN 1
#endif

using test::MakeQuery;

// The value of the run and the save: large beside the program's own memory, so that the limits
// below fall well apart.
constexpr long kValueBytes = 200L << 20;
constexpr long kMiB = 1L << 20;

class BatchLargeInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeSqliteDb(folders_.catalogueDir() / "sample.db", "CREATE TABLE t(x INTEGER);");
    QPCatalogue catalogue;
    catalogue.AddQuery(test::Sj("試験"), MakeQuery("小さい", {}, "SELECT 1 AS x"));
    // Held by SQLite, then as hexadecimal (twice the bytes) by the run, then written out.
    const std::string large = "SELECT zeroblob(" + std::to_string(kValueBytes) + ") AS b";
    catalogue.AddQuery(test::Sj("試験"), MakeQuery("大きい", {}, large));
    folders_.WriteCatalogue(catalogue);
  }

  std::vector<std::string> Args(const char* title, const std::filesystem::path& catalogue) const {
    return {"--catalogue", catalogue.string(),
            "--category",  "試験",
            "--title",     title,
            "--csv",       (folders_.output() / "out.csv").string()};
  }

  // vintrel-batch with at most `megabytes` of address space.
  test::BatchResult RunLimited(long megabytes, const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"prlimit", "--as=" + std::to_string(megabytes * kMiB), "--", test::kBatchProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv, test::BatchOptions(folders_.caller(), {}));
  }

  test::BatchFolders folders_;
};

TEST_F(BatchLargeInputTest, ACatalogueOverTheLimitIsRefusedWithItsSizeByEveryJob) {
  // Sparse: it reports 300 MiB and takes no room on the disk.
  const std::filesystem::path huge = folders_.catalogueDir() / "huge.txt";
  test::WriteAll(huge, "");
  std::filesystem::resize_file(huge, 300 * kMiB);
  const std::string size = "314,572,800 バイト";
  const std::vector<std::vector<std::string>> jobs = {
      Args("小さい", huge), {"--list", "--catalogue", huge.string()}, {"--check", huge.string()}};
  for (const std::vector<std::string>& args : jobs) {
    SCOPED_TRACE(args.front());
    const test::BatchResult run = test::RunBatch(args, folders_.caller());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find(size), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("256 MiB"), std::string::npos) << run.err;
  }
  EXPECT_EQ(std::filesystem::file_size(huge), static_cast<std::uintmax_t>(300 * kMiB));
  EXPECT_FALSE(std::filesystem::exists(folders_.output() / "out.csv"));
}

// Each stage in turn needs more memory than the limit allows: the load a catalogue of 100 MiB,
// the run the value (SQLite's bytes and the store's hexadecimal), the save the written text of
// the hexadecimal besides. Each limit lies in the middle of the range that ends its stage: a
// limit much lower ends the run in SQLite's own words, or the program before its start.
TEST_F(BatchLargeInputTest, OutOfMemoryEndsTheLoadRunOrSaveWithItsStatusAndMessage) {
#ifdef VINTREL_ASAN
  SKIP_NOT_APPLICABLE("AddressSanitizer reserves more address space than any limit set here");
#endif
  const test::BatchResult small = RunLimited(4096, Args("小さい", folders_.cataloguePath()));
  ASSERT_EQ(small.exitCode, 0) << small.err;
  std::filesystem::remove(folders_.output() / "out.csv");

  QPCatalogue big;
  QPRec query = MakeQuery("小さい", {}, "SELECT 1 AS x");
  query.Use.assign(100 * kMiB, 'u');
  big.AddQuery(test::Sj("試験"), std::move(query));
  const std::filesystem::path bigPath = folders_.catalogueDir() / "big.txt";
  test::WriteAll(bigPath, FormatCatalogue(big));

  struct Case {
    const char* what;
    std::vector<std::string> args;
    long megabytes;
    int exitCode;
    std::string message;
  };
  const long value = kValueBytes / kMiB;
  const std::vector<Case> cases = {
      {"load", Args("小さい", bigPath), 150, 2, "メモリが不足しています。"},
      {"run", Args("大きい", folders_.cataloguePath()), 150 + 2 * value, 4, "メモリが不足しています。"},
      {"save", Args("大きい", folders_.cataloguePath()), 150 + 11 * value / 2, 5,
       "メモリが不足しているため、ファイルを保存できませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::BatchResult run = RunLimited(c.megabytes, c.args);
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folders_.output() / "out.csv"));
  }
}

}  // namespace
}  // namespace vintrel
