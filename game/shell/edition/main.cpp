// Program entry of both editions.
#include "game/rules/ggame.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "platform/sdl/osdlevents.h"
#include "platform/sdl/osdltext.h"
#include "render/oscreenmode.h"

int main() {
#ifdef FRL_EDITION_RU
  platform::SetCodePage(platform::CodePage::Cp1251);
  gLogScreenModeFailures = false;
  gRussianEdition = true;
  gRussianTexts = true;  // captions, HUD texts and the Cyrillic font
#endif
  return RunGame(platform::SystemEvents());
}
