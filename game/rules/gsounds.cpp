/*
 * Entry points the rules use to make a bubble's visual and to play effects and music. gDemoActive
 * mutes effects unless the call forces them. gCurrentMusic holds the last track applied, which
 * lets PlayGameMusic skip restarts and resolve track 7.
 */
#include "game/rules/gsounds.h"

#include "game/rules/gseams.h"

bool gDemoActive = false;
int gCurrentMusic = 0;

GBubbleVisual* CreateVisualBubble(int colour, int kind) {
  if (kind < 0 || kind > 10) return nullptr;
  GBubbleVisual* visual = VisualFactory().NewBubbleVisual(kind);
  if (!visual) return nullptr;
  visual->m_kind = kind;
  visual->Create(colour, nullptr);
  return visual;
}

void PlayGameSound(int id, bool force) {
  if (gDemoActive && !force) return;
  if (!gSoundOutput) return;
  gSoundOutput->Play(id, false);
}

void PlayGameMusic(int track) {
  if (!gMusicOutput) return;
  // Only tracks 0..7 exist; anything else is silence.
  if (track < 0 || track > 7) track = 0;
  if (track == 7) track = gCurrentMusic;
  if (track == gCurrentMusic && gMusicOutput->IsPlaying()) return;
  gMusicOutput->Stop();
  bool musicOn = gShellHooks ? gShellHooks->GetOption("iMusic") != 0 : true;
  // Track n plays piece n-1. With the music option off only the stop happens, but the track is
  // still remembered for a later request of 7.
  if (musicOn && track > 0) gMusicOutput->Play(track - 1);
  gCurrentMusic = track;
}
