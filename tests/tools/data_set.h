// The generated data set shared by the tools tests: make-data runs once into
// a fresh folder under the test's working folder.
#pragma once

#include <string>
#include <vector>

// Folder holding DATA/ and SOUNDS/ after make-data ran; empty when it failed.
const std::string& DataSetFolder();
// The level configuration text make-data was given with --config.
const std::string& LevelConfigText();
// The arcade level count of the game's own level set (its text in the
// source tree): the level map has a stop for each. 0 when unreadable.
int ArcadeLevelCount();
// Reads a file of the data set (path relative to the folder, resolved
// case-insensitively as the game does); empty when missing.
std::vector<unsigned char> ReadDataFile(const std::string& relative);
