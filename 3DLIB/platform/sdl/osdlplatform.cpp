/*
 * Supplies the SDL-backed message box and display facts, and installs them into the platform base
 * as handlers whenever InitVideo starts SDL's video. The message box falls back to stderr when SDL
 * cannot show it.
 */
#include "platform/sdl/osdlplatform.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/oplatform.h"

namespace platform {
namespace {
int SdlMessageBox(const char* text, const char* caption, int kind) {
  SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerOk, "OK"}};
  SDL_MessageBoxButtonData yesNoButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAnswerNo, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kAnswerYes, "Yes"}};
  SDL_MessageBoxData data{};
  data.flags = (kind & kMessageError) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  data.title = caption ? caption : "";
  data.message = text ? text : "";
  // The error bit is masked off first, so kMessageYesNo | kMessageError gives a yes/no box with
  // the error icon. Any other kind shows a single OK.
  const bool yesNo = (kind & ~kMessageError) == kMessageYesNo;
  if (yesNo) {
    data.numbuttons = 2;
    data.buttons = yesNoButtons;
  } else {
    data.numbuttons = 1;
    data.buttons = ok;
  }
  // Preset to the cancel answer, so a box that fails or returns no button reports No, or OK for a
  // single-button box.
  int answer = yesNo ? kAnswerNo : kAnswerOk;
  if (SDL_ShowMessageBox(&data, &answer) != 0) {
    std::fprintf(stderr, "[%s] %s\n", data.title, data.message);
  }
  return answer;
}

DisplayFacts SdlDisplayFacts() {
  DisplayFacts d;
  // Without SDL video the facts stay unknown and empty.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return d;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    d.known = true;
    d.width = mode.w;
    d.height = mode.h;
    d.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  }
  if (const char* drv = SDL_GetCurrentVideoDriver()) d.videoDriver = drv;
  // The OpenGL strings are read only when a context is current on this thread.
  if (SDL_GL_GetCurrentContext()) {
    auto str = [](GLenum e) {
      const GLubyte* s = glGetString(e);
      return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    d.glVendor = str(GL_VENDOR);
    d.glRenderer = str(GL_RENDERER);
    d.glVersion = str(GL_VERSION);
  }
  return d;
}
}  // namespace

bool InitVideo() {
  // Returns early when video is already up, so the handlers are installed again only after a
  // shutdown and restart.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return false;
  InstallSdlServices();
  return true;
}

void ShutdownVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

void InstallSdlServices() {
  SetMessageBoxHandler(SdlMessageBox);
  SetDisplayFactsProvider(SdlDisplayFacts);
}

}  // namespace platform
