// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue_tools/catalogue_convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/codepage.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/reader.h"
#include "catalogue_tools/catalogue_check.h"
#include "tests/file_system.h"
#include "tests/support/requirements.h"
#include "tests/test_util.h"

namespace vintrel {
namespace {

using test::Sj;

// Turns catalogue texts into CP932 with CR LF line ends and checks the result at three levels:
// text in memory, file to file, and in place with the original kept as a backup. The sample
// catalogue is the yardstick: SampleAsUtf8WithLf re-encodes it, and conversion must give back the
// sample's exact bytes. The file tests work in temporary folders and check what is left there,
// including after a refusal or a full disk.
const std::string kSamplePath = VINTREL_SOURCE_DIR "/samples/VRstartup.txt";

// The sample catalogue as a Linux editor would save it: UTF-8 with a byte-order mark, LF ends.
std::string SampleAsUtf8WithLf() {
  // The sample itself must be CP932, since converted text is compared with its bytes. Without the
  // throw, undecodable bytes would leave an empty optional to be dereferenced below.
  const std::optional<std::string> utf8 = Cp932ToUtf8(test::ReadAll(kSamplePath));
  if (!utf8) throw std::runtime_error("the sample is not CP932");
  std::string out = "\xEF\xBB\xBF";
  // Dropping the CR bytes turns "a\r\nb" into "a\nb". Going byte by byte cannot split a character,
  // because the bytes of a multi-byte UTF-8 character are all 0x80 or above.
  for (char c : *utf8)
    if (c != '\r') out += c;
  return out;
}

TEST(ConvertCatalogueText, LineEndsAndEncodings) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // The first case mixes LF, lone CR and CR LF in one text, and its 「表」 ends in byte 0x5C, a
  // backslash, in CP932, so handling that takes bytes for ASCII would show here.
  const Case cases[] = {
      {"CP932 kept byte for byte, every line end made CR LF", Sj("表\na\rb\r\nc"), Sj("表\r\na\r\nb\r\nc")},
      {"a blank line between LF ends stays", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"UTF-8 without a mark", "社員\n一覧\n", Sj("社員\r\n一覧\r\n")},
      {"the UTF-8 mark dropped from ASCII", "\xEF\xBB\xBF[title]a\n", "[title]a\r\n"},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    const Status s = ConvertCatalogueText(c.in, out);
    EXPECT_TRUE(s) << c.what << ": " << s.message();
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST(ConvertCatalogueText, RefusalsNameTheLine) {
  struct Case {
    const char* what;
    std::string in;
    std::vector<std::string> named;  // parts of the message
  };
  // Line numbers count from 1: two LFs come before the emoji, hence 3行目. In the second case 0x82
  // opens a two-byte character, but a blank cannot be its second byte. The UTF-8 literal is split
  // because "\xBFa" would read the "a" as another hex digit. The UTF-16 text needs its length of
  // 6, or the string would end at the first NUL.
  const Case cases[] = {
      {"a character CP932 cannot hold", "[title]a\n[use]b\n[use]絵文字😀です\n", {"3行目", "「😀」", "U+1F600"}},
      {"bytes that are not CP932", "[title]a\r\n[use]\x82 b\r\n", {"2行目", "CP932"}},
      {"a UTF-8 mark before bytes that are not UTF-8",
       "\xEF\xBB\xBF"
       "a\n\xFF\n",
       {"2行目", "UTF-8"}},
      {"UTF-16", std::string("\xFF\xFE[\0t\0", 6), {"1行目", "UTF-16"}},
  };
  for (const Case& c : cases) {
    // Starts with text in it, so that the check for "" shows that a refusal empties the output
    // instead of leaving it alone.
    std::string out = "old";
    const Status s = ConvertCatalogueText(c.in, out);
    EXPECT_EQ(s.kind(), StatusKind::Refused) << c.what;
    EXPECT_EQ(out, "") << c.what;
    for (const std::string& part : c.named)
      EXPECT_NE(s.message().find(part), std::string::npos) << c.what << ": " << s.message();
  }
}

TEST(ConvertCatalogueFile, Utf8WithLfBecomesTheCatalogueTheProgramReads) {
  test::TempDir dir;
  test::WriteAll(dir / "in.txt", SampleAsUtf8WithLf());
  const ConvertResult r = ConvertCatalogueFile(dir / "in.txt", dir / "VRstartup.txt");
  ASSERT_EQ(r.outcome, ConvertOutcome::Written) << r.status.message();

  const std::string out = test::ReadAll(dir / "VRstartup.txt");
  EXPECT_EQ(out, test::ReadAll(kSamplePath));
  EXPECT_TRUE(CheckCatalogue(out).findings.empty());
  QPCatalogue converted, sample;
  ASSERT_TRUE(CatalogueFile(dir / "VRstartup.txt").Load(converted).ok());
  ASSERT_TRUE(CatalogueFile(kSamplePath).Load(sample).ok());
  EXPECT_EQ(converted, sample);
  // Two empty catalogues would also compare equal, so the equality above means something only when
  // entries were loaded.
  EXPECT_GT(converted.size(), 1u);
}

TEST(ConvertCatalogueFile, InAndOutTheSameFile) {
  test::TempDir dir;
  test::WriteAll(dir / "VRstartup.txt", "[title]社員\n[use]説明\n");
  // The input has to be read whole before the output replaces it; otherwise the text would be lost
  // here.
  const ConvertResult r = ConvertCatalogueFile(dir / "VRstartup.txt", dir / "VRstartup.txt");
  ASSERT_EQ(r.outcome, ConvertOutcome::Written) << r.status.message();
  EXPECT_EQ(test::ReadAll(dir / "VRstartup.txt"), Sj("[title]社員\r\n[use]説明\r\n"));
  // The lock file stays behind in the folder, but no temporary file and no backup does.
  EXPECT_EQ(test::Names(dir.path()), (std::vector<std::string>{".VRstartup.txt.lock", "VRstartup.txt"}));
}

TEST(ConvertCatalogueFile, FailuresWriteNothing) {
  test::TempDir dir;
  test::WriteAll(dir / "emoji.txt", "[title]a\n[use]😀\n");
  test::WriteAll(dir / "out.txt", "old content");
  test::WriteAll(dir / "good.txt", "[title]a\n");

  // The emoji is refused twice, once with an output file already there and once without, to show
  // that a refusal neither overwrites nor creates one.
  ConvertResult r = ConvertCatalogueFile(dir / "emoji.txt", dir / "out.txt");
  EXPECT_EQ(r.outcome, ConvertOutcome::Refused);
  EXPECT_EQ(r.status.kind(), StatusKind::Refused);
  EXPECT_NE(r.status.message().find("2行目"), std::string::npos) << r.status.message();
  EXPECT_EQ(test::ReadAll(dir / "out.txt"), "old content");

  r = ConvertCatalogueFile(dir / "emoji.txt", dir / "new.txt");
  EXPECT_EQ(r.outcome, ConvertOutcome::Refused);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.txt"));

  r = ConvertCatalogueFile(dir / "missing.txt", dir / "out.txt");
  EXPECT_EQ(r.outcome, ConvertOutcome::InUnreadable);
  EXPECT_NE(r.status.message().find((dir / "missing.txt").string() + " を読み込めません。ファイルがありません。"),
            std::string::npos)
      << r.status.message();

  r = ConvertCatalogueFile(dir.path(), dir / "out.txt");
  EXPECT_EQ(r.outcome, ConvertOutcome::InUnreadable) << "a folder is not read";

  // The input is convertible here, so the outcome can come only from the output side.
  r = ConvertCatalogueFile(dir / "good.txt", dir / "no-such-folder" / "out.txt");
  EXPECT_EQ(r.outcome, ConvertOutcome::OutNotWritten);
  EXPECT_FALSE(r.status.message().empty());
  EXPECT_EQ(test::ReadAll(dir / "out.txt"), "old content");
}

// The window's conversion: the original kept as the first free .bak name, the file converted in
// place; a refusal or a full disk writes nothing and leaves the file whole.
TEST(ConvertKeepingOriginal, KeepsTheOriginalBesideTheConvertedFile) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "VRstartup.txt";
  const std::string original = SampleAsUtf8WithLf();
  test::WriteAll(file, original);
  ::chmod(file.c_str(), 0640);
  // The first backup name has no number; the next ones count from 2. With a file, a folder and a
  // link put on the first three names below, .bak4 is the first free one.
  EXPECT_EQ(FreeBackupName(file), dir / "VRstartup.txt.bak");
  test::WriteAll(dir / "VRstartup.txt.bak", "older");
  std::filesystem::create_directory(dir / "VRstartup.txt.bak2");
  // A link is a name taken too, even one to nothing: it is not written through.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "VRstartup.txt.bak3");
  const std::filesystem::path backup = dir / "VRstartup.txt.bak4";
  EXPECT_EQ(FreeBackupName(file), backup);

  const KeptConversion kept = ConvertKeepingOriginal(file, original);
  ASSERT_TRUE(kept.status) << kept.status.message();
  EXPECT_FALSE(kept.changedTo);
  EXPECT_EQ(kept.backup, backup);
  EXPECT_EQ(test::ReadAll(backup), original);
  EXPECT_EQ(std::filesystem::status(backup).permissions(), static_cast<std::filesystem::perms>(0640));
  // Had the backup been written through the dangling link, its target would exist now.
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  EXPECT_EQ(test::ReadAll(file), test::ReadAll(kSamplePath));
  EXPECT_EQ(test::ReadAll(dir / "VRstartup.txt.bak"), "older");
  EXPECT_EQ(test::Names(dir.path()),
            (std::vector<std::string>{".VRstartup.txt.lock", "VRstartup.txt", "VRstartup.txt.bak", "VRstartup.txt.bak2",
                                      "VRstartup.txt.bak3", "VRstartup.txt.bak4"}));
}

// The file read again at the time of the conversion holds more than the question was about:
// nothing is written, and the caller learns what it holds now.
TEST(ConvertKeepingOriginal, AFileChangedSinceItWasReadIsLeftAlone) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "VRstartup.txt";
  const std::string original = SampleAsUtf8WithLf();
  test::WriteAll(file, original + "[mainbegin]\n");
  const KeptConversion kept = ConvertKeepingOriginal(file, original);
  // A changed file is not an error: the status is good although nothing was converted, so a caller
  // must look at changedTo as well.
  EXPECT_TRUE(kept.status);
  ASSERT_TRUE(kept.changedTo);
  EXPECT_EQ(*kept.changedTo, original + "[mainbegin]\n");
  EXPECT_EQ(test::ReadAll(file), original + "[mainbegin]\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "VRstartup.txt.bak"));
}

TEST(ConvertKeepingOriginal, FailuresLeaveTheFileAsItWas) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "VRstartup.txt";
  const std::string emoji = "[title]a\n[use]😀\n";
  test::WriteAll(file, emoji);
  const Status refused = ConvertKeepingOriginal(file, emoji).status;
  EXPECT_EQ(refused.kind(), StatusKind::Refused);
  // With a start position of 0, rfind can match only at the very beginning, so this tests how the
  // message starts.
  EXPECT_EQ(refused.message().rfind(file.string() + " は変換できません。2行目の文字 「😀」（U+1F600） は", 0), 0u)
      << refused.message();
  EXPECT_EQ(test::ReadAll(file), emoji);
  EXPECT_EQ(test::Names(dir.path()), (std::vector<std::string>{".VRstartup.txt.lock", "VRstartup.txt"}));

  test::TmpfsMount disk(64 * 1024);
  VINTREL_NEED_TMPFS(disk);
  const std::filesystem::path full = disk / "VRstartup.txt";
  // The text is 5 + 40,960 + 1 = 40,966 bytes. It fits once on the 65,536-byte disk, but a second
  // copy would bring the total to 81,932.
  const std::string large = "[use]" + std::string(40 * 1024, 'a') + "\n";
  test::WriteAll(full, large);
  const Status failed = ConvertKeepingOriginal(full, large).status;
  EXPECT_EQ(failed.kind(), StatusKind::Failed);
  // The path in the message is the backup's: the copy fails before the file itself is touched, and
  // the list of names below shows that no partial backup remains.
  EXPECT_EQ(failed.message(),
            (disk / "VRstartup.txt.bak").string() + " に書き込めません。ディスクの空き容量が足りません。");
  EXPECT_EQ(test::ReadAll(full), large);
  EXPECT_EQ(test::Names(disk.path()), (std::vector<std::string>{".VRstartup.txt.lock", "VRstartup.txt"}));
}

}  // namespace
}  // namespace vintrel
