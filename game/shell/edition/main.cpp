// Program entry of both editions.
#include "game/shell/gedition.h"
#include "game/shell/omainwindow.h"
#include "platform/sdl/osdlevents.h"

int main() {
#ifdef FRL_EDITION_RU
  SetUpEdition(GEdition::kRussian);
#else
  SetUpEdition(GEdition::kEnglish);
#endif
  return RunGame(platform::SystemEvents());
}
