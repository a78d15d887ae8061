#include "platform/sdl/osdldisplay.h"

#include <SDL.h>

#include "platform/sdl/osdlplatform.h"
#include "platform/sdl/osdlwindow.h"

namespace platform {
namespace {

DisplayMode FromSdl(const SDL_DisplayMode& m) {
  DisplayMode d;
  d.width = m.w;
  d.height = m.h;
  d.bits = static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8;
  d.refreshHz = m.refresh_rate;
  return d;
}

int DisplayOf(Window* w) {
  int i = w ? SDL_GetWindowDisplayIndex(SdlWindowOf(w)) : 0;
  return i < 0 ? 0 : i;
}

bool Matches(const DisplayMode& m, const DisplayMode& want, unsigned fields) {
  if ((fields & kModeSize) && (m.width != want.width || m.height != want.height)) return false;
  if ((fields & kModeBits) && m.bits != want.bits) return false;
  if ((fields & kModeRate) && m.refreshHz != want.refreshHz) return false;
  return true;
}

// The first mode of the display's list that matches `want` in `fields`.
bool FindMode(int display, const DisplayMode& want, unsigned fields, SDL_DisplayMode* found) {
  int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display, i, &m) == 0 && Matches(FromSdl(m), want, fields)) {
      *found = m;
      return true;
    }
  }
  return false;
}

class SdlDisplayImpl : public Display {
 public:
  std::vector<DisplayMode> Modes() override {
    std::vector<DisplayMode> out;
    if (!InitVideo()) return out;
    int d = DisplayOf(MainNativeWindow());
    int n = SDL_GetNumDisplayModes(d);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(d, i, &m) == 0) out.push_back(FromSdl(m));
    }
    return out;
  }
  DisplayMode Current() override {
    DisplayMode out;
    if (!InitVideo()) return out;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(DisplayOf(MainNativeWindow()), &m) == 0) out = FromSdl(m);
    return out;
  }
  bool Test(const DisplayMode& mode, unsigned fields) override {
    // An exact match in the list: "closest" would accept sizes the display lacks.
    SDL_DisplayMode found;
    return InitVideo() && FindMode(DisplayOf(MainNativeWindow()), mode, fields, &found);
  }
  bool EnterFullscreen(Window* w, const DisplayMode& mode) override {
    SDL_Window* s = SdlWindowOf(w);
    if (!s) return false;
    unsigned fields = kModeSize | kModeBits | (mode.refreshHz > 0 ? kModeRate : 0u);
    SDL_DisplayMode chosen{};
    if (!FindMode(DisplayOf(w), mode, fields, &chosen)) return false;
    if (SDL_SetWindowDisplayMode(s, &chosen) != 0) return false;
    SetPictureSize(w, 0, 0);
    // The window first takes the mode's size at the screen's corner itself:
    // without a window manager the full-screen request alone leaves it where
    // it was at its former size (a window of 800x600 stays one), while the
    // game draws the mode's picture and maps the mouse for that size.
    const Uint32 anyFullscreen = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(s, &cw, &ch);
    const bool already = (SDL_GetWindowFlags(s) & anyFullscreen) == SDL_WINDOW_FULLSCREEN && cw == chosen.w &&
                         ch == chosen.h;
    SDL_Rect bounds;
    if (!already && SDL_GetDisplayBounds(DisplayOf(w), &bounds) == 0) {
      if (SDL_GetWindowFlags(s) & anyFullscreen) SDL_SetWindowFullscreen(s, 0);
      SDL_SetWindowPosition(s, bounds.x, bounds.y);
      SDL_SetWindowSize(s, chosen.w, chosen.h);
    }
    if (SDL_SetWindowFullscreen(s, SDL_WINDOW_FULLSCREEN) != 0) return false;
    NotifySize(w);
    return true;
  }
  bool EnterScaledFullscreen(Window* w, int pictureWidth, int pictureHeight) override {
    SDL_Window* s = SdlWindowOf(w);
    if (!s || pictureWidth <= 0 || pictureHeight <= 0) return false;
    SetPictureSize(w, pictureWidth, pictureHeight);
    // The window first covers the screen itself: without a window manager
    // the full-screen request alone leaves it where it was (and a window
    // shown after the request gets its former place back).
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayOf(w), &bounds) == 0) {
      if (SDL_GetWindowFlags(s) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_SetWindowFullscreen(s, 0);
      if (!(SDL_GetWindowFlags(s) & SDL_WINDOW_BORDERLESS)) restoreBorder_ = true;
      SDL_SetWindowBordered(s, SDL_FALSE);
      SDL_SetWindowPosition(s, bounds.x, bounds.y);
      SDL_SetWindowSize(s, bounds.w, bounds.h);
    }
    if (SDL_SetWindowFullscreen(s, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      SetPictureSize(w, 0, 0);
      NotifySize(w);
      return false;
    }
    // The server answers in its own time; the frame buffer should have the
    // screen's size before the next frame is drawn (half a second at most).
    SDL_DisplayMode desk;
    if (SDL_GetDesktopDisplayMode(DisplayOf(w), &desk) == 0) {
      for (int i = 0; i < 50; ++i) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s, &dw, &dh);
        if (dw == desk.w && dh == desk.h) break;
        SDL_PumpEvents();
        SDL_Delay(10);
      }
    }
    NotifySize(w);
    return true;
  }
  void LeaveFullscreen(Window* w) override {
    SDL_Window* s = SdlWindowOf(w);
    if (!s) return;
    SetPictureSize(w, 0, 0);
    if (SDL_GetWindowFlags(s) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP))
      SDL_SetWindowFullscreen(s, 0);
    if (restoreBorder_) SDL_SetWindowBordered(s, SDL_TRUE);
    restoreBorder_ = false;
    NotifySize(w);
  }
  WindowRect GetRect(Window* w) override {
    WindowRect r;
    GetWindowPosition(w, &r.x, &r.y);
    GetClientSize(w, &r.width, &r.height);
    return r;
  }
  void SetRect(Window* w, int x, int y, int width, int height) override {
    SetClientRect(w, x, y, width, height);
  }

 private:
  bool restoreBorder_ = false;  // the window had its frame before the scaled full screen
};

