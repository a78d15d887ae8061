// The icon of a window as the window manager reads it (kept apart: the X
// headers' macros clash with the test framework's names).
#pragma once

#include <vector>

struct SDL_Window;

// The _NET_WM_ICON property: width, height, then ARGB pixels; empty when
// the window has none or is not an X window.
std::vector<unsigned long> WindowIconProperty(SDL_Window* window);
