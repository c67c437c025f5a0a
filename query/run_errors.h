#pragma once
// What the user is told when a run fails: the kind of failure decides a Japanese sentence,
// and what the driver or server said follows it as it came.
#include <string>
#include <string_view>

#include "base/status.h"

namespace vintrel {

// The text of a run that Cancel stopped.
inline constexpr const char* kCancelledText = "クエリーの実行をキャンセルしました。";

enum class RunPhase { Connect, Execute };

// The sentence that says what happened. `seconds`: the time-out of the phase (0 = none).
std::string FailureSentence(StatusKind kind, RunPhase phase, int seconds);

// A failure that a client library, driver or server reported in its own words (often
// English): the sentence for `kind` first, then `original` on a line of its own.
Status DriverFailure(StatusKind kind, RunPhase phase, int seconds, std::string_view original);

// Whether a client library's message (in English) says the server could not be reached.
bool SaysServerUnreachable(std::string_view message);

inline Status Cancelled() { return Status::Fail(StatusKind::Cancelled, kCancelledText); }

}  // namespace vintrel
