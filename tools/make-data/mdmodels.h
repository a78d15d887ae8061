// Models of the game scene.
#pragma once

#include <string>

namespace md {

void WriteModels(const std::string& outDir);

// The model a bonus hint page shows (pages in the order of BonusInfoPages):
// Y up, +Z toward the viewer, about a unit sphere.
struct Node;
Node BonusModel(int page);

}  // namespace md
