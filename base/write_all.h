// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole buffer to a file descriptor.
#include <string_view>

namespace vintrel {

// Writes every byte of `bytes` to `fd`, going on after a signal interrupts a write; 0, or the
// errno value of the write that failed.
int WriteAll(int fd, std::string_view bytes);

}  // namespace vintrel
