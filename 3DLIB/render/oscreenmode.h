// Switching between a window and full screen at a chosen resolution, with
// the display mode found at start put back when the renderer goes.
#pragma once

#include "platform/sdl/osdldisplay.h"

namespace platform {
class Window;
}

struct ScreenMode {
  int frequency = 0;  // Hz; 0: no wish
  int width = 0, height = 0;
  int bits = 0;       // 0: no wish
  bool fullscreen = false;
};

// The display mode in force as last read, fullscreen telling whether the
// game switched to full screen. All zeros until the first switch.
extern ScreenMode gScreenMode;

// The start display mode, held from the first switch to full screen until
// a reset frees it.
struct StartDisplayMode {
  bool held = false;
  platform::DisplayMode mode;
};
extern StartDisplayMode gStartDisplayMode;

// The window that went full screen and its rectangle before.
struct SavedWindow {
  platform::Window* window = nullptr;
  platform::WindowRect rect;
  bool saved = false;
};
extern SavedWindow gSavedWindow;

// Whether a failed switch writes its line to the log (the English edition
// does, the Russian one does not).
extern bool gLogScreenModeFailures;

bool ChangeScreenMode(platform::Window* window, ScreenMode& wanted);
// The game's way to its display: ChangeScreenMode; when full screen was
// wanted and the display lacks that mode, full screen on the desktop's own
// mode with the picture scaled to fit; when even that cannot be had, a
// window of the wanted size. False only when there is no window at all.
bool FitScreenMode(platform::Window* window, ScreenMode& wanted);
void ResetScreenMode(bool freeStart);
int PickRefreshRate(int width, int height, int bits, int wanted);
void RestoreWindowStyle();
bool SetFullscreenStyle(const platform::DisplayMode& mode);
// Back to the first-switch state (tests).
void ForgetScreenModes();
// The window is going: the window style kept for the way back from full
// screen no longer names it.
void ForgetScreenModeWindow(platform::Window* window);
