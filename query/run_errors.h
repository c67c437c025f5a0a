// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the user is told when a run fails: the kind of failure decides a Japanese sentence,
// and what the driver or server said follows it as it came.
#include <string>
#include <string_view>

#include "base/status.h"
#include "base/uri_user_info.h"

namespace vintrel {

// The text of a run that Cancel stopped.
inline constexpr const char* kCancelledText = "クエリーの実行をキャンセルしました。";

// Refusals that every backend words alike.
inline constexpr const char* kSeveralStatementsText =
    "クエリーに複数の文が含まれています。実行できるのは一つの文だけです。";
inline constexpr const char* kNoStatementText = "クエリーに実行する文がありません。";
inline constexpr const char* kQueryNotUtf8Text = "クエリーに UTF-8 として読めない文字があります。";
inline constexpr const char* kConnectionStringNotUtf8Text = "接続文字列に UTF-8 として読めない文字があります。";

enum class RunPhase { Connect, Execute };

// The sentence that says what happened. `seconds`: the time-out of the phase (0 = none).
std::string FailureSentence(StatusKind kind, RunPhase phase, int seconds);

// A failure that a client library, driver or server reported in its own words (often
// English): the sentence for `kind` first, then `original` on a line of its own, with the
// user information of its URIs masked. A time-out
// reported where the phase has none (`seconds` 0) was someone else's cancel: a plain failure.
// A connection's failure whose words (or `sqlstate`) name a cause the user can act on leads
// with it (LoginCause).
Status DriverFailure(StatusKind kind, RunPhase phase, int seconds, std::string_view original,
                     std::string_view sqlstate = {});

// What a failed connection's words say the user can mend: a wrong user name or password, a
// database or a server that does not exist (named as the driver quotes it). Empty when they
// say none of these.
std::string LoginCause(std::string_view sqlstate, std::string_view message);

// The phase ran out of its `seconds`, with nothing from the driver to add.
inline Status TimedOut(RunPhase phase, int seconds) { return DriverFailure(StatusKind::TimedOut, phase, seconds, ""); }

// Whether a client library's message (in English) says the server could not be reached.
bool SaysServerUnreachable(std::string_view message);

inline Status Cancelled() { return Status::Fail(StatusKind::Cancelled, kCancelledText); }

}  // namespace vintrel
