// SPDX-License-Identifier: GPL-3.0-or-later
// vintrel-batch as a scheduler runs it: exit statuses with their messages, an existing target
// left whole and no temporary file after every failure, SIGINT/SIGTERM during a long run, the
// progress line, and no display or widget library needed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "base/interrupted_writes.h"
#include "base/unique_fd.h"
#include "catalogue/catalogue_lock.h"
#include "export/excel_export.h"
#include "export/xlsx_export.h"
#include "query/run_errors.h"
#include "report/run_workflow.h"
#include "tests/batch/batch_catalogue.h"
#include "tests/batch/batch_process.h"
#include "tests/file_system.h"
#include "tests/interrupted_write.h"
#include "tests/support/process.h"
#include "tests/support/requirements.h"

namespace vintrel {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer macro is turned into a name of this file because two places far apart depend on
// it, the record count below and the memory bound in the streaming test, and both must switch
// together.
#define VINTREL_ASAN 1
#endif

// The records of the streaming test. Under AddressSanitizer a run is many times slower and freed
// memory waits in its quarantine: a million records check the streamed bytes there, and the
// memory bound is the normal build's.
#ifdef VINTREL_ASAN
constexpr std::uintmax_t kStreamedRecords = 1000000;
#else
// The streaming test computes the size of the exported file from this number, and the query built
// in SetUp ends at it, so a change here needs no other edit. The bound on peak memory was chosen
// for this count, though, and says less with a smaller one.
constexpr std::uintmax_t kStreamedRecords = 10000000;
#endif

using test::MakeQuery;

// Written into a target before a run that has to fail. Reading the same text back afterwards shows
// that the program neither emptied nor partly replaced the file.
constexpr const char* kOld = "old content";

// Each test starts the real program on a catalogue whose queries are built to reach one outcome
// apiece: a refusal, a failed connection, an endless run, or a result of known size. The tests
// then judge the exit status, the printed text and what stands in the output folder. They share no
// state beyond what SetUp writes, because GoogleTest constructs the fixture anew for every test.
class BatchProgramTest : public ::testing::Test {
 protected:
  // The order of the AddQuery calls matters: the --list test compares the start of the listing, up
  // to 無限, with these titles in this order. A query inserted before 無限 changes that expected text.
  void SetUp() override {
    test::MakeSqliteDb(folders_.catalogueDir() / "sample.db", test::kMixedData);
    QPCatalogue catalogue;
    const std::string kind = "試験";
    catalogue.AddQuery(test::Sj(kind), MakeQuery("一覧", {}, "SELECT * FROM t ORDER BY ID"));
    // The second statement holds the forbidden word. The run has to be refused with exit 3 before
    // a target is touched.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("禁止", {}, "SELECT * FROM t;\nDELETE FROM t"));
    catalogue.AddQuery(test::Sj(kind), MakeQuery("空欄", {}, " "));
    // The stored value is empty, so a plain run is refused as blank. With a value given it yields
    // one record whose bytes are known, which makes it the cheap successful run of many tests
    // below.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("値", {{"値", ""}}, "SELECT '【値】' AS v"));
    // Port 1 of the local machine normally has no listener, so the connection is refused at once
    // and the test needs no network or server.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("接続失敗", {}, "SELECT 1",
                                                 "Provider=PostgreSQL;Data Source=127.0.0.1;Port=1;"
                                                 "Initial Catalog=x;User ID=u;Password=p"));
    // Runs without end and yields no record, as the progress test's "0 件取得" expects. It ends by a
    // time-out or a signal.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("無限", {}, test::kEndless));
    // Endless too, but with records from the start. The padding to 50 digits makes a CSV line at
    // least 58 bytes long, so the temporary file reaches the 4 MiB that the kill test waits for
    // after fewer than 73,000 records.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("流れ続ける", {},
                                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                                 "FROM c) SELECT x, printf('%050d', x) FROM c"));
    // The recursion adds x + 1 while x is below the limit, so x runs from 1 to the limit itself
    // and the result has exactly kStreamedRecords records. With a limit of 3, rows 1 and 2 each
    // add one more and row 3 adds none.
    const std::string streamed = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                 std::to_string(kStreamedRecords) + ") SELECT x, 'name ' || x AS name FROM c";
    catalogue.AddQuery(test::Sj(kind), MakeQuery("流れる", {}, streamed.c_str()));
    // The condition x < 65533 gives 65,533 records, the count that the XLS case expects to be
    // refused.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("大量", {},
                                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                                 "FROM c WHERE x < 65533) SELECT x FROM c"));
    // 20,000 records with 100 digits each make more than 2 MB of CSV, about eight times the 256
    // KiB disk of the full-disk cases, so the write fails midway and not at its first byte.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("長い行", {},
                                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                                 "FROM c WHERE x < 20000) SELECT x, printf('%0100d', x) FROM c"));
    // An xlsx sheet has 1,048,576 rows. As many records leave no row for the column names.
    catalogue.AddQuery(test::Sj(kind), MakeQuery("xlsx超過", {},
                                                 "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                                 "FROM c WHERE x < 1048576) SELECT x FROM c"));
    // The number stands in the SQL without quotes while the others are quoted, so a value that is
    // not normalised to a plain number would break the statement itself.
    QPRec typed = MakeQuery("型", {{"日", "2024-01-01"}, {"数", "1"}, {"区分", "A"}, {"課", "x"}},
                            "SELECT '【日】' AS d, 【数】 AS n, '【区分】' AS k, '【課】' AS c");
    // A doubled bar stands for a bar inside a value: A|B||C offers the two values "A" and "B|C",
    // not three. The list query names a table that the test does not expect to be read, since a
    // typed value is accepted without running it.
    typed.TypeLines = {test::Sj("【日】date:yyyy/MM/dd"), test::Sj("【数】number"), test::Sj("【区分】list:A|B||C"),
                       test::Sj("【課】query:SELECT code FROM nowhere")};
    // Filed under a category of its own, which Args() cannot reach because it fixes 試験. The typed
    // test therefore builds its own command line.
    catalogue.AddQuery(test::Sj("型"), typed);
    folders_.WriteCatalogue(catalogue);
  }

  // The caller's options come after the catalogue, category and title, so a test states just what
  // differs in its run.
  std::vector<std::string> Args(const char* title, std::vector<std::string> more) const {
    std::vector<std::string> args{"--catalogue", folders_.cataloguePath().string(), "--category", "試験", "--title",
                                  title};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // Keeps the catalogue, the folder the program starts in and the output folder apart. A stray
  // file in the start folder or beside a target can then be told from the test's own files.
  test::BatchFolders folders_;
};

