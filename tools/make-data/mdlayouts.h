// Screen layouts of the data set.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace md {

// Levels the level map has stops and buttons for (a marker one further):
// the arcade levels of the game's level set, read from its text (a count of
// kFallbackMapLevels when the text cannot be read, with a warning).
int MapLevels();
constexpr int kFallbackMapLevels = 30;

// The bonus hint pages: file name (with .krz, as the level configuration's
// ".bonus_info" lists name them) and title.
std::vector<std::pair<std::string, std::string>> BonusInfoPages();

void WriteLayouts(const std::string& outDir);

}  // namespace md
