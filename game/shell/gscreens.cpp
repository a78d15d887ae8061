/*
 * Builds the shared pieces that the shell's screens put together: the glyph tables and font
 * sheets, a white light, enabled blend and depth-test states, a hit area covering the whole
 * window, a per-child fade, and the running-game lookup. Setup code of each screen calls these
 * while it loads its layout; the states are returned as fresh reference-counted objects, so each
 * screen owns its own copies. FillScreenFont is called once per font object.
 */
#include "game/shell/gscreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/ochunk.h"
#include "foundation/oformat.h"
#include "foundation/orandom.h"
#include "foundation/orefptr.h"
#include "game/rules/glevelconfig.h"
#include "audio/omusicplayer.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "game/rules/ggame.h"
#include "game/rules/gsounds.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "game/shell/gshelllinks.h"
#include "scene/oblend.h"
#include "scene/olight.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"
#include "game/shell/gscreens_parts.h"

namespace {

// The position of each character in this string is the order handed to SetFont with the Latin
// sheet; a character missing here cannot be drawn from that sheet.
const char kLatinLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|\\:!\"_*(+/.=@-?,)<>~[]' ";
// Windows-1251: capitals with Yo after Ye, then the small letters likewise.
const char kCyrillicLetters[] =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF";

}  // namespace

namespace screenparts {

// Every font sheet is loaded with the same two fixed arguments, and the texture is handed over to
// a reference-counted pointer.
ORefPtr<OTexture> FontTexture(const char* path) { return ORefPtr<OTexture>(LoadTexture(path, 2, true)); }

// A non-positional light placed at the GUI camera, white in ambient, diffuse and specular alike,
// so that layout models show their own colours unchanged.
ORefPtr<O3DState> WhiteAmbient() {
  ORefPtr<OLight> light(new OLight(0));
  light->SetPosition(gGuiCamera.GetPosition());
  light->Enable();
  light->positional = false;
  light->index = -1;
  light->SetAmbient(1.0f, 1.0f, 1.0f, 1.0f);
  light->SetDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
  light->SetSpecular(1.0f, 1.0f, 1.0f, 1.0f);
  return ORefPtr<O3DState>(light);
}

ORefPtr<O3DState> EnabledBlend() {
  ORefPtr<OBlend> blend(new OBlend);
  blend->Enable();
  return ORefPtr<O3DState>(blend);
}

ORefPtr<O3DState> EnabledDepthTest() {
  ORefPtr<ODepthTest> depth(new ODepthTest(1, false));
  depth->Enable();
  return ORefPtr<O3DState>(depth);
}

// A rectangle centred on the origin and as large as the window; an 800 x 600 window gives x from
// -400 to 400 and y from -300 to 300.
void WholeWindowHitArea(OControl* c, const OMainWindow* w) {
  c->shape = 1;
  c->x0 = -w->width / 2.0f;
  c->y0 = -w->height / 2.0f;
  c->x1 = w->width / 2.0f;
  c->y1 = w->height / 2.0f;
}

// A missing child at that index is skipped, so a layout with fewer models does not fail.
void SetChildAlpha(OGroupModel& scene, unsigned index, float alpha) {
  ORefPtr<OModel> child = scene.GetChild(index);
  if (child) SetModelAlpha(child.get(), alpha);
}

// A null window gives null rather than a game.
GGame* RunningGame(OMainWindow* w) { return w ? w->Game() : nullptr; }

}  // namespace screenparts

void FillScreenFont(OFont& font) {
  using screenparts::FontTexture;
  // The Russian edition adds the Cyrillic sheet first; the Latin letters and the digits are added
  // in every edition.
  if (gRussianEdition)
    font.SetFont(FontTexture("DATA/abc_rus.tga"), 11, 8, kCyrillicLetters, OVector2(0.0f, 0.0f),
                 OVector2(1.0f, 1.0f));
  font.SetFont(FontTexture("DATA/abc.tga"), 10, 8, kLatinLetters, OVector2(0.0f, 0.0f),
               OVector2(0.9765625f, 1.0f));
  font.SetFont(FontTexture("DATA/numbers.tga"), 10, 1, "1234567890", OVector2(0.0f, 0.0f),
               OVector2(0.9765625f, 1.0f));
}
