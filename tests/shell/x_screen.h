// The X server's own view of the screen, for the display tests: where a
// window really lies and what the screen really shows.
#pragma once

#include <vector>

struct SDL_Window;

namespace xscreen {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The window's place on the screen and its size as the server has them.
bool WindowOnScreen(SDL_Window* window, Rect* out);
// The screen's pixels of r, rows from the top, 3 bytes (R, G, B) each;
// empty when they cannot be read.
std::vector<unsigned char> Read(const Rect& r);

}  // namespace xscreen
