/*
 * Keeps three globals for moving the window between windowed and full screen. They are gScreenMode
 * as last read from the display, the desktop mode found at the first full-screen switch, and the
 * window with its rectangle from before full screen. ChangeScreenMode handles window to window,
 * full screen to window, and a switch to full screen at a tested mode. FitScreenMode calls it and,
 * when full screen fails, tries full screen at the desktop's mode with a scaled picture, else a
 * centred window. ResetScreenMode runs before RestoreWindowStyle, so the window is clamped to the
 * display size the reset has just read.
 */
#include "render/oscreenmode.h"

#include <cstdlib>

#include "platform/sdl/osdlwindow.h"
#include "render/orenderlog.h"
#include "render/oscaledpicture.h"

ScreenMode gScreenMode;
StartDisplayMode gStartDisplayMode;
SavedWindow gSavedWindow;
bool gLogScreenModeFailures = true;

namespace {

void TakeCurrent(platform::Display& d) {
  // Copies the display's present mode into gScreenMode; the fullscreen flag is left to the caller.
  platform::DisplayMode cur = d.Current();
  gScreenMode.frequency = cur.refreshHz;
  gScreenMode.width = cur.width;
  gScreenMode.height = cur.height;
  gScreenMode.bits = cur.bits;
}

void Centre(platform::Display& d, platform::Window* window, int sw, int sh, ScreenMode& wanted) {
  // Halves the spare room, so a window larger than the display gets a negative corner. For
  // example, 1920 wide on a 1600 display puts x at -160.
  int x = static_cast<int>((sw - wanted.width) / 2.0);
  int y = static_cast<int>((sh - wanted.height) / 2.0);
  d.SetRect(window, x, y, wanted.width, wanted.height);
}

}  // namespace

int PickRefreshRate(int width, int height, int bits, int wanted) {
  if (width == 0 || height == 0 || bits == 0) return 0;
  // With no wish, 85 Hz is the target. The nearest listed rate of exactly this size and depth
  // wins, and the first one wins a tie; for example, of 60 and 75, 75 is 10 away and wins.
  int target = wanted ? wanted : 85;
  int best = 85, bestDistance = 10000;
  bool any = false;
  for (const platform::DisplayMode& m : platform::CurrentDisplay().Modes()) {
    if (m.width != width || m.height != height || m.bits != bits) continue;
    any = true;
    int distance = std::abs(m.refreshHz - target);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = m.refreshHz;
    }
  }
  // 0 means no listed mode has this size and depth, and the caller then asks for no rate.
  return any ? best : 0;
}

bool SetFullscreenStyle(const platform::DisplayMode& mode) {
  // Fails while no full-screen switch has saved a window.
  if (!gSavedWindow.window) return false;
  return platform::CurrentDisplay().EnterFullscreen(gSavedWindow.window, mode);
}

void RestoreWindowStyle() {
  if (!gSavedWindow.window) return;
  platform::Display& d = platform::CurrentDisplay();
  const platform::WindowRect& r = gSavedWindow.rect;
  int w = r.width, h = r.height;
  // The saved rectangle is shrunk to the display, then moved so it ends inside it. For example,
  // 800 wide at x 1500 on a 1920 display moves to x 1120.
  if (gScreenMode.width > 0 && w > gScreenMode.width) w = gScreenMode.width;
  if (gScreenMode.height > 0 && h > gScreenMode.height) h = gScreenMode.height;
  int left = r.x, top = r.y;
  if (static_cast<unsigned>(left + w) > static_cast<unsigned>(gScreenMode.width)) left = gScreenMode.width - w;
  if (static_cast<unsigned>(top + h) > static_cast<unsigned>(gScreenMode.height)) top = gScreenMode.height - h;
  d.LeaveFullscreen(gSavedWindow.window);
  d.SetRect(gSavedWindow.window, left, top, w, h);
  // Clearing the record makes the next full-screen switch save the rectangle afresh.
  gSavedWindow.window = nullptr;
  gSavedWindow.rect = platform::WindowRect();
}

