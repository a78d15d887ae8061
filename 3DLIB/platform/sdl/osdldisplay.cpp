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
    if (SDL_SetWindowFullscreen(s, SDL_WINDOW_FULLSCREEN) != 0) return false;
    NotifySize(w);
    return true;
  }
  void LeaveFullscreen(Window* w) override {
    SDL_Window* s = SdlWindowOf(w);
    if (!s) return;
    if (SDL_GetWindowFlags(s) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) {
      SDL_SetWindowFullscreen(s, 0);
      NotifySize(w);
    }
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
};

Display* gTestDisplay = nullptr;

}  // namespace

Display& SdlDisplay() {
  static SdlDisplayImpl display;
  return display;
}

Display& CurrentDisplay() { return gTestDisplay ? *gTestDisplay : SdlDisplay(); }
void SetDisplayForTesting(Display* display) { gTestDisplay = display; }

}  // namespace platform
