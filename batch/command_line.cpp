// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/command_line.h"

#include <optional>
#include <vector>

namespace vintrel {
namespace {

// What the parser does with an option besides its row's apply.
enum class OptionUse {
  Once,      // given at most once
  Repeated,  // --param: as often as wanted
  Formats,   // not an option: the export formats' options, one per row of the format table, stand here
  Mode,      // --check, --convert: first and alone, the files after it plain arguments
  Final,     // --help, --version: what follows is not looked at
};

// Declared ahead because ApplyOption takes a row and the row holds an ApplyOption.
struct OptionRow;
using ApplyOption = Status (*)(const OptionRow& row, std::string_view value, BatchOptions& options);

// One row drives both the parser and --help, so an option added to the table is known to both. The
// parser compares `name` with the argument exactly, dashes included, and an empty `value` makes it
// refuse "--name=value".
struct OptionRow {
  std::string_view name;
  std::string_view value;  // the value's name in --help ("FILE"); empty: the option takes no value
  std::string_view help;   // --help's text; each line after the first starts where the first does
  OptionUse use = OptionUse::Once;
  bool withList = false;                    // may be given with --list
  ApplyOption apply = nullptr;              // what it sets; a Mode's and a Final's are the parser's own
  // SetOutput reads through this pointer without a test, so a row that applies SetOutput must have
  // it set.
  const ExportFormatRow* format = nullptr;  // an export format's option: its row
};

// The message carries no program name: main puts "vintrel-batch: " before it and the usage lines
// after it.
Status Usage(std::string message) { return Status::Fail(std::move(message)); }

// The formats' options joined by `separator`, each followed by `after`.
std::string FormatOptions(std::string_view separator, std::string_view after = {}) {
  std::string text;
  for (const ExportFormatRow& row : ExportFormats()) {
    if (!text.empty()) text += separator;
    text += row.batchOption;
    text += after;
  }
  return text;
}

// Digits only: a sign, a space or a unit gives nullopt, as does an empty text.
std::optional<int> Seconds(std::string_view text) {
  // Seven digits are enough for kMaxTimeoutSeconds and keep `value` at 9999999 or below, so the
  // sum cannot overflow. Leading zeros count towards the seven.
  if (text.empty() || text.size() > 7) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // The length test alone lets 2147484 through; it is refused here.
  if (value > kMaxTimeoutSeconds) return std::nullopt;
  return static_cast<int>(value);
}

// An export format's option: the file to write, in that format; one of them at most.
Status SetOutput(const OptionRow& row, std::string_view value, BatchOptions& options) {
  // The parser's check for repeats works row by row and would accept two different formats; a
  // filled `output` shows that another format's option came first.
  if (!options.output.empty()) return Usage(FormatOptions("・") + " はどれか一つだけ指定してください。");
  // An empty `output` stands for "no file given" here and in the parser's last checks, so an empty
  // name cannot be stored.
  if (value.empty()) return Usage(std::string(row.name) + " のファイル名が空です。");
  options.format = row.format->format;
  options.output = value;
  return Status::Ok();
}

// Every option in the order of --help and of the conflicts reported.
const OptionRow kOptions[] = {
    {"--catalogue", "FILE",
     "クエリー設定ファイル（既定: 現在のフォルダの VRstartup.txt）。\n"
     "接続文字列の相対パスはこのファイルのフォルダから解決します。",
     OptionUse::Once, true,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       if (value.empty()) return Usage("--catalogue のファイル名が空です。");
       options.catalogue = value;
       return Status::Ok();
     }},
    {"--category", "NAME", "カテゴリ名", OptionUse::Once, false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       // An empty name is accepted here. The parser later asks whether the option was given, not
       // whether its value is empty.
       options.category = value;
       return Status::Ok();
     }},
    {"--title", "NAME", "クエリータイトル（同じタイトルが複数あれば最初のもの）", OptionUse::Once, false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       options.title = value;
       return Status::Ok();
     }},
    {"--param", "NAME=VALUE", "パラメータの値（何度でも）。指定しないパラメータは保存されている値のまま",
     OptionUse::Repeated, false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       // The first '=' splits, so "a=b=c" sets a to "b=c" and "a=" sets a to an empty value. Only
       // a missing '=' or an empty name is an error.
       const std::size_t split = value.find('=');
       if (split == std::string_view::npos || split == 0)
         return Usage("--param は 名前=値 の形で指定してください: " + std::string(value));
       options.params.push_back({std::string(value.substr(0, split)), std::string(value.substr(split + 1))});
       return Status::Ok();
     }},
    {{}, {}, {}, OptionUse::Formats},
    {"--chart", "FILE",
     "クエリーの [chart] 行のグラフを画像（.png または .svg）で保存する。\n"
     "保存先の形式と一緒なら両方を保存する。単独なら画像だけを保存する",
     OptionUse::Once, false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       // An empty `chart` means that no picture is wanted, so an empty name has to fail here
       // rather than pass for a missing option.
       if (value.empty()) return Usage("--chart のファイル名が空です。");
       if (!ChartImageFormatFor(value))
         return Usage("--chart のファイル名は .png か .svg で終わるようにしてください: " + std::string(value));
       options.chart = value;
       return Status::Ok();
     }},
    {"--chart-size", "WxH", "--chart の画像の幅と高さ（ピクセル、既定 1280x800、16 から 8192 まで）", OptionUse::Once,
     false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       const std::optional<ChartImageSize> size = ParseChartImageSize(value);
       if (!size)
         return Usage("--chart-size は 幅x高さ（それぞれ " + std::to_string(kMinChartImageSide) + " から " +
                      std::to_string(kMaxChartImageSide) +
                      " まで、例 1280x800）で指定してください: " + std::string(value));
       options.chartSize = *size;
       return Status::Ok();
     }},
    {"--timeout", "SECONDS", "接続とコマンドの時間切れの秒数（既定 180、0 で無制限）", OptionUse::Once, false,
     [](const OptionRow&, std::string_view value, BatchOptions& options) {
       const std::optional<int> seconds = Seconds(value);
       if (!seconds)
         return Usage("--timeout は 0 から " + std::to_string(kMaxTimeoutSeconds) +
                      " までの秒数で指定してください: " + std::string(value));
       options.timeoutSeconds = *seconds;
       return Status::Ok();
     }},
    {"--allow-blank",
     {},
     "空欄のパラメータがあっても実行する",
     OptionUse::Once,
     false,
     [](const OptionRow&, std::string_view, BatchOptions& options) {
       options.allowBlank = true;
       return Status::Ok();
     }},
    {"--quiet",
     {},
     "端末に進み具合を表示しない",
     OptionUse::Once,
     false,
     [](const OptionRow&, std::string_view, BatchOptions& options) {
       options.quiet = true;
       return Status::Ok();
     }},
    {"--list",
     {},
     "カテゴリ名・クエリータイトル・パラメータを一覧する（タブ区切り）",
     OptionUse::Once,
     true,
     [](const OptionRow&, std::string_view, BatchOptions& options) {
       // Only the mode changes here. What may not stand beside --list is checked after the last
       // argument, so --list can come anywhere among the options.
       options.mode = BatchMode::List;
       return Status::Ok();
     }},
    {"--check", "[FILE]",
     "クエリー設定ファイル（既定: VRstartup.txt）を点検し、問題を行番号付きで表示する\n"
     "（問題なし 0、問題あり 3、読めない 2）",
     OptionUse::Mode},
    {"--convert", "IN OUT",
     "IN を Shift-JIS（CP932）・改行 CR LF に変換して OUT に保存する（同じファイルも可）\n"
     "保存したファイルの名前を表示する（--quiet で表示しない）\n"
     "（保存した 0、コマンドラインの誤り 1、IN が読めない 2、変換できない 3、保存できない 5）",
     OptionUse::Mode},
    {"--help", {}, "この説明", OptionUse::Final},
    {"--version", {}, "版", OptionUse::Final},
};

