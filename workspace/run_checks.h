// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the run command checks before it runs, and how it reports a run.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/model.h"

namespace vintrel {

// Nothing but bytes with codes 0 to 32: nothing to run.
bool IsBlankSql(std::string_view sql);

// The first of "UPDATE", "INSERT", "DELETE", "DROP" and "TRUNCATE" that the CP932 text holds
// (exact case, anywhere, on a character boundary); empty when it holds none.
std::string_view FindForbiddenWord(std::string_view sql);

// Whether the text holds one of those words: the run refuses it.
bool HasForbiddenWord(std::string_view sql);

// Whether some parameter's current value is blank after trimming, used in the SQL or not.
bool HasBlankParameter(const QPRec& query);
// The names (CP932) of those parameters, in the block's order.
std::vector<std::string> BlankParameterNames(const QPRec& query);

// "実行結果 N件    応答時間 hh:nn:ss.zzz" (UTF-8), the time rounded to the millisecond and
// whole days dropped.
std::string RunSummary(std::int64_t recordCount, std::chrono::nanoseconds elapsed);

}  // namespace vintrel
