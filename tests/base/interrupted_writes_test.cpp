// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/interrupted_writes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/backup_copy.h"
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

// A mark's content naming `target` as it is now: its device and inode, then its path.
std::string MarkText(const std::filesystem::path& target) {
  const struct stat st = StatOf(target);
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n" + target.string() + "\n";
}

class InterruptedWrites : public ::testing::Test {
 protected:
  // A file with a second link, so that FileWriter writes it in place.
  void SetUp() override {
    WriteAll(path_, old_);
    std::filesystem::create_hard_link(path_, dir_ / "link.csv");
    inode_ = StatOf(path_).st_ino;
  }

  // Puts a copy holding `content` and a mark naming the file into the backup folder, as
  // another user who may write there could; the write they describe, as found.
  InterruptedWrite Plant(const std::string& content, const std::string& name = "planted.bak") {
    std::filesystem::create_directories(backups_);
    std::filesystem::permissions(backups_, std::filesystem::perms::owner_all);
    WriteAll(backups_ / name, content);
    WriteAll(MarkOf(backups_ / name), MarkText(path_));
    return {path_, backups_ / name, MarkOf(backups_ / name), StatOf(path_).st_dev, inode_};
  }

  // A file only its owner (root) may read, for a planted link to aim at.
  std::filesystem::path Secret() {
    const std::filesystem::path secret = dir_ / "secret";
    WriteAll(secret, "root's secret");
    std::filesystem::permissions(secret, std::filesystem::perms::owner_read);
    return secret;
  }