// A table of failing runs, each against a target that already exists. The statuses fall into
// groups: 2 for something that cannot be found or read, 3 for a refusal, 4 for the database or a
// time-out, 5 for a file that could not be saved. Every case gets the same four checks, so a new
// failure needs one more row here.
TEST_F(BatchProgramTest, ExitStatusesLeaveAnExistingTargetWholeAndNoTemporaryFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after the catalogue; "TARGET" is the output file
    int exitCode;
    std::string message;  // found in standard error
    bool fullDisk = false;
  };
  const std::string catalogue = folders_.cataloguePath().string();
  const std::vector<std::string> query = {"--catalogue", catalogue, "--category", "試験"};
  // Works on a copy of the common options, so the rows of the table do not add to one another's
  // arguments.
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = query;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const std::vector<Case> cases = {
      {"unknown title", with({"--title", "ない", "--csv", "TARGET"}), 2,
       "カテゴリ「試験」にクエリー「ない」がありません。"},
      {"a title typed wrong", with({"--title", "一", "--csv", "TARGET"}), 2,
       "にクエリー「一」がありません。\n近い名前: 「一覧」"},
      {"a category typed wrong",
       {"--catalogue", catalogue, "--category", "試", "--title", "一覧", "--csv", "TARGET"},
       2,
       "カテゴリ「試」がありません。\n近い名前: 「試験」\nすべての名前は --list で表示できます。"},
      {"unknown category",
       {"--catalogue", catalogue, "--category", "ない", "--title", "一覧", "--csv", "TARGET"},
       2,
       "カテゴリ「ない」がありません。"},
      {"unknown parameter", with({"--title", "値", "--param", "ない=1", "--csv", "TARGET"}), 2,
       "クエリー「値」にパラメータ「ない」がありません。"},
      {"no catalogue",
       {"--catalogue", "missing.txt", "--category", "試験", "--title", "一覧", "--csv", "TARGET"},
       2,
       "クエリー設定ファイルが読み込めませんでした。"},
      {"forbidden word", with({"--title", "禁止", "--csv", "TARGET"}), 3, std::string(kForbiddenWordText)},
      {"blank SQL", with({"--title", "空欄", "--csv", "TARGET"}), 3, std::string(kBlankSqlText)},
      {"blank parameter", with({"--title", "値", "--csv", "TARGET"}), 3,
       std::string(kBlankParameterRefusal) +
           "\n空欄のパラメータ: 「値」\n空欄のままでも実行するには --allow-blank を付けてください。"},
      {"blank parameter given", with({"--title", "値", "--param", "値=", "--csv", "TARGET"}), 3,
       std::string(kBlankParameterRefusal)},
      {"not CP932", with({"--title", "値", "--param", "値=😀", "--csv", "TARGET"}), 3,
       "パラメータ「値」の値に使用できない文字"},
      {"a line break", with({"--title", "値", "--param", "値=a\nb", "--csv", "TARGET"}), 3,
       "パラメータ「値」の値に使用できない文字"},
      {"EOF character", with({"--title", "値", "--param", "値=a\x1A", "--csv", "TARGET"}), 3, "使用できない文字"},
      {"failed connection", with({"--title", "接続失敗", "--csv", "TARGET"}), 4,
       "データベースのサーバーに接続できませんでした。"},
      {"time-out", with({"--title", "無限", "--timeout", "1", "--csv", "TARGET"}), 4, "コマンドの時間切れ（1 秒）"},
      {"65,533 records to XLS", with({"--title", "大量", "--xls", "TARGET"}), 3, std::string(kExcelLimitMessage)},
      {"disk full", with({"--title", "長い行", "--csv", "TARGET"}), 5, "を保存できません。", true},
      {"1,048,576 records to xlsx", with({"--title", "xlsx超過", "--xlsx", "TARGET"}), 3,
       std::string(kXlsxLimitMessage)},
      {"disk full for xlsx", with({"--title", "長い行", "--xlsx", "TARGET"}), 5, "を保存できません。", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop, so a mount lasts for one case and the next full-disk case starts
    // with an empty disk.
    std::optional<test::TmpfsMount> tmpfs;
    std::filesystem::path folder = folders_.output();
    if (c.fullDisk) {
      tmpfs.emplace(256 * 1024);
      if (!tmpfs->mounted()) {
        // Mounting needs rights the test may not have. The case is left out with a printed line
        // and continue, because GTEST_SKIP would return from the whole test and drop the remaining
        // cases.
        std::cout << "[ SKIPPED  ] " << c.what << ": " << tmpfs->why() << "\n";
        continue;
      }
      folder = tmpfs->path();
    }
    // The target lies on the small disk itself when there is one, since the save has to run out of
    // space where the file stands.
    const std::filesystem::path target = folder / "target";
    test::WriteAll(target, kOld);
    std::vector<std::string> args = c.args;
    // Replaced in the copy of the arguments, as the real path is known only now: it depends on
    // whether this case uses the mounted disk. Only an argument that is exactly TARGET is
    // exchanged.
    for (std::string& a : args)
      if (a == "TARGET") a = target.string();
    const test::BatchResult run = test::RunBatch(args, folders_.caller());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadAll(target), kOld);
    // A temporary file left beside the target would appear as a second name here, whatever it is
    // called.
    EXPECT_EQ(test::Names(folder), std::vector<std::string>{"target"});
    std::filesystem::remove(target);
  }
}

