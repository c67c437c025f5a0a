// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon, drawn at the sizes window managers ask for.
#include <QIcon>

namespace vintrel {

QIcon AppIcon();

}  // namespace vintrel