void ResetScreenMode(bool freeStart) {
  // Does nothing until a full-screen switch has held the start mode.
  if (!gStartDisplayMode.held) return;
  platform::Display& d = platform::CurrentDisplay();
  platform::DisplayMode cur = d.Current();
  const platform::DisplayMode& start = gStartDisplayMode.mode;
  // Full screen is left only when some field of the present mode differs from the start mode.
  if (cur.bits != start.bits || cur.width != start.width || cur.height != start.height ||
      cur.refreshHz != start.refreshHz) {
    platform::Window* w = gSavedWindow.window ? gSavedWindow.window : platform::MainNativeWindow();
    d.LeaveFullscreen(w);
  }
  TakeCurrent(d);
  gScreenMode.fullscreen = false;
  render_log::Write("Reset screen mode to res=%dx%d bits=%d fullscreen=%d freq=%dHz.", gScreenMode.width,
                    gScreenMode.height, gScreenMode.bits, 0, gScreenMode.frequency);
  // With freeStart false, the start mode stays held for a later reset.
  if (freeStart) gStartDisplayMode.held = false;
}

bool ChangeScreenMode(platform::Window* window, ScreenMode& wanted) {
  platform::Display& d = platform::CurrentDisplay();
  if (!wanted.fullscreen) {
    if (!gScreenMode.fullscreen) {
      // Window to window.
      int sw = gScreenMode.width, sh = gScreenMode.height;
      if (sw <= 0 || sh <= 0) {
        platform::DisplayMode cur = d.Current();
        sw = cur.width;
        sh = cur.height;
      }
      // A window wider or taller than the display takes the display's whole size, and the caller
      // sees the change through wanted.
      if (sw < wanted.width || sh < wanted.height) {
        wanted.width = sw;
        wanted.height = sh;
      }
      Centre(d, window, sw, sh, wanted);
      return true;
    }
    // Full screen to window: the desktop decides whether the window fits.
    ResetScreenMode(true);
    RestoreWindowStyle();
    if (gScreenMode.width >= wanted.width && gScreenMode.height >= wanted.height) {
      Centre(d, window, gScreenMode.width, gScreenMode.height, wanted);
      return true;
    }
    // False leaves the window at its restored rectangle, without centring.
    return false;
  }

  // To full screen.
  if (!gSavedWindow.window) {
    // Only the first switch saves the window, so moving between full-screen modes keeps the
    // windowed rectangle from before them.
    platform::Window* w = window ? window : platform::MainNativeWindow();
    gSavedWindow.window = w;
    gSavedWindow.rect = w ? d.GetRect(w) : platform::WindowRect();
  }
  if (!gStartDisplayMode.held) {
    // The desktop mode is taken once and kept across later switches until a reset with freeStart
    // frees it.
    gStartDisplayMode.held = true;
    gStartDisplayMode.mode = d.Current();
  }
  platform::DisplayMode cur = d.Current();
  platform::DisplayMode next = cur;
  // mask collects the changed fields. When none change, nothing is tested and the window only
  // takes full-screen style at the present mode.
  unsigned mask = 0;
  if (wanted.bits != 0 && wanted.bits != cur.bits) {
    next.bits = wanted.bits;
    mask |= platform::kModeBits;
  }
  // No rate is asked for unless the caller wished one or the size changes.
  int rate = 0;
  if (wanted.width && wanted.height && (wanted.width != cur.width || wanted.height != cur.height)) {
    next.width = wanted.width;
    next.height = wanted.height;
    mask |= platform::kModeSize;
    rate = PickRefreshRate(next.width, next.height, next.bits, wanted.frequency);
  } else if (wanted.frequency != 0) {
    rate = PickRefreshRate(cur.width, cur.height, next.bits, wanted.frequency);
  }
  // A new size drops the old rate, so 0 lets the display choose unless PickRefreshRate found one.
  if (mask & platform::kModeSize) next.refreshHz = 0;  // any rate of the new size
  if (rate > 0) {
    next.refreshHz = rate;
    mask |= platform::kModeRate;
  }
  bool ok = true;
  if (mask) {
    // Size and depth are always part of the test; the rate is part of it only when one was chosen.
    unsigned fields = platform::kModeSize | platform::kModeBits | (mask & platform::kModeRate);
    ok = d.Test(next, fields);
  }
  if (ok) ok = SetFullscreenStyle(next);
  // The mode is read back whether or not the switch worked, so the log line below reports what the
  // display holds.
  TakeCurrent(d);
  if (ok) {
    gScreenMode.fullscreen = true;
    if (mask) render_log::Write("Screen mode changed...");
  } else {
    gScreenMode.fullscreen = false;
    if (gLogScreenModeFailures)
      render_log::Write("Screen mode change failed res=%dx%d bits=%d fullscreen=%d freq=%dHz.", wanted.width,
                        wanted.height, wanted.bits, wanted.fullscreen ? 1 : 0, wanted.frequency);
  }
  render_log::Write("Current screen mode is res=%dx%d bits=%d fullscreen=%d freq=%dHz.", gScreenMode.width,
                    gScreenMode.height, gScreenMode.bits, gScreenMode.fullscreen ? 1 : 0, gScreenMode.frequency);
  return ok;
}