Display* gTestDisplay = nullptr;

}  // namespace

WindowRect FitPicture(int outW, int outH, int pictureW, int pictureH) {
  WindowRect r;
  if (outW <= 0 || outH <= 0 || pictureW <= 0 || pictureH <= 0) return r;
  // The side that limits the scale fills the output exactly.
  long long byWidth = static_cast<long long>(outW) * pictureH;
  long long byHeight = static_cast<long long>(outH) * pictureW;
  if (byWidth <= byHeight) {
    r.width = outW;
    r.height = static_cast<int>((byWidth + pictureW / 2) / pictureW);
  } else {
    r.height = outH;
    r.width = static_cast<int>((byHeight + pictureH / 2) / pictureH);
  }
  r.x = (outW - r.width) / 2;
  r.y = (outH - r.height) / 2;
  return r;
}

void OutputToPicture(const WindowRect& fit, int pictureW, int pictureH, int* x, int* y) {
  if (fit.width <= 0 || fit.height <= 0) return;
  auto map = [](int v, int origin, int span, int size) {
    long long d = static_cast<long long>(v - origin) * size;
    long long p = d >= 0 ? d / span : -((-d + span - 1) / span);
    if (p < 0) p = 0;
    if (p > size - 1) p = size - 1;
    return static_cast<int>(p);
  };
  *x = map(*x, fit.x, fit.width, pictureW);
  *y = map(*y, fit.y, fit.height, pictureH);
}

Display& SdlDisplay() {
  static SdlDisplayImpl display;
  return display;
}

Display& CurrentDisplay() { return gTestDisplay ? *gTestDisplay : SdlDisplay(); }
void SetDisplayForTesting(Display* display) { gTestDisplay = display; }

}  // namespace platform
