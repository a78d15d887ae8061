// Program entry of both editions.
#include "audio/osoundmanager.h"
#include "game/shell/gedition.h"
#include "game/shell/omainwindow.h"
#include "platform/sdl/osdlevents.h"

int main() {
#ifdef FRL_EDITION_RU
  SetUpEdition(GEdition::kRussian);
#else
  SetUpEdition(GEdition::kEnglish);
#endif
  // The music's sound font is read while the window opens and the logo
  // shows, not in the load under the intro.
  PrepareGameAudio(OAudioSettings());
  return RunGame(platform::SystemEvents());
}
