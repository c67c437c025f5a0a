// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What vintrel-batch's exit status tells a scheduler, listed in its --help and the README.
namespace vintrel {

enum class ExitStatus : int {
  Written = 0,      // the file was written
  Usage = 1,        // the command line cannot be used
  NotFound = 2,     // the catalogue cannot be read, or it has no such category, title or parameter
  Refused = 3,      // a check said no: blank SQL, forbidden word, blank parameters, a value, a size limit
  RunFailed = 4,    // the database failed the run or it timed out
  NotWritten = 5,   // the file could not be written
  Cancelled = 130,  // SIGINT or SIGTERM stopped it
};

constexpr int Code(ExitStatus status) { return static_cast<int>(status); }

}  // namespace vintrel
