/*
 * Builds the bitmap font for the heads-up texts from grid-cut sets, and gives a text that font and
 * its character size. Each character map lists the glyphs of its texture grid in row order. The
 * order of the digits map decides which texture cell each digit takes.
 */
#include "game/visuals/ghudfont.h"

#include "OText/otext.h"
#include "game/visuals/gresources.h"

const char kHudDigitsScore[] = "1234567890";
const char kHudDigitsPanel[] = "0123456789";
const char kHudLetters[] =
    "ABCDEFGHIJ"
    "KLMNOPQRST"
    "UVWXYZabcd"
    "efghijklmn"
    "opqrstuvwx"
    "yz|\\:!\"_*("
    "+/.=@-?,)<"
    ">~[]' ";
// А..Е Ё Ж..Я, then а..е ё ж..я, in Windows-1251.
const char kHudRussianLetters[] =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9"
    "\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9"
    "\xFA\xFB\xFC\xFD\xFE\xFF";

// Each SetFont call adds a set cut from a texture grid (10×1 digits, 10×8 letters, 11×8 Cyrillic).
// The character map decides which cell each glyph comes from. The first two sets use only the left
// 0.9765625 of their texture's width, while the Cyrillic set spans the whole texture.
ORefPtr<OFont> MakeHudFont(const char* digits, bool russian) {
  ORefPtr<OFont> font(new OFont);
  font->SetFont(gResources.GetTexture(1), 10, 1, digits, OVector2(0.0f, 0.0f), OVector2(0.9765625f, 1.0f));
  font->SetFont(gResources.GetTexture(2), 10, 8, kHudLetters, OVector2(0.0f, 0.0f), OVector2(0.9765625f, 1.0f));
  if (russian) {
    font->SetFont(gResources.GetTexture(16), 11, 8, kHudRussianLetters, OVector2(0.0f, 0.0f),
                  OVector2(1.0f, 1.0f));
  }
  return font;
}

void ApplyHudFont(OText* text, const ORefPtr<OFont>& font, float width, float height, float spacing) {
  text->font = font;
  // The empty window shows no characters until the caller sets one.
  text->SetVisibleLength(0, 0);
  text->SetCharSize(width, height, spacing, 0.0f);
}
