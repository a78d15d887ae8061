// Models of the game scene.
#pragma once

#include <string>

#include "mdimage.h"

namespace md {

void WriteModels(const std::string& outDir);

// The picture a bonus hint page shows (pages in the order of
// BonusInfoPages): its bubble, bonus or rock drawn size x size as the scene
// shows it in play, on a clear ground.
Image BonusPicture(int page, int size);

}  // namespace md
