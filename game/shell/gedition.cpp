/*
 * Sets the text code page, display-mode failure logging and the Russian flags from the edition,
 * ahead of the code that reads them.
 */
#include "game/shell/gedition.h"

#include "game/rules/ggame.h"
#include "game/shell/gglobals.h"
#include "platform/sdl/osdltext.h"
#include "render/oscreenmode.h"

void SetUpEdition(GEdition edition) {
  const bool russian = edition == GEdition::kRussian;
  platform::SetCodePage(russian ? platform::CodePage::Cp1251 : platform::CodePage::Cp1252);
  gLogScreenModeFailures = !russian;
  gRussianEdition = russian;
  gRussianTexts = russian;  // captions, HUD texts and the Cyrillic font
}
