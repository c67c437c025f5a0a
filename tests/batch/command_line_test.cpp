// SPDX-License-Identifier: GPL-3.0-or-later
// The forms of vintrel-batch's command line that are accepted, and what they set. Refusals are
// checked on the real program (batch_program_test.cpp).
#include "batch/command_line.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

Status Parse(std::vector<std::string_view> args, BatchOptions& options) { return ParseCommandLine(args, options); }

TEST(CommandLine, RunOptions) {
  BatchOptions o;
  ASSERT_TRUE(Parse({"--category", "社員", "--title=一覧", "--param", "a=b=c", "--param=空=", "--xls", "out.xls",
                     "--timeout=0", "--allow-blank", "--quiet"},
                    o));
  EXPECT_EQ(o.mode, BatchMode::Run);
  EXPECT_EQ(o.catalogue, "VRstartup.txt");
  EXPECT_EQ(o.category, "社員");
  EXPECT_EQ(o.title, "一覧");
  ASSERT_EQ(o.params.size(), 2u);
  EXPECT_EQ(o.params[0].name, "a");
  EXPECT_EQ(o.params[0].value, "b=c");
  EXPECT_EQ(o.params[1].name, "空");
  EXPECT_EQ(o.params[1].value, "");
  EXPECT_EQ(o.format, ExportFormat::Xls);
  EXPECT_EQ(o.output, "out.xls");
  EXPECT_EQ(o.timeoutSeconds, 0);
  EXPECT_TRUE(o.allowBlank);
  EXPECT_TRUE(o.quiet);

  ASSERT_TRUE(Parse({"--csv", "-", "--title", "", "--category", "c", "--timeout", "2147483"}, o));
  EXPECT_EQ(o.format, ExportFormat::Csv);
  EXPECT_EQ(o.output, "-");
  EXPECT_EQ(o.timeoutSeconds, kMaxTimeoutSeconds);
  EXPECT_FALSE(o.allowBlank);
  EXPECT_FALSE(Parse({"--csv", "x", "--title", "t", "--category", "c", "--timeout", "2147484"}, o));
}

TEST(CommandLine, OneOfTheFourFormats) {
  struct Case {
    const char* option;
    ExportFormat format;
  };
  for (const Case& c : {Case{"--csv", ExportFormat::Csv}, Case{"--xls", ExportFormat::Xls},
                        Case{"--xlsx", ExportFormat::Xlsx}, Case{"--csv-utf8", ExportFormat::CsvUtf8}}) {
    BatchOptions o;
    ASSERT_TRUE(Parse({"--category", "c", "--title", "t", c.option, "out"}, o)) << c.option;
    EXPECT_EQ(o.format, c.format) << c.option;
    EXPECT_EQ(o.output, "out");
  }
  BatchOptions o;
  const Status both = Parse({"--category", "c", "--title", "t", "--xlsx", "a", "--csv-utf8", "b"}, o);
  EXPECT_EQ(both.message(), "--csv・--xls・--xlsx・--csv-utf8 はどれか一つだけ指定してください。");
  EXPECT_EQ(Parse({"--category", "c", "--title", "t"}, o).message(),
            "--csv・--xls・--xlsx・--csv-utf8 のどれかで保存先のファイルを指定してください。");
  EXPECT_EQ(Parse({"--category", "c", "--title", "t", "--xlsx="}, o).message(), "--xlsx のファイル名が空です。");
}

TEST(CommandLine, OtherModes) {
  BatchOptions o;
  ASSERT_TRUE(Parse({"--list", "--catalogue", "/etc/VR.txt"}, o));
  EXPECT_EQ(o.mode, BatchMode::List);
  EXPECT_EQ(o.catalogue, "/etc/VR.txt");
  ASSERT_TRUE(Parse({"--help"}, o));
  EXPECT_EQ(o.mode, BatchMode::Help);
  ASSERT_TRUE(Parse({"--version"}, o));
  EXPECT_EQ(o.mode, BatchMode::Version);
  // With other options, as alone; the first of the two wins.
  ASSERT_TRUE(Parse({"--version", "--list"}, o));
  EXPECT_EQ(o.mode, BatchMode::Version);
  ASSERT_TRUE(Parse({"--category", "c", "--help", "--version", "--timeout", "x"}, o));
  EXPECT_EQ(o.mode, BatchMode::Help);
  ASSERT_TRUE(Parse({"--check", "f", "--version"}, o));
  EXPECT_EQ(o.mode, BatchMode::Version);
  // A value that reads like one is still a value.
  ASSERT_TRUE(Parse({"--category", "--help", "--title", "t", "--csv", "x"}, o));
  EXPECT_EQ(o.mode, BatchMode::Run);
  EXPECT_EQ(o.category, "--help");
  EXPECT_FALSE(Parse({"--title", "a", "--title", "b", "--category", "c", "--csv", "x"}, o));
}