bool FitScreenMode(platform::Window* window, ScreenMode& wanted) {
  if (ChangeScreenMode(window, wanted)) return true;
  if (!wanted.fullscreen) return false;  // the caller falls back to full screen
  // The saved window comes first, as ChangeScreenMode may have saved it before failing.
  platform::Window* w = gSavedWindow.window ? gSavedWindow.window : window;
  if (!w) w = platform::MainNativeWindow();
  if (!w) return false;
  platform::Display& d = platform::CurrentDisplay();
  // Before the renderer has a context nobody knows; it draws unscaled then.
  bool canScale = !platform::CurrentGLContext() || OScaledPicture::Possible();
  // The scaled route needs a positive wanted size. On success, the display keeps its own mode and
  // the log records both sizes.
  if (canScale && wanted.width > 0 && wanted.height > 0 && d.EnterScaledFullscreen(w, wanted.width, wanted.height)) {
    TakeCurrent(d);
    gScreenMode.fullscreen = true;
    render_log::Write("Full screen at the desktop's res=%dx%d with the %dx%d picture scaled to fit.",
                      gScreenMode.width, gScreenMode.height, wanted.width, wanted.height);
    return true;
  }
  // A window of the wanted size, inside the desktop.
  ResetScreenMode(true);
  RestoreWindowStyle();
  // Leaving full screen on w also covers the case where no window was saved, in which
  // RestoreWindowStyle did nothing.
  d.LeaveFullscreen(w);
  TakeCurrent(d);
  gScreenMode.fullscreen = false;
  ScreenMode inWindow = wanted;
  inWindow.fullscreen = false;
  // Without a wanted size, the window keeps its present size.
  if (inWindow.width <= 0 || inWindow.height <= 0) {
    inWindow.width = d.GetRect(w).width;
    inWindow.height = d.GetRect(w).height;
  }
  // The window is clamped to the display; for example, 2560x1440 wanted on 1920x1080 becomes
  // 1920x1080, centred at 0,0.
  if (gScreenMode.width > 0 && inWindow.width > gScreenMode.width) inWindow.width = gScreenMode.width;
  if (gScreenMode.height > 0 && inWindow.height > gScreenMode.height) inWindow.height = gScreenMode.height;
  Centre(d, w, gScreenMode.width, gScreenMode.height, inWindow);
  render_log::Write("Full screen cannot be had: a window of res=%dx%d.", inWindow.width, inWindow.height);
  // True, since the game still has a window to draw in.
  return true;
}

void ForgetScreenModeWindow(platform::Window* window) {
  // Only the saved window is forgotten; any other window leaves the record as it is.
  if (window && gSavedWindow.window == window) gSavedWindow = SavedWindow();
}

void ForgetScreenModes() {
  // Back to zeros and null as before the first switch, with no call to the display.
  gScreenMode = ScreenMode();
  gStartDisplayMode = StartDisplayMode();
  gSavedWindow = SavedWindow();
}
