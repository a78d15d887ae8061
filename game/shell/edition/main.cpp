// Program entry of both editions.
#include "audio/osoundmanager.h"
#include "game/shell/gedition.h"
#include "game/shell/omainwindow.h"
#include "platform/sdl/osdlevents.h"

#include <malloc.h>

int main() {
  // Blocks of 256 kB and more (decoded pictures, files read whole, the
  // renderer's uploads) get pages of their own that go back to the system
  // when freed. Left to itself the allocator raises that bound after the
  // first such block is freed, and the load's big passing buffers then stay
  // in the heap for good: 5 to 7 MB of the game's peak.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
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
