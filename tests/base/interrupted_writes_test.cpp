// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/interrupted_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "base/file_writer.h"
#include "tests/file_system.h"
#include "tests/interrupted_write.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Names;
using test::ReadAll;
using test::StatOf;
using test::TempDir;
using test::WriteAll;

// A few megabytes of numbered lines, so that the killed write leaves new bytes before old ones.
std::string OldLines() {
  std::string text;
  for (int i = 0; text.size() < (4u << 20); ++i) text += "old line " + std::to_string(i) + "\r\n";
  return text;
}

// Megabytes compared without gtest's line diff of them, which would take gigabytes.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
  return ::testing::AssertionFailure() << got.size() << " bytes, " << expected.size()
                                       << " expected, first different at " << at;
}

class InterruptedWrites : public ::testing::Test {
 protected:
  // A file with a second link, so that FileWriter writes it in place.
  void SetUp() override {
    WriteAll(path_, old_);
    std::filesystem::create_hard_link(path_, dir_ / "link.csv");
    inode_ = StatOf(path_).st_ino;
  }

  TempDir dir_;
  const test::ScopedEnv cache_{"XDG_CACHE_HOME", (dir_ / "cache").string()};
  const std::filesystem::path path_ = dir_ / "report.csv";
  const std::filesystem::path backups_ = dir_ / "cache" / "vintrel";
  const std::string old_ = OldLines();
  ino_t inode_ = 0;
};

// A write killed part of the way leaves a mixed file and a mark naming it beside the copy of
// the old content; undoing it brings back the old bytes in the same file, and nothing is left
// in the backup folder.
TEST_F(InterruptedWrites, AKilledInPlaceWriteIsFoundAndUndone) {
  ASSERT_TRUE(test::KillInPlaceWrite(path_, std::string(2u << 20, 'n'), [&] {
    ASSERT_EQ(Names(backups_).size(), 2u);
    const std::string copy = Names(backups_)[0];
    EXPECT_EQ(Names(backups_)[1], copy + ".writing");
    EXPECT_EQ(ReadAll(backups_ / Names(backups_)[1]), path_.string() + "\n");
    EXPECT_EQ(StatOf(backups_ / Names(backups_)[1]).st_mode & 07777, 0600u);
    // Still under way in the child: not an interrupted write.
    EXPECT_TRUE(FindInterruptedWrites(path_).empty());
  }));
  const std::string mixed = ReadAll(path_);
  ASSERT_EQ(mixed.size(), old_.size());
  EXPECT_TRUE(SameBytes(mixed.substr(0, 2u << 20), std::string(2u << 20, 'n')));

  const std::vector<InterruptedWrite> found = FindInterruptedWrites(path_);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].target, path_);
  EXPECT_TRUE(SameBytes(ReadAll(found[0].copy), old_));
  EXPECT_EQ(found[0].mark, MarkOf(found[0].copy));
  // By the other name of the same file, a path through "..", and among all of them; not for
  // another file.
  EXPECT_EQ(FindInterruptedWrites(dir_ / "link.csv").size(), 1u);
  EXPECT_EQ(FindInterruptedWrites(dir_ / "cache" / ".." / "report.csv").size(), 1u);
  EXPECT_EQ(FindInterruptedWrites().size(), 1u);
  WriteAll(dir_ / "other.csv", "x");
  EXPECT_TRUE(FindInterruptedWrites(dir_ / "other.csv").empty());

  ASSERT_TRUE(RestoreInterruptedWrite(found[0]));
  EXPECT_TRUE(SameBytes(ReadAll(path_), old_));
  EXPECT_EQ(StatOf(path_).st_ino, inode_);
  EXPECT_EQ(StatOf(path_).st_nlink, 2u);
  EXPECT_TRUE(SameBytes(ReadAll(dir_ / "link.csv"), old_));
  EXPECT_TRUE(std::filesystem::is_empty(backups_));
  EXPECT_TRUE(FindInterruptedWrites().empty());
}

// A second write killed over what the first left: undoing both, the last first, brings back
// the content from before the first.
TEST_F(InterruptedWrites, TwoKilledWritesAreUndoneToTheContentBeforeTheFirst) {
  ASSERT_TRUE(test::KillInPlaceWrite(path_, std::string(1u << 20, 'a')));
  ASSERT_TRUE(test::KillInPlaceWrite(path_, std::string(2u << 20, 'b')));
  const std::vector<InterruptedWrite> found = FindInterruptedWrites(path_);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(SameBytes(ReadAll(found[0].copy), old_));
  ASSERT_TRUE(RestoreInterruptedWrites(found));
  EXPECT_TRUE(SameBytes(ReadAll(path_), old_));
  EXPECT_TRUE(std::filesystem::is_empty(backups_));
}

// A complete write of the file makes it whole: the earlier marks go, their copies stay.
TEST_F(InterruptedWrites, ACompleteWriteDropsTheEarlierMarksAndKeepsTheirCopies) {
  ASSERT_TRUE(test::KillInPlaceWrite(path_, "new"));
  ASSERT_EQ(FindInterruptedWrites(path_).size(), 1u);
  const std::filesystem::path copy = FindInterruptedWrites(path_)[0].copy;
  ASSERT_TRUE(WriteWholeFile(path_, "whole"));
  EXPECT_TRUE(FindInterruptedWrites().empty());
  EXPECT_EQ(Names(backups_), std::vector<std::string>{copy.filename()});
  EXPECT_TRUE(SameBytes(ReadAll(copy), old_));
}

// Marks that lost their copy or their target, or that a writer killed while writing them left
// short, are passed over; undoing a write whose files went since says so, naming both.
TEST_F(InterruptedWrites, MarksWithoutTheirFilesArePassedOverAndNamedWhenUndone) {
  ASSERT_TRUE(test::KillInPlaceWrite(path_, "new"));
  const InterruptedWrite write = FindInterruptedWrites(path_).at(0);
  const std::string mark = ReadAll(write.mark);
  WriteAll(backups_ / "short.bak", "old");
  WriteAll(backups_ / "short.bak.writing", path_.string());  // no line end
  WriteAll(backups_ / "empty.bak", "old");
  WriteAll(backups_ / "empty.bak.writing", "");
  WriteAll(backups_ / "gone.bak", "old");
  WriteAll(backups_ / "gone.bak.writing", (dir_ / "gone.csv").string() + "\n");
  WriteAll(backups_ / "lost.bak.writing", path_.string() + "\n");
  EXPECT_EQ(FindInterruptedWrites().size(), 1u);

  std::filesystem::rename(write.copy, dir_ / "moved.bak");
  EXPECT_TRUE(FindInterruptedWrites().empty());
  Status s = RestoreInterruptedWrite(write);
  EXPECT_FALSE(s);
  EXPECT_EQ(s.message(),
            path_.string() + " を元に戻せません。保存前の内容の控え " + write.copy.string() + " が見つかりません。");
  EXPECT_EQ(ReadAll(write.mark), mark);

  std::filesystem::rename(dir_ / "moved.bak", write.copy);
  std::filesystem::rename(path_, dir_ / "elsewhere.csv");
  EXPECT_TRUE(FindInterruptedWrites().empty());
  s = RestoreInterruptedWrite(write);
  EXPECT_FALSE(s);
  EXPECT_EQ(s.message(), path_.string() + " を元に戻せません。ファイルが見つかりません。保存前の内容の控えは " +
                             write.copy.string() + " にあります。");
  EXPECT_TRUE(SameBytes(ReadAll(write.copy), old_));
}

}  // namespace
}  // namespace vintrel
