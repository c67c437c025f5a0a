// SPDX-License-Identifier: GPL-3.0-or-later
#include "opener/file_opener.h"

#include <gtest/gtest.h>

#include <map>

#include "opener/desktop_entry.h"

namespace vintrel {
namespace {

// An opener that gives whatever result it is told, as the shell would.
class FixedOpener : public FileOpener {
 public:
  explicit FixedOpener(int result) : result_(result) {}
  // The path is ignored, so a test can produce any result without a file or an application.
  int Open(const std::string&) override { return result_; }

 private:
  int result_;
};

// Passes the result through Open, then builds the message from it and the same path.
std::string MessageFor(int result, const std::string& path) {
  FixedOpener opener(result);
  return KanrenBootMessage(opener.Open(path), path);
}

TEST(KanrenBootMessage, ResultsWithATextShowIt) {
  const std::map<int, std::string> texts = {
      {0, "オペレーティングシステムは、メモリリソースが不足しています。"},
      {2, "指定されたファイルが見つかりません。"},
      {3, "指定されたパスが見つかりません。"},
      {5, "オペレーティングシステムは、指定されたファイルに対してアクセスを拒絶しました。"},
      {8, "処理を完了するための十分なメモリが確保できませんでした。"},
      {11, "無効な実行形式ファイルです。"},
      {26, "シェアリング侵害が発生しました。"},
      {27, "不完全、もしくは無効なファイル名結合が行なわれました。"},
      {28, "DDE トランザクション処理は時間切れのため完了しませんでした。"},
      {29, "DDE トランザクション処理は失敗しました。"},
      {30, "他の DDE トランザクションが処理されつつあるため DDE 処理は完了しませんでした。"},
      {31, "ファイル拡張子と関連していたアプリケーションが見つかりません。"},
      {32, "指定されたダイナミック・リンク・ライブラリが見つかりません。"},
  };
  // Spaces, brackets and Japanese characters must appear in the message unchanged.
  const std::string path = "/home/user/月次 [確定] (1).CSV";
  // The range runs past both ends of the table and through its gaps, so -1, 1, 4 and 33 must give
  // an empty message.
  for (int result = -1; result <= 100; ++result) {
    const auto text = texts.find(result);
    if (text == texts.end()) {
      EXPECT_EQ(MessageFor(result, path), "") << result;
    } else {
      EXPECT_EQ(MessageFor(result, path), "起動エラー\r\r[" + path + "]\r\r" + text->second) << result;
    }
  }
}

TEST(ExecArguments, UnquotesAndExpandsFieldCodes) {
  const DesktopEntry entry{"/apps/viewer.desktop", "", "Viewer", "viewer-icon"};
  // Blanks, quotes and $HOME in the path would show if it were split again or expanded after being
  // put in place.
  const std::string file = "/tmp/a b/[x] \"q\" $HOME.csv";
  struct Case {
    const char* exec;
    std::vector<std::string> expected;  // empty: refused
  };
  // The expected lists set the rules: %i becomes two arguments, %% a percent sign, and %d, %D, %n,
  // %N, %v and %m vanish. A quoted empty argument is kept. An unclosed quote, an unknown code, a
  // lone % at the end and a blank line are refused.
  const Case cases[] = {
      {"viewer %f", {"viewer", file}},
      {"viewer %U --new", {"viewer", file, "--new"}},
      {"viewer", {"viewer", file}},  // takes no file: given at the end
      {"viewer  --x=%f", {"viewer", "--x=" + file}},
      {"\"/opt/My App/run\" %F", {"/opt/My App/run", file}},
      {R"(sh -c "echo \"\$1\" \\ \`x\`" %f)", {"sh", "-c", R"(echo "$1" \ `x`)", file}},
      {"viewer \"\" %f", {"viewer", "", file}},
      {"viewer %i %c %k 100%% %f", {"viewer", "--icon", "viewer-icon", "Viewer", "/apps/viewer.desktop", "100%", file}},
      {"viewer %d %D %n %N %v %m %f", {"viewer", file}},
      {"viewer \"unclosed %f", {}},
      {"viewer %z", {}},
      {"viewer %", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    // Each case sets exec on its own copy, so the shared entry stays as it was.
    DesktopEntry e = entry;
    e.exec = c.exec;
    const auto args = ExecArguments(e, file);
    if (c.expected.empty()) {
      EXPECT_FALSE(args) << c.exec;
    } else {
      // Stops the test before an empty optional is dereferenced below.
      ASSERT_TRUE(args) << c.exec;
      EXPECT_EQ(*args, c.expected) << c.exec;
    }
  }
}

}  // namespace
}  // namespace vintrel
