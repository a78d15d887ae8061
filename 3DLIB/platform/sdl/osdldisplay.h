// Display modes and the full-screen frame of the game window. The SDL
// implementation serves the game; tests replace it with a scripted one.
#pragma once

#include <vector>

namespace platform {

class Window;

// bits = bytes per pixel x 8 (so a 24-bit visual with 4-byte pixels is 32);
// refreshHz 0 means unknown.
struct DisplayMode {
  int width = 0, height = 0, bits = 0, refreshHz = 0;
};

enum ModeField : unsigned { kModeSize = 1, kModeBits = 2, kModeRate = 4 };

struct WindowRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Every mode offered, in the enumeration order.
  virtual std::vector<DisplayMode> Modes() = 0;
  // The mode in force (a full-screen window's mode while it is full screen).
  virtual DisplayMode Current() = 0;
  // Whether a mode exists matching `mode` exactly on the given fields.
  virtual bool Test(const DisplayMode& mode, unsigned fields) = 0;
  // The window covers the screen in that mode.
  virtual bool EnterFullscreen(Window* w, const DisplayMode& mode) = 0;
  // The window covers the screen in the desktop's own mode and shows a
  // picture of pictureWidth x pictureHeight scaled to fit, aspect kept.
  virtual bool EnterScaledFullscreen(Window* w, int pictureWidth, int pictureHeight) = 0;
  // The window gets its frame back and the desktop its own mode.
  virtual void LeaveFullscreen(Window* w) = 0;
  virtual WindowRect GetRect(Window* w) = 0;
  // Client area w x h at (x, y).
  virtual void SetRect(Window* w, int x, int y, int width, int height) = 0;
};

// Where a picture of pictureW x pictureH lies when scaled into outW x outH
// with its aspect kept and bars at the sides (or above and below): pixels
// from the top left.
WindowRect FitPicture(int outW, int outH, int pictureW, int pictureH);
// A point of the output (pixels from the top left) in the picture's pixels,
// held inside the picture.
void OutputToPicture(const WindowRect& fit, int pictureW, int pictureH, int* x, int* y);

Display& SdlDisplay();
// The display the game uses: the SDL one unless a test put its own.
Display& CurrentDisplay();
void SetDisplayForTesting(Display* display);

}  // namespace platform
