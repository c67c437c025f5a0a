// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_program/chart_command_line.h"

#include <optional>

namespace vintrel {

// Turns the arguments into an output path and a picture size, and supplies the help text. The
// parser starts from default options and walks the arguments as option and value pairs, stopping
// at the first error, so the options may be partly filled when it fails. A missing --size leaves
// the default; a missing --output is noticed only after the loop.
Status ParseChartCommandLine(std::span<const std::string_view> args, ChartProgramOptions& options) {
  options = ChartProgramOptions();
  bool sized = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") {
      // Drops what earlier options set, so help needs no --output; later arguments go unread.
      options = ChartProgramOptions();
      options.help = true;
      return Status::Ok();
    }
    if (arg != "--output" && arg != "--size") return Status::Fail("不明なオプションです: " + std::string(arg));
    if (i + 1 == args.size()) return Status::Fail(std::string(arg) + " には値が必要です。");
    // The check above keeps this index in range. Stepping i here makes the loop resume after the
    // value.
    const std::string_view value = args[++i];
    if (arg == "--output") {
      if (!options.output.empty()) return Status::Fail("--output が二度指定されています。");
      if (!ChartImageFormatFor(value))
        return Status::Fail("--output のファイル名は .png か .svg で終わるようにしてください: " + std::string(value));
      options.output = value;
    } else {
      const std::optional<ChartImageSize> size = ParseChartImageSize(value);
      if (sized || !size)
        return Status::Fail("--size は一度だけ、幅x高さ（それぞれ " + std::to_string(kMinChartImageSide) + " から " +
                            std::to_string(kMaxChartImageSide) + " まで）で指定してください: " + std::string(value));
      // The size has a default, so a flag has to tell a repeated option.
      sized = true;
      options.size = *size;
    }
  }
  if (options.output.empty()) return Status::Fail("--output で保存先のファイルを指定してください。");
  return Status::Ok();
}

std::string ChartProgramHelp() {
  return "使い方: vintrel-chart --output FILE [--size WxH] < DATA\n"
         "\n"
         "vintrel-batch --chart が使う補助プログラムです。標準入力のグラフのデータを画面なしで描き、\n"
         "画像（.png または .svg）に保存します。\n"
         "\n"
         "  --output FILE   保存先（.png または .svg）\n"
         "  --size WxH      画像の幅と高さ（ピクセル、既定 1280x800）\n"
         "  --help          この説明\n"
         "\n"
         "終了ステータス: 0 保存した、1 コマンドラインの誤り、2 データが読めない、5 保存できなかった\n";
}

}  // namespace vintrel