// A target that is no file to write is a file that could not be saved (5), for every format;
// a statement the ODBC path refuses is a refusal (3), as on the other paths.
TEST_F(BatchProgramTest, TargetsThatCannotBeWrittenExitFiveAndTheOdbcPathsRefusalsThree) {
  const std::filesystem::path folder = folders_.output() / "folder";
  std::filesystem::create_directory(folder);
  // Opening a FIFO for writing blocks until a reader comes, and there is none here. The program
  // has to recognise it beforehand, or the run would hang until the guard ends it.
  const std::filesystem::path fifo = folders_.output() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // These three need no special rights. Their number serves as a mark further down: a list still
  // of size 3 means that the read-only disk could not be set up.
  std::vector<std::filesystem::path> targets{folder, fifo, "/dev/null"};
  test::TmpfsMount readOnly(64 * 1024);
  if (readOnly.mounted()) {
    test::WriteAll(readOnly / "old.csv", kOld);
    // The old file has to be written before the disk becomes read-only. The two targets on it
    // cover replacing an existing file and creating a new one.
    if (readOnly.MakeReadOnly()) targets.insert(targets.end(), {readOnly / "old.csv", readOnly / "new.csv"});
  }
  if (targets.size() == 3) std::cout << "[ SKIPPED  ] the read-only file system: " << readOnly.why() << "\n";
  for (const std::filesystem::path& target : targets) {
    // Four formats for three targets give 12 runs, or 20 when the read-only disk adds its two.
    for (const char* format : {"--csv", "--xls", "--xlsx", "--csv-utf8"}) {
      SCOPED_TRACE(target.string() + " " + format);
      const test::BatchResult run = test::RunBatch(Args("一覧", {format, target.string()}), folders_.caller());
      EXPECT_EQ(run.exitCode, 5) << run.err;
      EXPECT_NE(run.err.find("ファイル " + target.string() + " を保存できません。"), std::string::npos) << run.err;
    }
  }
  // Given a directory as its target, the program might put a file into it. It has to stay empty.
  EXPECT_EQ(test::Names(folder), std::vector<std::string>{});
  if (targets.size() > 3) {
    EXPECT_EQ(test::ReadAll(readOnly / "old.csv"), kOld);
  }

  // Takes the place of the catalogue from SetUp, so the queries used above are gone from here on.
  // The statement holds two SELECTs and goes through an ODBC connection string.
  QPCatalogue catalogue;
  catalogue.AddQuery(test::Sj("試験"), MakeQuery("二つの文", {}, "SELECT 1; SELECT 2",
                                                 "DRIVER={SQLite3 ODBC Driver};Database=sample.db"));
  folders_.WriteCatalogue(catalogue);
  const std::filesystem::path target = folders_.output() / "refused.csv";
  const test::BatchResult run = test::RunBatch(Args("二つの文", {"--csv", target.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_FALSE(std::filesystem::exists(target));
}

// When the spreadsheet library fails underneath on a full disk, standard error still holds
// the sentence that names the file and the cause (the library's own English lines may come
// before it), and the file that was there stays whole.
TEST_F(BatchProgramTest, AFullDiskForXlsxNamesTheFileAndTheCauseAndKeepsTheOldFile) {
  test::TmpfsMount tmpfs(256 * 1024);
  VINTREL_NEED_TMPFS(tmpfs);
  const std::filesystem::path target = tmpfs.path() / "full.xlsx";
  test::WriteAll(target, kOld);
  const test::BatchResult run = test::RunBatch(Args("長い行", {"--xlsx", target.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 5);
  // Stricter than the full-disk case of the table, which looks for を保存できません。 alone: here the path,
  // the cause and the line end must follow one another in one piece.
  EXPECT_NE(run.err.find("ファイル " + target.string() + " を保存できません。ディスクの空き容量が足りません。\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(test::ReadAll(target), kOld);
}

TEST_F(BatchProgramTest, AllowBlankAnswersTheQuestionAndStoredValuesStay) {
  const std::filesystem::path target = folders_.output() / "blank.csv";
  test::BatchResult run = test::RunBatch(Args("値", {"--allow-blank", "--csv", target.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The heading and one record holding an empty string: a blank value is written as two quotes,
  // not as a missing field.
  EXPECT_EQ(test::ReadAll(target), "\"v\"\r\n\"\"\r\n");
  EXPECT_EQ(run.err, "");

  // A later --param for the same name wins; the catalogue file is never written.
  const std::string before = test::ReadAll(folders_.cataloguePath());
  // The target now exists from the run before, so this run also covers replacing a file with a
  // successful export.
  run =
      test::RunBatch(Args("値", {"--param", "値=一", "--param", "値=二", "--csv", target.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::ReadAll(target), "\"v\"\r\n\"" + test::Sj("二") + "\"\r\n");
  EXPECT_EQ(test::ReadAll(folders_.cataloguePath()), before);
}

// A target whose earlier in-place write was killed gets its old content back before it is
// written again (in place, keeping its links), and standard error names both files.
TEST_F(BatchProgramTest, AnInterruptedWriteOfTheTargetIsUndoneBeforeItIsWritten) {
  test::TempDir home;
  const std::string cache = (home / "cache").string();
  // Sets the folder for this process, in which the write is killed and the interrupted write is
  // looked up. The program starts with a bare environment and does not inherit it, so the same
  // folder is passed to it again below.
  const test::ScopedEnv env("XDG_CACHE_HOME", cache);
  const std::filesystem::path target = folders_.output() / "report.csv";
  test::WriteAll(target, std::string(3u << 20, 'o'));
  // The second link is what makes the save write in place: replacing the file by a rename would
  // leave shared.csv with the old content under the old inode.
  std::filesystem::create_hard_link(target, folders_.output() / "shared.csv");
  const ino_t inode = test::StatOf(target).st_ino;
  ASSERT_TRUE(test::KillInPlaceWrite(target, std::string(1u << 20, 'x')));
  const std::vector<InterruptedWrite> found = FindInterruptedWrites(target);
  // Confirms that the killed write really left a copy to restore from. Without this the run below
  // could succeed with nothing to undo.
  ASSERT_EQ(found.size(), 1u);

  const test::BatchResult run = test::RunBatch(Args("値", {"--param", "値=一", "--csv", target.string()}),
                                               folders_.caller(), {"XDG_CACHE_HOME=" + cache});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The whole of standard error is compared, so the restoring is reported once and nothing else is
  // said.
  EXPECT_EQ(run.err, target.string() + " の保存が途中で止まっていたため、控え " + found[0].copy.string() +
                         " から元に戻しました。\n");
  const std::string csv = "\"v\"\r\n\"" + test::Sj("一") + "\"\r\n";
  // Read through the other link: it shows the new content only if both names still share one
  // inode. The export is far shorter than the 3 MiB restored before it, so an exact match also
  // shows that the file was cut to its new length.
  EXPECT_EQ(test::ReadAll(folders_.output() / "shared.csv"), csv);
  EXPECT_EQ(test::StatOf(target).st_ino, inode);
  // Both the copy and its mark have to be gone once the new content is written, or the next run
  // would undo a save that had succeeded.
  EXPECT_TRUE(std::filesystem::is_empty(home / "cache" / "vintrel"));
}

// A copy and its mark planted in the backup folder, naming the output file by its path, device
// and inode, are not "restored" into it, not even when the query then fails: not from another
// user's folder or one others may write (said, naming the folder; a write in place, which would
// need a copy there, is refused), nor a copy that is a link to a file only root may read.
TEST_F(BatchProgramTest, ContentPlantedInTheBackupFolderIsNotRestoredIntoTheOutput) {
  // The cases give files to another user, which an ordinary account may not do, so the test
  // depends on the rights it runs with.
  const test::OtherUser other;
  VINTREL_NEED_OTHER_USER(other);
  struct Case {
    const char* what;
    bool theirs;
    std::filesystem::perms mode;
    bool linkedCopy;
    std::string why;  // about the folder, empty when it is used
  };
  const std::vector<Case> cases = {
      {"another user's folder", true, std::filesystem::perms::owner_all, false,
       "は他のユーザーのものなので使いません。"},
      {"a folder others may write", false, std::filesystem::perms::all, false,
       "は他のユーザーも書き込めるので使いません。"},
      {"a copy that is a link", false, std::filesystem::perms::owner_all, true, ""},
  };
  const std::filesystem::path target = folders_.output() / "report.csv";
  const std::filesystem::path secret = folders_.output() / "secret";
  test::WriteAll(secret, "root's secret");
  std::filesystem::permissions(secret, std::filesystem::perms::owner_read);
  for (const Case& c : cases) {
    // A new cache folder for each case, so the owner, mode and planted files of one case do not
    // reach the next.
    test::TempDir home;
    const std::filesystem::path folder = home / "cache" / "vintrel";
    const std::vector<std::string> env = {"XDG_CACHE_HOME=" + (home / "cache").string()};
    std::filesystem::create_directories(folder);
    test::WriteAll(target, kOld);
    // Taken after the target is written, because the mark has to name the file as it is now. A
    // mark with another device or inode could be ignored for that reason, and the test would pass
    // without reaching the checks on the folder and the link.
    const struct stat st = test::StatOf(target);
    if (c.linkedCopy)
      std::filesystem::create_symlink(secret, folder / "report.csv.bak");
    else
      test::WriteAll(folder / "report.csv.bak", "planted");
    // The mark holds the device and inode on its first line and the path on its second, for
    // example "2049 131" and then "/tmp/out/report.csv".
    test::WriteAll(folder / "report.csv.bak.writing",
                   std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n" + target.string() + "\n");
    if (c.theirs)
      for (const auto& name : {folder, folder / "report.csv.bak", folder / "report.csv.bak.writing"}) other.Own(name);
    // The mode is set last, after the folder and its files are complete and have their owner.
    std::filesystem::permissions(folder, c.mode);
    const std::string folderMessage = c.why.empty() ? "" : "控えのフォルダ " + folder.string() + " " + c.why;

    // A query that cannot connect writes nothing itself, so a changed target could come only from
    // the planted copy.
    test::BatchResult run = test::RunBatch(Args("接続失敗", {"--csv", target.string()}), folders_.caller(), env);
    EXPECT_EQ(run.exitCode, 4) << c.what << run.err;
    EXPECT_EQ(test::ReadAll(target), kOld) << c.what;
    // rfind with position 0 tests whether the text starts with the message: the folder is reported
    // before the failed connection. In the link case the expected prefix is empty and matches at
    // 0, as no message about the folder is asked for.
    EXPECT_EQ(
        run.err.rfind(
            folderMessage + (c.why.empty() ? "" : "途中で止まった保存を元に戻す控えも、そこからは読みません。\n"), 0),
        0u)
        << c.what << run.err;
    // The planted files stay as they are. The program does not tidy up what it refuses to use.
    EXPECT_EQ(test::Names(folder), (std::vector<std::string>{"report.csv.bak", "report.csv.bak.writing"})) << c.what;
    // The case with the link ends here: its folder is used, so the refusal checked below does not
    // apply to it.
    if (c.why.empty()) continue;

    // With a second link the next run has to write in place, and for that it needs a copy of the
    // old content in the refused folder. It must give up with exit 5 before it changes the target.
    std::filesystem::create_hard_link(target, folders_.output() / "shared.csv");  // written in place
    run = test::RunBatch(Args("値", {"--param", "値=一", "--csv", target.string()}), folders_.caller(), env);
    EXPECT_EQ(run.exitCode, 5) << c.what << run.err;
    EXPECT_NE(run.err.find("元の内容の控えを作成できません。" + folderMessage), std::string::npos) << c.what << run.err;
    EXPECT_EQ(test::ReadAll(target), kOld) << c.what;
    EXPECT_EQ(test::Names(folder), (std::vector<std::string>{"report.csv.bak", "report.csv.bak.writing"})) << c.what;
    // Removed so that the next case can create the link again, since create_hard_link throws when
    // the name exists, and so that its first run finds a target with one link.
    std::filesystem::remove(folders_.output() / "shared.csv");
  }
}

TEST_F(BatchProgramTest, AFullWidthValueIsPointedOutAndStillUsed) {
  const std::filesystem::path target = folders_.output() / "wide.csv";
  const test::BatchResult run =
      test::RunBatch(Args("値", {"--param", "値=２０", "--csv", target.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("パラメータ「値」: 全角文字が含まれています"), std::string::npos) << run.err;
  // This parameter has no type, so the full-width digits reach the file as they were given. A
  // typed number is turned into plain digits instead, as the next test shows.
  EXPECT_EQ(test::ReadAll(target), "\"v\"\r\n\"" + test::Sj("２０") + "\"\r\n");
}

// Typed parameters: --param values normalised as the window's editors leave them, then judged
// by the run's checks; a database list's SQL is never run.
TEST_F(BatchProgramTest, TypedValuesAreNormalisedAndJudged) {
  const std::filesystem::path target = folders_.output() / "typed.csv";
  const auto run = [&](std::vector<std::string> params) {
    std::vector<std::string> args{
        "--catalogue",  folders_.cataloguePath().string(), "--category", "型", "--title", "型", "--csv",
        target.string()};
    for (const std::string& param : params) args.insert(args.end(), {"--param", param});
    return test::RunBatch(args, folders_.caller());
  };
  // Year 1 of 令和 is 2019, so 令和6年 is 2018 + 6 = 2024, and the day is padded to 2024/01/05. The
  // full-width －２０．５ becomes -20.5, B|C is one value of the list, and 課 takes a value that no list
  // was read to confirm.
  test::BatchResult done = run({"日=令和6年1月5日", "数=－２０．５", "区分=B|C", "課=どれでも"});
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_EQ(test::ReadAll(target),
            test::Sj("\"d\",\"n\",\"k\",\"c\"\r\n\"2024/01/05\",\"-20.5\",\"B|C\",\"どれでも\"\r\n"));

  struct Case {
    std::string param;
    std::string message;
  };
  // Each value is close to a valid one: 2024 is a leap year but February still ends on the 29th,
  // 1,000 has a separator, and C is merely the end of the value B|C.
  const Case refused[] = {
      {"日=2024/02/30", "パラメータ「日」は日付（yyyy/MM/dd）で入力してください。"},
      {"数=1,000", "パラメータ「数」は数値で入力してください。"},
      {"区分=C", "パラメータ「区分」は一覧の値（A|B||C）から選んでください。"},
  };
  for (const Case& c : refused) {
    // The accepted run above wrote this file. It is removed first so that its absence afterwards
    // says something about the refused run.
    std::filesystem::remove(target);
    done = run({c.param});
    EXPECT_EQ(done.exitCode, 3) << c.param;
    // Compared in full: the parameters that were not given keep their stored values, and those
    // draw no complaint, not even the stored date 2024-01-01 with its hyphens.
    EXPECT_EQ(done.err, c.message + "\n") << c.param;
    EXPECT_FALSE(std::filesystem::exists(target)) << c.param;
  }

  // --list gives the kind of typed parameters only.
  done = test::RunBatch({"--catalogue", folders_.cataloguePath().string(), "--list"}, folders_.caller());
  // An untyped parameter ends after its remark, while a typed one has a fourth column. For a
  // database list that column says just "query", without the SQL.
  EXPECT_NE(done.out.find("\t値\n\t\t値\t\t備考\n"), std::string::npos) << done.out;
  EXPECT_NE(done.out.find("型\n\t型\n\t\t日\t2024-01-01\t備考\tdate:yyyy/MM/dd\n\t\t数\t1\t備考\tnumber\n"
                          "\t\t区分\tA\t備考\tlist:A|B||C\n\t\t課\tx\t備考\tquery\n"),
            std::string::npos)
      << done.out;
}

// The catalogue tools: --check reports and exits 0, 3 or 2; --convert writes CP932 with CR LF.
TEST_F(BatchProgramTest, CheckAndConvertTellTheirOutcomeInTheExitStatus) {
  const std::filesystem::path dir = folders_.output();
  const std::filesystem::path sample = VINTREL_SOURCE_DIR "/samples/VRstartup.txt";
  const std::string good = test::ReadAll(sample);
  std::string lfUtf8 = *Cp932ToUtf8(good);
  // Erases the CR of one CR LF pair per round and leaves the LF, so "a\r\nb" becomes "a\nb". The
  // loop ends when no pair is left.
  for (std::size_t at; (at = lfUtf8.find("\r\n")) != std::string::npos;) lfUtf8.erase(at, 1);
  // The three bytes in front are the UTF-8 byte order mark. The text is that of the sample, so
  // this file differs from a good catalogue in encoding and line ends alone.
  test::WriteAll(dir / "utf8.txt", "\xEF\xBB\xBF" + lfUtf8);
  test::WriteAll(dir / "bad.txt", "\xEF\xBB\xBF" + test::Sj("[mainbegin]") + "\n[category]\xF0\x9F\x98\x80\n");

  test::BatchResult run = test::RunBatch({"--check", sample.string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Notes are counted, not reported: the check still passes.
  test::WriteAll(dir / "notes.txt", test::Sj("■ 営業部用\r\n") + good);
  run = test::RunBatch({"--check", (dir / "notes.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("メモ（読まれない行）が 1行あります（1行目）。保存しても消えません。"), std::string::npos)
      << run.out;
  run = test::RunBatch({"--check", folders_.cataloguePath().string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 3) << run.out << run.err;  // its forbidden word and blank SQL
  EXPECT_NE(run.out.find("行目"), std::string::npos) << run.out;
  run = test::RunBatch({"--check", (dir / "utf8.txt").string()}, folders_.caller());
  // The same entries pass as CP932 a few lines above, so what is reported here is the form of the
  // file.
  EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
  EXPECT_NE(run.out.find("行目"), std::string::npos) << run.out;
  run = test::RunBatch({"--check", (dir / "missing.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 2) << run.out << run.err;

  run = test::RunBatch({"--convert", (dir / "utf8.txt").string(), (dir / "converted.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, (dir / "converted.txt").string() + " に保存しました。\n");
  // Equal to the sample byte for byte: the conversion drops the byte order mark, restores CR LF
  // and loses no character on the way.
  EXPECT_EQ(test::ReadAll(dir / "converted.txt"), good);
  run = test::RunBatch({"--convert", (dir / "utf8.txt").string(), (dir / "quiet.txt").string(), "--quiet"},
                       folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(test::ReadAll(dir / "quiet.txt"), good);
  run = test::RunBatch({"--check", (dir / "converted.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

  // Used by both failing conversions below, one with text that cannot be converted and one with a
  // missing source. Neither may touch a destination that exists.
  test::WriteAll(dir / "kept.txt", "old");
  run = test::RunBatch({"--convert", (dir / "bad.txt").string(), (dir / "kept.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 3) << run.err;  // an emoji has no CP932 form
  EXPECT_EQ(test::ReadAll(dir / "kept.txt"), "old");
  run = test::RunBatch({"--convert", (dir / "missing.txt").string(), (dir / "kept.txt").string()}, folders_.caller());
  EXPECT_EQ(run.exitCode, 2) << run.err;
  run = test::RunBatch({"--convert", (dir / "utf8.txt").string()}, folders_.caller());
  // A missing destination is a mistake in the command line, hence 1 and not 2.
  EXPECT_EQ(run.exitCode, 1) << run.err;
}

// Whether the process `pid` waits for an flock, as the kernel lists it.
bool WaitsForAFileLock(pid_t pid) {
  // The kernel lists a waiter with an arrow, as in "1: -> FLOCK ADVISORY WRITE 4242 ...", and a
  // holder without it, as in "1: FLOCK ADVISORY WRITE 4242 ...". For a holder the fields move up
  // by one and the second is FLOCK, so it does not match. The lock's file is not looked at: a wait
  // for any flock counts.
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, access, holder;
    fields >> number >> arrow >> kind >> advisory >> access >> holder;
    if (arrow == "->" && kind == "FLOCK" && holder == std::to_string(pid)) return true;
  }
  return false;
}

// --convert of a catalogue in place waits for the save under way (which holds the lock) and
// converts what that save wrote, not what stood in the file before it.
TEST_F(BatchProgramTest, ConvertWaitsForASaveOfTheCatalogueAndKeepsWhatItWrote) {
  const std::filesystem::path file = folders_.output() / "VRstartup.txt";
  const std::string first = "[mainbegin]\n[category]a\n[title]one\n[mainend]\n";
  const std::string appended = "[mainbegin]\n[category]a\n[title]two\n[mainend]\n";
  test::WriteAll(file, first);
  // Held by the test in the role of the save under way. It is on the heap so that it can be
  // released in the middle of the test, while the program waits.
  auto saving = std::make_unique<CatalogueLock>(file);
  const UniqueFd devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  const pid_t pid =
      test::StartBatch({"--convert", file.string(), file.string()}, folders_.caller(), devNull.get(), devNull.get());
  ASSERT_GT(pid, 0);
  // Until the kernel lists the program as waiting, with a guard against a hang.
  for (int i = 0; i < 6000 && !WaitsForAFileLock(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop above also ends after its 6,000 rounds of 10 ms, about a minute, so the wait has to
  // be confirmed before the test relies on it.
  ASSERT_TRUE(WaitsForAFileLock(pid));
  // Written while the lock is still held. After the release the program may read at once, and it
  // would then find the first entry alone.
  test::WriteAll(file, first + appended);
  saving.reset();
  const test::BatchResult run = test::WaitBatch(pid);
  EXPECT_EQ(run.exitCode, 0);
  // A program that read the file before it got the lock would write back entry "one" only and lose
  // the appended one.
  EXPECT_EQ(test::ReadAll(file),
            "[mainbegin]\r\n[category]a\r\n[title]one\r\n[mainend]\r\n"
            "[mainbegin]\r\n[category]a\r\n[title]two\r\n[mainend]\r\n");
}

TEST_F(BatchProgramTest, UsageErrorsExitOneWithTheUsageOnStandardError) {
  // None of these names a catalogue, and the start folder has none, which alone would give exit 2
  // as the --list test shows. Exit 1 therefore means that the arguments are judged before a
  // catalogue is looked for.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--category", "試験", "--csv", "x.csv"},
      {"--category", "試験", "--title", "一覧"},
      {"--category", "試験", "--title", "一覧", "--csv", "x.csv", "--xls", "x.xls"},
      {"--category", "試験", "--title", "一覧", "--csv", "x.csv", "--timeout", "-1"},
      {"--category", "試験", "--title", "一覧", "--csv", "x.csv", "--timeout", "ten"},
      {"--category", "試験", "--title", "一覧", "--csv", "x.csv", "--timeout", "99999999"},
      {"--category", "試験", "--title", "一覧", "--csv", "x.csv", "--param", "no-equals"},
      {"--list", "--title", "一覧"},
      {"--category", "試験", "--title", "一覧", "--csv"},
      {"extra"},
  };
  for (const std::vector<std::string>& args : cases) {
    const test::BatchResult run = test::RunBatch(args, folders_.caller());
    EXPECT_EQ(run.exitCode, 1) << args[0] << ' ' << args.back() << '\n' << run.err;
    EXPECT_NE(run.err.find("使い方:"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The output names are relative, so a file created in spite of the error would lie in this
  // folder.
  EXPECT_TRUE(test::Names(folders_.caller()).empty());
}

TEST_F(BatchProgramTest, HelpVersionAndList) {
  test::BatchResult run = test::RunBatch({"--help"}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0);
  for (const char* line : {"終了ステータス:", "  130  SIGINT・SIGTERM で中止した", "--allow-blank"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;

  run = test::RunBatch({"--version"}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "vintrel-batch " VINTREL_PROJECT_VERSION "\n");
  // Given with other options, as alone.
  run = test::RunBatch(Args("一覧", {"--csv", "x.csv", "--version", "--quiet"}), folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "vintrel-batch " VINTREL_PROJECT_VERSION "\n");
  run = test::RunBatch({"--convert", "a", "b", "--help"}, folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("終了ステータス:"), std::string::npos);
  EXPECT_TRUE(test::Names(folders_.caller()).empty());

  // The default catalogue is VRstartup.txt where the program starts.
  run = test::RunBatch({"--list"}, folders_.catalogueDir());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Compared up to 無限, which covers the order, the indentation by tabs and the line for a
  // parameter with an empty value. The queries after it may change without touching this test.
  EXPECT_EQ(run.out.substr(0, run.out.find("\t無限")),
            "試験\n\t一覧\n\t禁止\n\t空欄\n\t値\n\t\t値\t\t備考\n\t接続失敗\n");
  run = test::RunBatch({"--list"}, folders_.caller());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
}

// Stops the endless query once it runs: the handlers are installed (SigCgt) and the run has its
// worker thread.
void StopWhenRunning(pid_t pid, int signal) {
  // A signal sent too early would end the program by the default action, without the exit status
  // 130 that the caller expects. The state is therefore read from /proc until the program is ready
  // for it.
  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // After a minute the loop gives up and the signal is sent all the same, so the caller's check of
  // the exit status decides the test.
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string status = test::ReadAll(proc / "status");
    const std::size_t caught = status.find("SigCgt:");
    // SigCgt is a hexadecimal mask in which signal n has bit n - 1. SIGTERM is 15, so its bit is
    // 14, or 0x4000: a mask of 4002 shifted right by 14 gives 1, which means caught. The 7 skips
    // the label "SigCgt:", and stoull passes over the tab after it.
    const bool handled =
        caught != std::string::npos && (std::stoull(status.substr(caught + 7), nullptr, 16) >> (SIGTERM - 1) & 1) == 1;
    std::size_t threads = 0;
    std::error_code ec;
    // The error_code forms are used because the process may end while its threads are counted. The
    // count then stops where it is and no exception is thrown.
    for (auto it = std::filesystem::directory_iterator(proc / "task", ec); !ec && it != std::filesystem::end(it);
         it.increment(ec))
      ++threads;
    if (handled && threads >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, signal);
}

TEST_F(BatchProgramTest, SignalsDuringALongRunExit130AndLeaveNoFile) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    const std::filesystem::path fresh = folders_.output() / "fresh.csv";
    const std::filesystem::path old = folders_.output() / "old.csv";
    test::WriteAll(old, kOld);
    // One target does not exist yet and one holds old content, so a stopped run may neither create
    // the first nor change the second.
    for (const std::filesystem::path& target : {fresh, old}) {
      test::TempDir logs;
      // The log lies outside the output folder, where it would spoil the comparison of names
      // below. Standard output goes to the same descriptor.
      const int errFd = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT, 0600);
      const pid_t pid =
          test::StartBatch(Args("無限", {"--timeout", "0", "--csv", target.string()}), folders_.caller(), errFd, errFd);
      ::close(errFd);
      ASSERT_GT(pid, 0);
      StopWhenRunning(pid, signal);
      const test::BatchResult run = test::WaitBatch(pid);
      // The same status for both signals: 130 is 128 + 2, the shell's number for SIGINT, and the
      // help text promises it for SIGTERM as well.
      EXPECT_EQ(run.exitCode, 130) << "signal " << run.signal;
      EXPECT_NE(test::ReadAll(logs / "err").find(kCancelledText), std::string::npos) << test::ReadAll(logs / "err");
    }
    EXPECT_EQ(test::Names(folders_.output()), std::vector<std::string>{"old.csv"});
    EXPECT_EQ(test::ReadAll(old), kOld);
  }
}

// Waits until a file beside `target` (the save's temporary) holds at least `bytes`.
bool WaitForTemporary(const std::filesystem::path& target, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    // Errors are taken as "not yet": a temporary file may vanish between the listing and the
    // question about its size, and the next round looks again.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec))
      if (entry.path() != target && entry.is_regular_file(ec) && entry.file_size(ec) >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The records are written while the query still runs; a signal, or a kill that nothing can
// catch, stops it with the old file whole, and the next save leaves no temporary behind.
TEST_F(BatchProgramTest, AStreamedExportStoppedOrKilledKeepsTheOldFile) {
  const std::filesystem::path old = folders_.output() / "old.csv";
  // SIGTERM has to come first. A killed program may leave its temporary file behind, which would
  // fail the check of names after SIGTERM and could satisfy WaitForTemporary before the new run
  // has written anything.
  for (const int signal : {SIGTERM, SIGKILL}) {
    for (const char* format : {"--csv", "--xlsx"}) {
      SCOPED_TRACE(std::to_string(signal) + format);
      test::WriteAll(old, kOld);
      test::TempDir logs;
      const int errFd = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT, 0600);
      const pid_t pid = test::StartBatch(Args("流れ続ける", {"--timeout", "0", format, old.string()}),
                                         folders_.caller(), errFd, errFd);
      ::close(errFd);
      ASSERT_GT(pid, 0);
      // The CSV's temporary grows with the records; the xlsx's work file has no name.
      if (std::string_view(format) == "--csv") {
        EXPECT_TRUE(WaitForTemporary(old, 4u << 20));
      } else {
        // There is no name to watch for, so a second is given for the records to start flowing.
        // The checks below hold at whatever point the signal arrives.
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
      ::kill(pid, signal);
      const test::BatchResult run = test::WaitBatch(pid);
      // Nothing runs in the program after SIGKILL, so leftovers are allowed here. They are judged
      // after the last save of the test.
      if (signal == SIGKILL) {
        EXPECT_EQ(run.signal, SIGKILL);
      } else {
        EXPECT_EQ(run.exitCode, 130) << test::ReadAll(logs / "err");
        EXPECT_EQ(test::Names(folders_.output()), std::vector<std::string>{"old.csv"});
      }
      EXPECT_EQ(test::ReadAll(old), kOld);
    }
  }
  // An ordinary save to the same target after the kills. It has to remove what they left, as the
  // names below show.
  const test::BatchResult run =
      test::RunBatch(Args("値", {"--param", "値=一", "--csv", old.string()}), folders_.caller());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(test::Names(folders_.output()), std::vector<std::string>{"old.csv"});
}

// Memory does not grow with the records: ten million of them, written as they come, fit in a
// bound far below what holding them would take (about 300 MB).
TEST_F(BatchProgramTest, TenMillionRecordsStreamInBoundedMemory) {
  const std::filesystem::path target = folders_.output() / "many.csv";
  const test::BatchResult run = test::RunBatch(Args("流れる", {"--csv", target.string()}), folders_.caller());
  ASSERT_EQ(run.exitCode, 0) << run.err;
#ifndef VINTREL_ASAN
  // The bound is 102,400 kB, or 100 MB, while the file written is about 258 MB.
  EXPECT_LT(run.peakKilobytes, 100 * 1024);
#endif
  // "x","name" and then "<x>","name <x>" with x of 1 to 8 digits, each line ended by CR LF.
  std::uintmax_t bytes = 12;
  // Each round takes the numbers with one more digit: 1 to 9, 10 to 99 and so on, the last group
  // cut off at the record count. A line takes d + 2 bytes for x, 1 for the comma, d + 7 for the
  // name and 2 for the line end, so 2d + 12. One digit gives 9 * 14 = 126 bytes, and ten million
  // records give 257,777,806 with the heading.
  for (std::uintmax_t digits = 1, from = 1; from <= kStreamedRecords; ++digits, from *= 10)
    bytes += (std::min<std::uintmax_t>(from * 10 - 1, kStreamedRecords) - from + 1) * (2 * digits + 12);
  EXPECT_EQ(std::filesystem::file_size(target), bytes);
}

TEST_F(BatchProgramTest, TheProgressLineShowsOnATerminalOnly) {
  struct Case {
    bool terminal;
    bool quiet;
  };
  // The three cases separate the two conditions: a terminal alone shows the line, --quiet hides it
  // there, and a plain file does not get it even without --quiet.
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.terminal) + std::to_string(c.quiet));
    int master = -1, slave = -1;
    test::TempDir logs;
    if (c.terminal) {
      // The program gets the slave side as its output and takes it for a terminal, while the test
      // reads the master side. The test closes its own slave descriptor after the start, or the
      // read below would not end with the program.
      ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    } else {
      slave = ::open((logs / "err").c_str(), O_WRONLY | O_CREAT, 0600);
    }
    // The query is endless, so the time-out of one second ends the run by itself and leaves time
    // for the progress line to appear.
    std::vector<std::string> more{"--timeout", "1", "--csv", (folders_.output() / "x.csv").string()};
    if (c.quiet) more.push_back("--quiet");
    const pid_t pid = test::StartBatch(Args("無限", more), folders_.caller(), slave, slave);
    ::close(slave);
    ASSERT_GT(pid, 0);
    std::string err;
    if (c.terminal) {
      // Read until the other side closes (EIO once the program has ended).
      char buf[4096];
      // Read before the wait for the exit: a terminal buffers little, and a program whose output
      // nobody takes could block in a write and not end.
      ssize_t n;
      while ((n = ::read(master, buf, sizeof buf)) > 0) err.append(buf, static_cast<std::size_t>(n));
      ::close(master);
    }
    const test::BatchResult run = test::WaitBatch(pid);
    if (!c.terminal) err = test::ReadAll(logs / "err");
    EXPECT_EQ(run.exitCode, 4) << err;
    // The carriage return in front lets the line overwrite itself. The last digit of the seconds
    // is left open, since the run may show 0 or 1 second.
    const bool shown = err.find("\rクエリー実行中  0 件取得  経過時間 00:00:0") != std::string::npos;
    EXPECT_EQ(shown, c.terminal && !c.quiet) << err;
    // Expected in all three cases: --quiet hides the progress but not the reason for a failure.
    EXPECT_NE(err.find("コマンドの時間切れ"), std::string::npos) << err;
  }
}

// Needs no catalogue and so no fixture. It reads the dynamic section of the program file, where
// the libraries linked directly are listed as NEEDED.
TEST(BatchBinary, LinksNoQtWidgetsOrGuiLibrary) {
  const test::ProcessResult dynamic = test::RunProcess({"/usr/bin/readelf", "-d", test::kBatchProgram});
  ASSERT_EQ(dynamic.exitCode, 0);
  // Makes sure that there is a list to search. With empty or unexpected output the two checks for
  // absent names would pass without having looked at anything.
  ASSERT_NE(dynamic.out.find("(NEEDED)"), std::string::npos) << dynamic.out;
  EXPECT_EQ(dynamic.out.find("libQt6Widgets"), std::string::npos) << dynamic.out;
  EXPECT_EQ(dynamic.out.find("libQt6Gui"), std::string::npos) << dynamic.out;
}

}  // namespace
}  // namespace vintrel
