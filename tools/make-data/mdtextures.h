// Textures and bitmap fonts of the data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mdimage.h"

namespace md {

// The character maps of the glyph sheets, in cell order from the top-left.
extern const char* const kLatinMap;  // 76 characters, 10 x 8 cells
extern const char* const kDigitMap;  // "1234567890", 10 x 1 cells
std::vector<uint32_t> CyrillicMap();  // 66 letters, 11 x 8 cells

// The TrueType face the glyphs and captions are drawn with.
const char* FontPath();

// The finish-level label of a colour: a rounded tile with an upward arrow.
Image LevelUpLabel(Rgba colour);
// The finish-level label the game shows for a bubble colour (0-5; 6 the
// any-colour bubble's white one): the picture of DATA/lu<colour + 1>.tga.
Image FinishLevelLabel(int colour);
// The sphere-mapped environment picture (DATA/environment.tga) the scene
// adds to most of its models.
Image EnvironmentPicture();

void WriteTextures(const std::string& outDir);

}  // namespace md
