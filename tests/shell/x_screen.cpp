/*
 * Asks the X server directly where an SDL window lies on screen and what the screen shows there,
 * as RGB bytes. WindowOnScreen reuses the display connection SDL holds for the window, so it works
 * only for windows on SDL's X11 subsystem. Read opens its own connection to the default display,
 * so it needs only the rectangle.
 */
#include "shell/x_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xscreen {

bool WindowOnScreen(SDL_Window* window, Rect* out) {
  *out = Rect();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // The program's own requests reach the server before it is asked.
  XSync(info.info.x11.display, False);
  Display* x = info.info.x11.display;
  XWindowAttributes a;
  if (!XGetWindowAttributes(x, info.info.x11.window, &a)) return false;
  ::Window child;
  // Translating the window's point (0, 0) into root-window coordinates gives the window's top-left
  // corner on the screen.
  XTranslateCoordinates(x, info.info.x11.window, DefaultRootWindow(x), 0, 0, &out->x, &out->y, &child);
  out->width = a.width;
  out->height = a.height;
  return true;
}

std::vector<unsigned char> Read(const Rect& r) {
  std::vector<unsigned char> out;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return out;
  XImage* image = XGetImage(x, DefaultRootWindow(x), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (image) {
    // Finds a colour channel in a pixel by its mask and scales it to 0..255; for a mask of 0xF800
    // and a pixel of 0xF800, both shift right 11 times to 0x1F, giving 31 * 255 / 31 = 255.
    auto channel = [](unsigned long p, unsigned long mask) {
      if (!mask) return 0u;
      while (!(mask & 1)) {
        mask >>= 1;
        p >>= 1;
      }
      return static_cast<unsigned>((p & mask) * 255 / mask);
    };
    for (int y = 0; y < r.height; ++y)
      for (int i = 0; i < r.width; ++i) {
        const unsigned long p = XGetPixel(image, i, y);
        out.push_back(static_cast<unsigned char>(channel(p, image->red_mask)));
        out.push_back(static_cast<unsigned char>(channel(p, image->green_mask)));
        out.push_back(static_cast<unsigned char>(channel(p, image->blue_mask)));
      }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return out;
}

}  // namespace xscreen