// kOptions with the export formats' options in their place.
std::vector<OptionRow> Options() {
  // The rows keep pointers to the format table's rows and views of its texts, so that table must
  // outlive the returned vector.
  std::vector<OptionRow> options;
  for (const OptionRow& row : kOptions) {
    // The placeholder row is never copied: it has no name and no apply, and the formats' own rows
    // take its position.
    if (row.use != OptionUse::Formats) {
      options.push_back(row);
      continue;
    }
    for (const ExportFormatRow& format : ExportFormats())
      options.push_back({format.batchOption, "FILE", format.batchHelp, OptionUse::Once, false, SetOutput, &format});
  }
  return options;
}

}  // namespace

// Works in three stages: --check and --convert read their arguments by position and return early;
// the loop looks up each other option and applies its row; the checks that involve several options
// wait until the whole line is read.
Status ParseCommandLine(std::span<const std::string_view> args, BatchOptions& options) {
  // Starting from the defaults keeps values of an earlier call out of this one.
  options = BatchOptions();
  // Resets once more, so options applied before --help or --version leave no trace in the result.
  const auto helpOrVersion = [&](std::string_view arg) {
    options = BatchOptions();
    options.mode = arg == "--help" ? BatchMode::Help : BatchMode::Version;
    return Status::Ok();
  };
  // The catalogue tools take their files as plain arguments; --help or --version among them
  // still wins, as with the other options.
  if (!args.empty() && (args[0] == "--check" || args[0] == "--convert"))
    for (std::string_view arg : args.subspan(1))
      if (arg == "--help" || arg == "--version") return helpOrVersion(arg);
  if (!args.empty() && args[0] == "--check") {
    if (args.size() > 2) return Usage("--check に指定できるファイルは一つです。");
    options.mode = BatchMode::Check;
    // Without a file the default catalogue stays. An explicit empty argument replaces it and is
    // refused by the next test.
    if (args.size() == 2) options.catalogue = args[1];
    if (options.catalogue.empty()) return Usage("--check のファイル名が空です。");
    return Status::Ok();
  }
  if (!args.empty() && args[0] == "--convert") {
    // --quiet is recognised only as the fourth argument, after IN and OUT.
    const bool quiet = args.size() == 4 && args[3] == "--quiet";
    // The count is tested first: args[1] and args[2] are read only once there are three arguments,
    // or four ending in --quiet.
    if ((args.size() != 3 && !quiet) || args[1].empty() || args[2].empty())
      return Usage("--convert には変換元と変換先のファイルを一つずつ指定してください。");
    options.mode = BatchMode::Convert;
    options.quiet = quiet;
    options.catalogue = args[1];
    options.convertedTo = args[2];
    return Status::Ok();
  }
  // `find` returns pointers into this vector and `seen` runs parallel to it, so it must not change
  // while the arguments are read.
  const std::vector<OptionRow> known = Options();
  const auto find = [&](std::string_view name) -> const OptionRow* {
    for (const OptionRow& row : known)
      if (row.name == name) return &row;
    return nullptr;
  };
  // One flag per row of `known`, at the same index; it serves the repeat check in the loop and the
  // checks after it.
  std::vector<bool> seen(known.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // "--name=value" as well as "--name value".
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    // Without '=' the position is npos and the whole argument is the name. "--param=a=b" splits at
    // the first '=' into --param and "a=b".
    const std::string_view name = arg.substr(0, equals);
    const OptionRow* row = find(name);
    if (!row) return Usage("不明なオプションです: " + std::string(name));
    // A mode in first place has returned above, so one met here follows another option. Stopping
    // now also matters because a mode's row has no apply to call.
    if (row->use == OptionUse::Mode) return Usage(std::string(name) + " は最初に単独で指定してください。");
    std::string_view value;
    if (!row->value.empty()) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like: "--title --quiet" sets the title to
        // "--quiet". The increment keeps the loop from reading it again as an option.
        value = args[++i];
      } else {
        return Usage(std::string(name) + " には値が必要です。");
      }
    } else if (equals != std::string_view::npos) {
      return Usage(std::string(name) + " は値を取りません。");
    }
    // `row` points into `known`, so the difference is its index there and in `seen`.
    const auto index = static_cast<std::size_t>(row - known.data());
    if (seen[index] && row->use != OptionUse::Repeated) return Usage(std::string(name) + " が二度指定されています。");
    seen[index] = true;
    // What comes after --help or --version is not looked at: the text is printed as if given alone.
    if (row->use == OptionUse::Final) return helpOrVersion(name);
    // The first failure ends the parsing and leaves `options` partly filled.
    if (Status s = row->apply(*row, value, options); !s) return s;
  }

  // Tells whether the option appeared at all, which the stored value cannot show when it is empty
  // or equals the default.
  const auto given = [&](std::string_view name) -> bool {
    for (std::size_t k = 0; k < known.size(); ++k)
      if (known[k].name == name) return seen[k];
    return false;
  };
  if (options.mode == BatchMode::List) {
    // Goes through the table, not the arguments, so with several conflicts the one listed first in
    // --help is reported.
    for (std::size_t k = 0; k < known.size(); ++k)
      if (seen[k] && !known[k].withList) return Usage(std::string(known[k].name) + " は --list と一緒には使えません。");
    return Status::Ok();
  }
  if (!given("--category")) return Usage("--category を指定してください。");
  if (!given("--title")) return Usage("--title を指定してください。");
  // Either one is enough: a chart alone is a complete request and leaves `output` empty.
  if (options.output.empty() && options.chart.empty())
    return Usage(FormatOptions("・") + " のどれかで保存先のファイルを指定してください。");
  // chartSize holds a usable default, so only `given` can tell that a size was asked for.
  if (given("--chart-size") && options.chart.empty())
    return Usage("--chart-size は --chart と一緒に指定してください。");
  // At least one of the two is non-empty by now, so equal strings mean that both were given with
  // the same name.
  if (options.chart == options.output) return Usage("--chart と保存先のファイルが同じです: " + options.chart);
  return Status::Ok();
}

