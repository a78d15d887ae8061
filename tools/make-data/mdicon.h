// The game's icon: a glossy bubble with the turtle inside, for the desktop
// (PNG at the sizes a desktop asks for) and for the game window (TGA).
#pragma once

#include <string>

#include "mdimage.h"

namespace md {

// The icon at size x size pixels, straight alpha.
Image GameIcon(int size);
// OUTDIR/icons/hicolor/<S>x<S>/apps/frelloons.png for S = 16 ... 256, and
// OUTDIR/DATA/icon.tga (64 x 64), the window's icon.
void WriteIcons(const std::string& outDir);

}  // namespace md
