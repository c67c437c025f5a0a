// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of the program's icon on any paint device: the window's icon and the icon files
// the desktop installs are painted by this one function, so they cannot drift apart.
#include <QPainter>

namespace vintrel {

// Paints the icon to fill a square of `size` device units from the painter's origin.
void PaintAppIcon(QPainter& p, double size);

}  // namespace vintrel
