// The bitmap font of the heads-up texts (score, tries, the bonus panel's
// hint): a digits set cut from the numbers texture, the letters set cut from
// the letters texture and, in the Russian edition, the Cyrillic letters set.
#pragma once

#include "foundation/orefptr.h"

class OText;
struct OFont;

// Character maps of the sets.
extern const char kHudDigitsScore[];  // "1234567890": the score and tries order
extern const char kHudDigitsPanel[];  // "0123456789": the bonus panel's order
extern const char kHudLetters[];      // the 76 letters and signs, ten to a row
extern const char kHudRussianLetters[];  // 66 Windows-1251 letters, eleven to a row

// A new font with the digits set (digits = one of the maps above), the
// letters set and, when russian is set, the Cyrillic set, cut from the game
// resources' textures 1, 2 and 16. Sets whose texture is missing add nothing.
ORefPtr<OFont> MakeHudFont(const char* digits, bool russian);

// Gives the text the font, an empty visible window (0, 0) and the character
// size width x height with the spacing (advance = width x (1 + spacing)).
void ApplyHudFont(OText* text, const ORefPtr<OFont>& font, float width, float height, float spacing);
