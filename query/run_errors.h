#pragma once
// What the user is told when a run fails: the kind of failure decides a Japanese sentence,
// and what the driver or server said follows it as it came.
#include <string>
#include <string_view>

#include "base/status.h"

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
// English): the sentence for `kind` first, then `original` on a line of its own. A time-out
// reported where the phase has none (`seconds` 0) was someone else's cancel: a plain failure.
Status DriverFailure(StatusKind kind, RunPhase phase, int seconds, std::string_view original);

// The phase ran out of its `seconds`, with nothing from the driver to add.
inline Status TimedOut(RunPhase phase, int seconds) { return DriverFailure(StatusKind::TimedOut, phase, seconds, ""); }

// Whether a client library's message (in English) says the server could not be reached.
bool SaysServerUnreachable(std::string_view message);

inline Status Cancelled() { return Status::Fail(StatusKind::Cancelled, kCancelledText); }

}  // namespace vintrel