  // The planted write is neither listed nor put back, and the file keeps its bytes.
  void ExpectNotRestored(const InterruptedWrite& planted, const std::string& what) {
    EXPECT_TRUE(FindInterruptedWrites().empty()) << what;
    EXPECT_TRUE(FindInterruptedWrites(path_).empty()) << what;
    EXPECT_FALSE(RestoreInterruptedWrite(planted)) << what;
    EXPECT_TRUE(SameBytes(ReadAll(path_), old_)) << what;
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
    EXPECT_EQ(ReadAll(backups_ / Names(backups_)[1]), MarkText(path_));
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

// Content planted where another user could put it is never put back: a backup folder that the
// group or others may write is not looked in (said, naming it), and in-place writes, which
// would have no trusted copy, refuse and leave the file as it was.
TEST_F(InterruptedWrites, AFolderOthersMayWriteIsNotUsed) {
  const InterruptedWrite ours = Plant("planted");
  ASSERT_EQ(FindInterruptedWrites().size(), 1u);  // in a folder of the user's alone it would be
  for (const auto mode :
       {std::filesystem::perms::all, std::filesystem::perms::owner_all | std::filesystem::perms::group_write,
        std::filesystem::perms::owner_all | std::filesystem::perms::others_write |
            std::filesystem::perms::sticky_bit}) {
    const std::string what = std::to_string(static_cast<int>(mode));
    std::filesystem::permissions(backups_, mode);
    ExpectNotRestored(ours, what);
    const std::string why = "控えのフォルダ " + backups_.string() + " は他のユーザーも書き込めるので使いません。";
    EXPECT_EQ(CheckBackupFolder().message(), why) << what;
    EXPECT_EQ(CheckInterruptedWritesFolder().message(),
              why + "途中で止まった保存を元に戻す控えも、そこからは読みません。")
        << what;
    const Status written = WriteWholeFile(path_, "new");
    EXPECT_EQ(written.kind(), StatusKind::Refused) << what;
    EXPECT_EQ(written.message(), "元の内容の控えを作成できません。" + why) << what;
    EXPECT_TRUE(SameBytes(ReadAll(path_), old_)) << what;
    EXPECT_EQ(Names(backups_), (std::vector<std::string>{"planted.bak", "planted.bak.writing"})) << what;
  }
}

// The same from another real user: their folder, or their mark or copy in the user's own
// folder, is not read back, and their folder is not written in.
TEST_F(InterruptedWrites, AnotherUsersFolderOrFilesAreNotReadBack) {
  const test::OtherUser other;
  VINTREL_NEED_OTHER_USER(other);
  const InterruptedWrite planted = Plant("planted");
  ASSERT_EQ(FindInterruptedWrites().size(), 1u);

  other.Own(planted.mark);
  ExpectNotRestored(planted, "their mark");
  ASSERT_EQ(::lchown(planted.mark.c_str(), ::geteuid(), ::getegid()), 0);
  other.Own(planted.copy);
  ExpectNotRestored(planted, "their copy");

  other.Own(planted.mark);
  other.Own(backups_);
  ExpectNotRestored(planted, "their folder");
  const std::string why = "控えのフォルダ " + backups_.string() + " は他のユーザーのものなので使いません。";
  EXPECT_EQ(CheckBackupFolder().message(), why);
  const Status written = WriteWholeFile(path_, "new");
  EXPECT_EQ(written.kind(), StatusKind::Refused);
  EXPECT_EQ(written.message(), "元の内容の控えを作成できません。" + why);
  EXPECT_TRUE(SameBytes(ReadAll(path_), old_));
  EXPECT_EQ(Names(backups_), (std::vector<std::string>{"planted.bak", "planted.bak.writing"}));
}

// In the user's own folder: a mark or copy that is a link (to a file only root may read), a
// mark of the earlier form that names a path alone, and a mark whose device and inode are not
// the file at its path now are passed over and not restored over.
TEST_F(InterruptedWrites, ALinkAnOldMarkOrAnotherFileAtThePathIsNotRestoredOver) {
  const InterruptedWrite planted = Plant("planted");
  const std::filesystem::path secret = Secret();
  std::filesystem::remove(planted.copy);
  std::filesystem::create_symlink(secret, planted.copy);
  ExpectNotRestored(planted, "a copy that is a link");
  EXPECT_EQ(RestoreInterruptedWrite(planted).message(), path_.string() + " を元に戻せません。保存前の内容の控え " +
                                                            planted.copy.string() +
                                                            " は自分の通常のファイルではないため使いません。");

  std::filesystem::remove(planted.copy);
  WriteAll(planted.copy, "planted");
  WriteAll(dir_ / "mark", MarkText(path_));
  std::filesystem::remove(planted.mark);
  std::filesystem::create_symlink(dir_ / "mark", planted.mark);
  ExpectNotRestored(planted, "a mark that is a link");

  std::filesystem::remove(planted.mark);
  WriteAll(planted.mark, path_.string() + "\n");
  ExpectNotRestored(planted, "a mark of the earlier form");
  EXPECT_EQ(ReadAll(planted.copy), "planted");  // left for the user to find

  WriteAll(dir_ / "other.csv", "other");
  WriteAll(planted.mark,
           MarkText(dir_ / "other.csv").substr(0, MarkText(dir_ / "other.csv").find('\n') + 1) + path_.string() + "\n");
  ExpectNotRestored(planted, "another file's device and inode");
}

// A real interrupted write, found and offered; before the answer comes, its copy is swapped for
// a link to a file only root may read, or another file takes the target's name: neither is
// restored, and the message says why.
TEST_F(InterruptedWrites, ACopySwappedForALinkOrATargetReplacedAfterTheLookIsNotRestored) {
  ASSERT_TRUE(test::KillInPlaceWrite(path_, std::string(1u << 20, 'n')));
  const std::string mixed = ReadAll(path_);
  const InterruptedWrite write = FindInterruptedWrites(path_).at(0);
  std::filesystem::rename(write.copy, dir_ / "kept.bak");
  std::filesystem::create_symlink(Secret(), write.copy);
  Status s = RestoreInterruptedWrite(write);
  EXPECT_EQ(s.message(), path_.string() + " を元に戻せません。保存前の内容の控え " + write.copy.string() +
                             " は自分の通常のファイルではないため使いません。");
  EXPECT_TRUE(SameBytes(ReadAll(path_), mixed));
  EXPECT_TRUE(std::filesystem::is_symlink(write.copy));
  EXPECT_TRUE(std::filesystem::exists(write.mark));

  std::filesystem::remove(write.copy);
  std::filesystem::rename(dir_ / "kept.bak", write.copy);
  WriteAll(dir_ / "new.csv", "a new file");
  std::filesystem::rename(dir_ / "new.csv", path_);
  s = RestoreInterruptedWrite(write);
  EXPECT_EQ(s.message(), path_.string() +
                             " を元に戻せません。保存が止まったときのファイルとは別のファイルに置き換えられています。"
                             "保存前の内容の控えは " +
                             write.copy.string() + " にあります。");
  EXPECT_EQ(ReadAll(path_), "a new file");
  EXPECT_TRUE(FindInterruptedWrites().empty());
}

}  // namespace
}  // namespace vintrel
