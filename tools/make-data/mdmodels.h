// Models of the game scene.
#pragma once

#include <string>

namespace md {

void WriteModels(const std::string& outDir);

}  // namespace md
