// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "base/version.h"
#include "catalogue/catalogue_file.h"

namespace vintrel {
namespace {

// Decides from at most one argument what the program does at its start, and builds the texts for
// usage, help and version. A wrong argument comes back as a result with the Usage action and its
// message. Nothing is printed and no folder is changed here; that is left to the caller.
WindowCommandLine Usage(std::string error) {
  WindowCommandLine line;
  line.action = WindowCommandLine::Action::Usage;
  line.error = std::move(error);
  return line;
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string_view>& args) {
  WindowCommandLine line;
  if (args.empty()) return line;
  if (args.size() > 1) return Usage("引数が多すぎます。");
  const std::string_view arg = args[0];
  if (arg == "--help") {
    line.action = WindowCommandLine::Action::Help;
    return line;
  }
  if (arg == "--version") {
    line.action = WindowCommandLine::Action::Version;
    return line;
  }
  // The test for empty comes first because front() needs a character. A folder whose name starts
  // with a hyphen has to be given as "./-name".
  if (arg.empty() || arg.front() == '-') return Usage("不明なオプションです: " + std::string(arg));
  // With an error code the checks do not throw; one that fails counts as "no".
  std::error_code ec;
  const std::filesystem::path path(arg);
  // Asked before the name is compared, so a folder that is itself called VRstartup.txt is taken as
  // a folder.
  if (std::filesystem::is_directory(path, ec)) {
    line.folder = path;
  } else if (path.filename() == CatalogueFile::kFileName) {
    // A bare file name has an empty parent, which would fail the folder check below; "." stands
    // for the current folder.
    line.folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (!std::filesystem::is_directory(line.folder, ec))
      return Usage("フォルダが見つかりません: " + line.folder.string());
  } else if (std::filesystem::exists(path, ec)) {
    return Usage(std::string("開けるのは ") + CatalogueFile::kFileName +
                 " という名前のファイルかフォルダだけです: " + std::string(arg));
  } else {
    return Usage("フォルダが見つかりません: " + std::string(arg));
  }
  return line;
}

std::string WindowUsageText() { return "使い方: vintrel [フォルダ | VRstartup.txt のパス]\n"; }

std::string WindowHelpText() {
  return WindowUsageText() +
         "\n"
         "クエリー設定ファイル VRstartup.txt を読み込んで、クエリーを実行するウィンドウを開きます。\n"
         "\n"
         "  フォルダ         そのフォルダに移動してから、その中の VRstartup.txt を読み込みます。\n"
         "  VRstartup.txt    そのファイルのフォルダに移動してから読み込みます。\n"
         "  (指定なし)       起動したフォルダの VRstartup.txt を読み込みます。\n"
         "\n"
         "  接続文字列の相対パスと「設定を保存して閉じる」の保存先は、移動後のフォルダが基準です。\n"
         "\n"
         "  --help           この説明を表示して終了します。\n"
         "  --version        バージョンを表示して終了します。\n";
}

std::string WindowVersionText() { return std::string("Vintrel バージョン ") + kVersion + "\n"; }

}  // namespace vintrel
