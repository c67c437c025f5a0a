// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the rows of an ODBC result are read: which columns are bound to arrays that the driver
// fills a block of rows at a time, how many rows a block holds, and when a driver can only be
// read one value at a time with SQLGetData.
#include <cstddef>
#include <vector>

namespace vintrel {

// A column as SQLDescribeCol and SQL_DESC_DISPLAY_SIZE describe it.
struct OdbcColumnShape {
  int type = 0;                 // the SQL type (SQL_VARCHAR, SQL_LONGVARBINARY, ...)
  std::size_t size = 0;         // the column size; 0 when the driver does not know it
  std::size_t displaySize = 0;  // characters to show any value; 0 when unknown
};

// What SQLGetData may do besides reading the columns after the last bound one
// (SQL_GETDATA_EXTENSIONS), and whether SQLSetPos can pick a row of a block.
struct OdbcGetDataReach {
  bool anyColumn = false;  // SQL_GD_ANY_COLUMN
  bool bound = false;      // SQL_GD_BOUND: a value cut short in its bound buffer can be read again whole
  bool block = false;      // SQL_GD_BLOCK
  bool setPos = false;     // SQLSetPos is there
};

// What else the plan goes by: how the driver hands over text, and whether the sizes it
// describes hold every value, so that a bound value is never cut short and a block needs no
// SQLGetData however far SQLGetData reaches.
enum class OdbcTextUnits { Utf16, Utf8 };  // SQL_C_WCHAR, SQL_C_CHAR
struct OdbcDriverTraits {
  OdbcTextUnits text = OdbcTextUnits::Utf16;
  bool sizesHold = false;
};

struct OdbcFetchPlan {
  // Per column, the bytes of its bound buffer for one row (even, so that a UTF-16 text of every
  // row starts on a whole unit); 0 for a column read with SQLGetData.
  std::vector<std::size_t> cellBytes;
  // Rows a fetch brings; 0 when nothing is bound and every value is read with SQLGetData.
  std::size_t rowsPerBlock = 0;
  // Whether SQLGetData reaches every row of a block (through SQLSetPos); when not, a block
  // of more than one row has every column bound.
  bool rowsReachable = true;
};

// The largest bound buffer of one cell; longer columns are read with SQLGetData.
inline constexpr std::size_t kOdbcMaxBoundCell = 4096;
// What the buffers of one block may take, and the most rows in one, so that a cancel or the
// time-out is seen after every block without waiting long.
inline constexpr std::size_t kOdbcBlockBudget = 2u << 20;
inline constexpr std::size_t kOdbcMaxBlockRows = 10000;

// Whether the column is read as bytes (SQL_C_BINARY); other columns are read as text, UTF-16
// (SQL_C_WCHAR) or, where the driver's traits say so, UTF-8 (SQL_C_CHAR).
bool IsOdbcBinaryType(int type);

// A character column's cell holds as many characters as its size: in UTF-8 four bytes each;
// in UTF-16 one unit each, or with `sizesHold` two (characters outside the BMP), so that a
// value that fits its declared width is never cut short. Other columns' texts are ASCII.
OdbcFetchPlan PlanOdbcFetch(const std::vector<OdbcColumnShape>& columns, const OdbcGetDataReach& reach,
                            const OdbcDriverTraits& traits = {}, std::size_t budgetBytes = kOdbcBlockBudget);

}  // namespace vintrel
