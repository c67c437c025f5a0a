// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/odbc/odbc_fetch_plan.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace vintrel {
namespace {

// Number-like values need room for a sign, a point and an exponent that their precision
// leaves out; a wrong guess only costs reading the value again.
constexpr std::size_t kMinOtherChars = 32;

bool IsLongType(int type) { return type == SQL_LONGVARCHAR || type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY; }

bool IsCharacterType(int type) {
  return type == SQL_CHAR || type == SQL_VARCHAR || type == SQL_WCHAR || type == SQL_WVARCHAR;
}

// The bound buffer for one value of the column, 0 when it is to be read with SQLGetData.
std::size_t CellBytes(const OdbcColumnShape& c, const OdbcDriverTraits& traits) {
  if (IsLongType(c.type) || c.size == 0) return 0;
  std::size_t bytes;
  if (IsOdbcBinaryType(c.type)) {
    bytes = c.size;
  } else {
    const bool character = IsCharacterType(c.type);
    const std::size_t chars =
        character ? std::max(c.size, c.displaySize) : std::max({c.size, c.displaySize, kMinOtherChars});
    if (chars > kOdbcMaxBoundCell) return 0;
    // With the terminator the driver writes.
    if (traits.text == OdbcTextUnits::Utf8)
      bytes = (character ? chars * 4 : chars) + 1;
    else
      bytes = ((character && traits.sizesHold ? chars * 2 : chars) + 1) * sizeof(char16_t);
  }
  bytes += bytes & 1;
  return bytes <= kOdbcMaxBoundCell ? bytes : 0;
}

}  // namespace

bool IsOdbcBinaryType(int type) { return type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY; }

OdbcFetchPlan PlanOdbcFetch(const std::vector<OdbcColumnShape>& columns, const OdbcGetDataReach& reach,
                            const OdbcDriverTraits& traits, std::size_t budgetBytes) {
  OdbcFetchPlan plan;
  // A value cut short in its buffer must be read again whole with SQLGetData on its bound
  // column; a driver that cannot is read value by value as it always could be.
  if (!reach.bound || !reach.anyColumn) return plan;
  plan.cellBytes.reserve(columns.size());
  std::size_t rowBytes = sizeof(SQLUSMALLINT);  // the row's status
  bool anyBound = false, allBound = true;
  for (const OdbcColumnShape& c : columns) {
    const std::size_t bytes = CellBytes(c, traits);
    plan.cellBytes.push_back(bytes);
    if (bytes > 0) rowBytes += bytes + sizeof(SQLLEN);
    anyBound = anyBound || bytes > 0;
    allBound = allBound && bytes > 0;
  }
  if (!anyBound) {
    plan.cellBytes.clear();
    return plan;
  }
  // SQLGetData reaches a row inside a block only through SQLSetPos and SQL_GD_BLOCK: without
  // them each fetch brings one row, still filling the bound buffers in one call, unless no
  // value will need SQLGetData.
  plan.rowsReachable = reach.block && reach.setPos;
  if (plan.rowsReachable || (traits.sizesHold && allBound))
    plan.rowsPerBlock = std::clamp<std::size_t>(budgetBytes / rowBytes, 1, kOdbcMaxBlockRows);
  else
    plan.rowsPerBlock = 1;
  return plan;
}

}  // namespace vintrel
