/*
 * Reads the _NET_WM_ICON property of the X window behind an SDL window, so tests can check the
 * icon a window manager would see. It returns an empty vector when the window is null, SDL cannot
 * report its system window, or the system is not X11.
 */
#include "render/x11_window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

std::vector<unsigned long> WindowIconProperty(SDL_Window* window) {
  std::vector<unsigned long> out;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return out;
  Display* x = info.info.x11.display;
  // Flushes pending requests and waits for the server, so a property the program has just set is
  // visible to the read.
  XSync(x, False);
  Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for up to 1<<20 32-bit items from offset 0 without deleting the property; Xlib hands
  // format-32 items back as unsigned long, so count values copy straight across.
  if (XGetWindowProperty(x, info.info.x11.window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);
    out.assign(v, v + count);
    XFree(data);
  }
  return out;
}