// The format options come from the export table, joined as alternatives with " FILE" after each,
// so a new format shows up here by itself.
std::string UsageText() {
  return "使い方:\n"
         "  vintrel-batch [--catalogue FILE] --category NAME --title NAME [--param NAME=VALUE]...\n"
         "                (" +
         FormatOptions(" | ", " FILE") +
         ")\n"
         "                [--chart FILE.png|FILE.svg [--chart-size WxH]]\n"
         "                [--timeout SECONDS] [--allow-blank] [--quiet]\n"
         "  vintrel-batch [--catalogue FILE] --list\n"
         "  vintrel-batch --check [FILE]\n"
         "  vintrel-batch --convert IN OUT [--quiet]\n"
         "  vintrel-batch --help | --version\n";
}

namespace {

// Every option's lines of --help, its text beginning in one column.
std::string OptionHelpLines() {
  constexpr std::size_t kColumn = 21;  // "--catalogue FILE" and the spaces after it
  std::string lines;
  for (const OptionRow& row : Options()) {
    std::string option(row.name);
    if (!row.value.empty()) option += " " + std::string(row.value);
    // Pads to the column: "--timeout SECONDS" has 17 characters and gets 4 spaces. A text of 21 or
    // more still gets one, so it never runs into its help.
    option.append(option.size() < kColumn ? kColumn - option.size() : 1, ' ');
    lines += "  " + option;
    std::string_view help = row.help;
    // Each pass writes one line of help and indents the next by 23 spaces, the 2 before the option
    // plus the column. The last line has no '\n' after it and is added below the loop.
    for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1))
      lines += std::string(help.substr(0, end)) + "\n" + std::string(2 + kColumn, ' ');
    lines += std::string(help) + "\n";
  }
  return lines;
}

}  // namespace

// The option lines are built from the same rows the parser uses; the exit statuses are plain text
// and have to be kept in step with ExitStatus by hand.
std::string HelpText() {
  return UsageText() +
         "\n"
         "クエリー設定ファイルのクエリーを画面なしで実行し、結果を CSV または Excel (.XLS・.xlsx) に保存します。\n"
         "名前と値は UTF-8 で指定します（ロケールによらず）。\n"
         "\n" +
         OptionHelpLines() +
         "\n"
         "終了ステータス:\n"
         "  0    保存した\n"
         "  1    コマンドラインの誤り\n"
         "  2    クエリー設定ファイルが読めない、またはカテゴリ名・クエリータイトル・パラメータがない\n"
         "  3    実行しなかった（クエリーが空欄、禁止文法、空欄のパラメータ、使えない値、形式の上限）、\n"
         "       または --chart のグラフを描けない（[chart] 行がない・誤り、結果にない列、数値でない列）\n"
         "  4    実行に失敗した、または時間切れになった\n"
         "  5    ファイルを保存できなかった\n"
         "  130  SIGINT・SIGTERM で中止した\n";
}

}  // namespace vintrel
