// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real X server driven as a user drives it: keys and windows through xdotool, the clipboard
// through xclip, a window's picture through ImageMagick's import. Every command runs through
// RunProcess, under its guard against hangs.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace vintrel::test {

// Runs a shell command with `display` as its X server (empty: none); returns its output.
// `mustSucceed` false: an exit status other than 0 is no failure.
std::string OnDisplay(const std::string& display, const std::string& shellCommand, bool mustSucceed = true);

// Runs an xdotool command on `display`; returns its output. `mustSucceed` false: for a search
// that may meet a window going away (X's BadWindow), which the caller simply repeats.
std::string Xdotool(const std::string& display, const std::string& args, bool mustSucceed = true);

// The pattern xdotool's --name matches exactly `name` by.
std::string WholeName(std::string_view name);

// The first window of `name` (a pattern) on `display` once it shows, given the keyboard.
std::string FocusWindow(const std::string& display, const std::string& name);

// The id of a visible window on `display` other than `known`, once there is one (`present`),
// or an empty text once there is none (not `present`).
std::string OtherWindow(const std::string& display, const std::string& known, bool present = true);

// The first visible window of `name` (a pattern) on `display` that is not `known`, of the
// process `pid` when given, once it shows, given the keyboard. Two programs on one display have
// main windows of one name; a question asked again is a window of its own.
std::string FocusNewWindow(const std::string& display, const std::string& name, const std::string& known,
                           pid_t pid = 0);

// The PNG of window `id` on `display`, as the X server has it now.
std::string Screenshot(const std::string& display, const std::string& id);

// The text on `display`'s clipboard.
std::string Clipboard(const std::string& display);

}  // namespace vintrel::test
