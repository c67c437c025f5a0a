// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a saved file with the program the desktop associates with its type, and the message
// that explains a failure. Results are in the shell's terms: above 32 is success, the others
// are the failures below.
#include <string>
#include <string_view>

namespace vintrel {

namespace open_result {
inline constexpr int kOutOfResources = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kOutOfMemory = 8;
inline constexpr int kBadFormat = 11;
inline constexpr int kShare = 26;
inline constexpr int kAssocIncomplete = 27;
inline constexpr int kDdeTimeout = 28;
inline constexpr int kDdeFail = 29;
inline constexpr int kDdeBusy = 30;
inline constexpr int kNoAssoc = 31;
inline constexpr int kDllNotFound = 32;
// Any result above 32 means the program was started.
inline constexpr int kStarted = 42;
}  // namespace open_result

class FileOpener {
 public:
  virtual ~FileOpener() = default;
  // Starts the program for `path` (UTF-8) without waiting for it; returns the result code.
  virtual int Open(const std::string& path) = 0;
};

// The text shown for a failed opening: "起動エラー" CR CR "[" path "]" CR CR and the reason; empty
// for a success and for the results that have no text.
std::string KanrenBootMessage(int result, std::string_view path);

}  // namespace vintrel
