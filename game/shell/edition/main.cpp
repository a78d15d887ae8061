// Program entry of both editions.
#include <cstdio>

#include "platform/sdl/osdlplatform.h"
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  if (!platform::InitVideo()) {
    std::fprintf(stderr, "Frelloon Voyage: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("Frelloon Voyage", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  int rc = w ? 0 : 1;
  if (w) SDL_DestroyWindow(w);
  platform::ShutdownVideo();
  return rc;
}
