#pragma once
// The program's icon, drawn at the sizes window managers ask for.
#include <QIcon>

namespace vintrel {

QIcon AppIcon();

}  // namespace vintrel
