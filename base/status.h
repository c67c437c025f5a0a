// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A result that is either success or a failure of some kind with a message (UTF-8). The kind
// lets callers choose what to tell the user without reading the message. A Status cannot be
// dropped unread: a caller that has nothing to do with a failure says why where it ignores it.
#include <string>
#include <utility>

namespace vintrel {

enum class StatusKind {
  Ok,
  Failed,     // anything not named below; the message says what
  Refused,    // a check of ours said no before anything was done
  Cancelled,  // the user stopped it
  TimedOut,   // a time-out ran out
  OutOfMemory,
  BadConnectionString,  // the string, or what a driver made of it, cannot be used
  CannotOpenDatabase,   // a database file that is missing or cannot be opened
  NotFound,             // a file of ours that is not there (not a database)
  Unreachable,          // the server could not be reached
};

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Fail(std::string message) { return Status(StatusKind::Failed, std::move(message)); }
  static Status Fail(StatusKind kind, std::string message) { return Status(kind, std::move(message)); }
  static Status Refused(std::string message) { return Status(StatusKind::Refused, std::move(message)); }

  bool ok() const { return kind_ == StatusKind::Ok; }
  explicit operator bool() const { return ok(); }
  StatusKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

 private:
  Status() = default;
  Status(StatusKind kind, std::string message)
      : kind_(kind == StatusKind::Ok ? StatusKind::Failed : kind), message_(std::move(message)) {}

  StatusKind kind_ = StatusKind::Ok;
  std::string message_;
};

}  // namespace vintrel
