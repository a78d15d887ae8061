// The rules' ways to the visuals and the audio: the visual twin of a bubble
// kind for bubbles that are not on the field, and every sound and music
// change of the game, so that a demo game stays silent and the music switch
// of the options is obeyed in one place.
#pragma once

class GBubbleVisual;

// True while a demo game plays.
extern bool gDemoActive;
// The music track applied last (0 silence, 1..6 the pieces 0..5).
extern int gCurrentMusic;

// A new visual twin for bubble kind 0..10 (0 plain, 1..10 the bonuses),
// its kind field set and created in the colour without a scale source;
// owned by the caller. Null for any other kind.
GBubbleVisual* CreateVisualBubble(int colour, int kind);

// Plays sound effect id once; during a demo game only when forced.
void PlayGameSound(int id, bool force = false);

// Switches the music: 0 silence, 1..6 the pieces 0..5, 7 the track applied
// last. The piece already playing is not restarted.
void PlayGameMusic(int track);
