// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/pane_text.h"

#include <gtest/gtest.h>

namespace vintrel {
namespace {

TEST(ToPaneText, EveryLineEndBecomesCrLf) {
  EXPECT_EQ(ToPaneText("a\rb\r"), "a\r\nb\r\n");
  EXPECT_EQ(ToPaneText("a\nb\r\nc"), "a\r\nb\r\nc");
  EXPECT_EQ(ToPaneText("\r\r\n\n"), "\r\n\r\n\r\n");
  EXPECT_EQ(ToPaneText(""), "");
}

}  // namespace
}  // namespace vintrel