TEST(CommandLine, ChartPicture) {
  BatchOptions o;
  ASSERT_TRUE(Parse({"--category", "c", "--title", "t", "--chart", "g.PNG", "--chart-size=640x480"}, o));
  EXPECT_EQ(o.chart, "g.PNG");
  EXPECT_EQ(o.output, "");
  EXPECT_EQ(o.chartSize, (ChartImageSize{640, 480}));
  ASSERT_TRUE(Parse({"--category", "c", "--title", "t", "--xlsx", "a.xlsx", "--chart", "g.svg"}, o));
  EXPECT_EQ(o.output, "a.xlsx");
  EXPECT_EQ(o.chart, "g.svg");
  EXPECT_EQ(o.chartSize, (ChartImageSize{1280, 800}));

  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } refused[] = {
      {{"--chart", "g.jpg"}, "--chart のファイル名は .png か .svg で終わるようにしてください: g.jpg"},
      {{"--chart="}, "--chart のファイル名が空です。"},
      {{"--chart", "g.png", "--chart-size", "15x100"},
       "--chart-size は 幅x高さ（それぞれ 16 から 8192 まで、例 1280x800）で指定してください: 15x100"},
      {{"--chart", "g.png", "--chart-size", "1280*800"}, "--chart-size は 幅x高さ"},
      {{"--csv", "x", "--chart-size", "640x480"}, "--chart-size は --chart と一緒に指定してください。"},
      {{"--csv", "g.png", "--chart", "g.png"}, "--chart と保存先のファイルが同じです: g.png"},
      {{"--chart", "a.png", "--chart", "b.png"}, "--chart が二度指定されています。"},
  };
  for (const auto& c : refused) {
    std::vector<std::string_view> args = {"--category", "c", "--title", "t"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Status parsed = Parse(args, o);
    EXPECT_TRUE(parsed.message().starts_with(c.message)) << parsed.message();
  }
  EXPECT_EQ(Parse({"--list", "--chart", "g.png"}, o).message(), "--chart は --list と一緒には使えません。");
}

// The texts as the option rows make them: a change here is a change users and scripts see.
TEST(CommandLine, UsageAndHelpTexts) {
  const std::string usage = R"(使い方:
  vintrel-batch [--catalogue FILE] --category NAME --title NAME [--param NAME=VALUE]...
                (--csv FILE | --xls FILE | --xlsx FILE | --csv-utf8 FILE)
                [--chart FILE.png|FILE.svg [--chart-size WxH]]
                [--timeout SECONDS] [--allow-blank] [--quiet]
  vintrel-batch [--catalogue FILE] --list
  vintrel-batch --check [FILE]
  vintrel-batch --convert IN OUT [--quiet]
  vintrel-batch --help | --version
)";
  const std::string options = R"(
クエリー設定ファイルのクエリーを画面なしで実行し、結果を CSV または Excel (.XLS・.xlsx) に保存します。
名前と値は UTF-8 で指定します（ロケールによらず）。

  --catalogue FILE     クエリー設定ファイル（既定: 現在のフォルダの VRstartup.txt）。
                       接続文字列の相対パスはこのファイルのフォルダから解決します。
  --category NAME      カテゴリ名
  --title NAME         クエリータイトル（同じタイトルが複数あれば最初のもの）
  --param NAME=VALUE   パラメータの値（何度でも）。指定しないパラメータは保存されている値のまま
  --csv FILE           CSV で保存する（現在のフォルダから解決）
  --xls FILE           Excel (.XLS) で保存する（現在のフォルダから解決）
  --xlsx FILE          Excel ブック (.xlsx) で保存する（数値・日付・真偽値はその型のセル）
  --csv-utf8 FILE      CSV を UTF-8（BOM 付き）で保存する（文字の置き換えなし）
  --chart FILE         クエリーの [chart] 行のグラフを画像（.png または .svg）で保存する。
                       保存先の形式と一緒なら両方を保存する。単独なら画像だけを保存する
  --chart-size WxH     --chart の画像の幅と高さ（ピクセル、既定 1280x800、16 から 8192 まで）
  --timeout SECONDS    接続とコマンドの時間切れの秒数（既定 180、0 で無制限）
  --allow-blank        空欄のパラメータがあっても実行する
  --quiet              端末に進み具合を表示しない
  --list               カテゴリ名・クエリータイトル・パラメータを一覧する（タブ区切り）
  --check [FILE]       クエリー設定ファイル（既定: VRstartup.txt）を点検し、問題を行番号付きで表示する
                       （問題なし 0、問題あり 3、読めない 2）
  --convert IN OUT     IN を Shift-JIS（CP932）・改行 CR LF に変換して OUT に保存する（同じファイルも可）
                       保存したファイルの名前を表示する（--quiet で表示しない）
                       （保存した 0、コマンドラインの誤り 1、IN が読めない 2、変換できない 3、保存できない 5）
  --help               この説明
  --version            版

終了ステータス:
  0    保存した
  1    コマンドラインの誤り
  2    クエリー設定ファイルが読めない、またはカテゴリ名・クエリータイトル・パラメータがない
  3    実行しなかった（クエリーが空欄、禁止文法、空欄のパラメータ、使えない値、形式の上限）、
       または --chart のグラフを描けない（[chart] 行がない・誤り、結果にない列、数値でない列）
  4    実行に失敗した、または時間切れになった
  5    ファイルを保存できなかった
  130  SIGINT・SIGTERM で中止した
)";
  EXPECT_EQ(UsageText(), usage);
  EXPECT_EQ(HelpText(), usage + options);
}

}  // namespace
}  // namespace vintrel
