/*
 * Creates and drives the game's SDL window and its OpenGL contexts. Each Window record pairs the
 * SDL handle with a size listener, a swap listener, the last size reported, the frame-buffer
 * attempt that succeeded and an optional scaled-picture size. While a picture size is set,
 * GetClientSize and NotifySize work in picture pixels and WindowToPicture converts mouse
 * positions, while GetDrawableSize still gives the real frame buffer. GL attributes must be set
 * before SDL_CreateWindow, so CreateNativeWindow tries the full request and then the basic one.
 * gMainWindow and gSwapInterval are process-wide state.
 */
#include "platform/sdl/osdlwindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/sdl/osdldisplay.h"
#include "platform/sdl/osdlplatform.h"
#include "platform/sdl/osdltext.h"

namespace platform {

// Made with new by CreateNativeWindow and deleted only by DestroyNativeWindow.
class Window {
 public:
  SDL_Window* sdl = nullptr;
  std::function<void(int, int)> sizeListener;
  std::function<void()> swapListener;
  // Last size handed to the size listener. It is set from the window at creation, so the first
  // NotifySize fires only if the size has changed since then.
  int lastW = -1, lastH = -1;
  // 1 or 2 once a window exists, copied from CreateNativeWindow's result.
  int glAttempt = 0;
  int pictureW = 0, pictureH = 0;  // a scaled picture's size; 0: none
};

namespace {
Window* gMainWindow = nullptr;
// Cached swap interval. -100 equals neither 0 nor 1, the values Present passes, so the first
// SetSwapInterval after each new context reaches SDL.
int gSwapInterval = -100;

void SetAttributes(const GLRequest& r, bool full) {
  // Attributes persist between calls, so they are reset first; otherwise the basic attempt would
  // keep the first attempt's alpha, stereo and multisample wishes.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  int red = r.red, green = r.green, blue = r.blue;
  // With no channel given, colorBits picks the channel size: 24 or more gives 8 per channel, 1..23
  // gives 5, and 0 or less gives 0. Example: the default 16 asks for 5/5/5.
  if (red <= 0 && green <= 0 && blue <= 0) {
    int c = r.colorBits >= 24 ? 8 : (r.colorBits > 0 ? 5 : 0);
    red = green = blue = c;
  }
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red > 0 ? red : 0);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green > 0 ? green : 0);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue > 0 ? blue : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, r.doubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, r.depth > 0 ? r.depth : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, r.stencil > 0 ? r.stencil : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, r.accumRed > 0 ? r.accumRed : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, r.accumGreen > 0 ? r.accumGreen : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, r.accumBlue > 0 ? r.accumBlue : 0);
  // The basic attempt stops here, leaving alpha, accumulation alpha, stereo and multisampling at
  // the values the reset left.
  if (!full) return;
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, r.alpha > 0 ? r.alpha : 0);
  SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, r.accumAlpha > 0 ? r.accumAlpha : 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, r.stereo ? 1 : 0);
  if (r.samples > 0) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, r.samples);
  }
}
}  // namespace

Window* CreateNativeWindow(const WindowDesc& desc, int* glAttempt) {
  int attemptMade = 0;
  // Callers may pass null; the attempt then goes to a local.
  if (!glAttempt) glAttempt = &attemptMade;
  *glAttempt = 0;
  if (!InitVideo()) return nullptr;
  // Keeps SDL from minimizing a fullscreen window when it loses focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  // A window without a caption is made borderless. Every window starts hidden until
  // ShowNativeWindow.
  if (!desc.caption) flags |= SDL_WINDOW_BORDERLESS;
  if (desc.sizable) flags |= SDL_WINDOW_RESIZABLE;
  int w = desc.clientWidth > 0 ? desc.clientWidth : 640;
  int h = desc.clientHeight > 0 ? desc.clientHeight : 480;
  // The title is converted with the current code page, so SetCodePage must precede this call.
  std::string title = ToUtf8(desc.title);
  SDL_Window* sdl = nullptr;
  // Attempt 1 sends the full GL request and attempt 2 only the basic one. The loop ends at the
  // first window SDL makes; *glAttempt stays 0 when both attempts fail.
  for (int attempt = 1; attempt <= 2 && !sdl; ++attempt) {
    SetAttributes(desc.gl, attempt == 1);
    sdl = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (sdl) *glAttempt = attempt;
  }
  if (!sdl) return nullptr;
  Window* win = new Window;
  win->sdl = sdl;
  win->glAttempt = glAttempt ? *glAttempt : 0;
  SDL_GetWindowSize(sdl, &win->lastW, &win->lastH);
  // The newest window becomes the main one, replacing any earlier one.
  gMainWindow = win;
  return win;
}

void DestroyNativeWindow(Window* w) {
  if (!w) return;
  // gMainWindow is cleared only when it is this window.
  if (gMainWindow == w) gMainWindow = nullptr;
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  delete w;
}

SDL_Window* SdlWindowOf(Window* w) { return w ? w->sdl : nullptr; }
int GLAttemptOf(Window* w) { return w ? w->glAttempt : 0; }
Window* MainNativeWindow() { return gMainWindow; }

void ShowNativeWindow(Window* w) {
  if (!w) return;
  SDL_ShowWindow(w->sdl);
  // A scaled picture's window covers the screen once it is mapped.
  if (w->pictureW > 0) SdlDisplay().EnterScaledFullscreen(w, w->pictureW, w->pictureH);
  SDL_RaiseWindow(w->sdl);
}
void MinimizeNativeWindow(Window* w) {
  if (w) SDL_MinimizeWindow(w->sdl);
}
void RestoreNativeWindow(Window* w) {
  if (w) SDL_RestoreWindow(w->sdl);
}

bool SetNativeWindowIcon(Window* w, const unsigned char* rgba, int width, int height) {
  if (!w || !rgba || width <= 0 || height <= 0) return false;
  // The surface wraps the caller's pixels with a pitch of width*4. ABGR8888 is a packed format
  // whose byte order in memory on little-endian hosts is R, G, B, A.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!icon) return false;
  SDL_SetWindowIcon(w->sdl, icon);
  SDL_FreeSurface(icon);
  return true;
}

void GetClientSize(Window* w, int* width, int* height) {
  *width = *height = 0;
  if (!w) return;
  // A set picture takes precedence over the real window size, so the game lays out and draws at
  // the picture's size.
  if (w->pictureW > 0 && w->pictureH > 0) {
    *width = w->pictureW;
    *height = w->pictureH;
    return;
  }
  SDL_GetWindowSize(w->sdl, width, height);
}

void GetDrawableSize(Window* w, int* width, int* height) {
  *width = *height = 0;
  if (w) SDL_GL_GetDrawableSize(w->sdl, width, height);
}

void SetPictureSize(Window* w, int width, int height) {
  if (!w) return;
  bool on = width > 0 && height > 0;
  w->pictureW = on ? width : 0;
  w->pictureH = on ? height : 0;
}

bool GetPictureSize(Window* w, int* width, int* height) {
  *width = *height = 0;
  if (!w || w->pictureW <= 0 || w->pictureH <= 0) return false;
  *width = w->pictureW;
  *height = w->pictureH;
  return true;
}

void WindowToPicture(Window* w, int* x, int* y) {
  // Without a picture, x and y are left as window pixels.
  if (!w || w->pictureW <= 0 || w->pictureH <= 0) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w->sdl, &ww, &wh);
  OutputToPicture(FitPicture(ww, wh, w->pictureW, w->pictureH), w->pictureW, w->pictureH, x, y);
}

void GetWindowPosition(Window* w, int* x, int* y) {
  *x = *y = 0;
  if (w) SDL_GetWindowPosition(w->sdl, x, y);
}

bool SetClientRect(Window* w, int x, int y, int width, int height) {
  if (!w || width <= 0 || height <= 0) return false;
  SDL_SetWindowSize(w->sdl, width, height);
  SDL_SetWindowPosition(w->sdl, x, y);
  // Size and position are set first so the listener hears the new client size. With a picture set,
  // NotifySize reports the picture size, which this call does not change.
  NotifySize(w);
  return true;
}

bool HasInputFocus(Window* w) {
  return w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SetMouseCapture(bool on) {
  // Acts only once SDL video is initialized; before that the call does nothing.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SetSizeListener(Window* w, std::function<void(int, int)> listener) {
  if (w) w->sizeListener = std::move(listener);
}

void SetSwapListener(Window* w, std::function<void()> listener) {
  if (w) w->swapListener = std::move(listener);
}

void NotifySize(Window* w) {
  if (!w) return;
  int cw, ch;
  GetClientSize(w, &cw, &ch);
  // Fires only on a change. Example: with 640x480 recorded, a new size of 800x600 calls the
  // listener once with 800, 600, and a second call at the same size does nothing.
  if (cw == w->lastW && ch == w->lastH) return;
  w->lastW = cw;
  w->lastH = ch;
  if (w->sizeListener) w->sizeListener(cw, ch);
}

GLContext CreateGLContext(Window* w, GLContext shareWith) {
  if (!w) return nullptr;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // SDL shares with the context that is current at creation time, so shareWith is made current on
  // this window first.
  if (shareWith) {
    SDL_GL_MakeCurrent(w->sdl, static_cast<SDL_GLContext>(shareWith));
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  } else {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  }
  SDL_GLContext c = SDL_GL_CreateContext(w->sdl);
  // Sharing is switched off again so that later contexts made elsewhere do not share by accident.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  // The swap interval belongs to the context, so the cache is invalidated whenever a new context
  // is made.
  if (c) gSwapInterval = -100;
  return c;
}

bool MakeCurrent(Window* w, GLContext context) {
  // A null window with a null context releases the current context.
  return SDL_GL_MakeCurrent(w ? w->sdl : nullptr, static_cast<SDL_GLContext>(context)) == 0;
}

GLContext CurrentGLContext() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  return SDL_GL_GetCurrentContext();
}

void DeleteGLContext(GLContext context) {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void SwapWindowBuffers(Window* w) {
  if (!w) return;
  SDL_GL_SwapWindow(w->sdl);
  if (w->swapListener) w->swapListener();
}

bool SetSwapInterval(int interval) {
  // SDL is skipped when the interval equals the cached one. The cache is updated even when SDL
  // refuses, so a refused value is not retried.
  if (interval == gSwapInterval) return true;
  gSwapInterval = interval;
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void* GetGLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

GLFormat DescribeCurrentFormat() {
  GLFormat f;
  if (!CurrentGLContext()) return f;
  auto get = [](GLenum e) {
    GLint v = 0;
    glGetIntegerv(e, &v);
    // v stays 0 if the query writes nothing.
    return static_cast<int>(v);
  };
  while (glGetError() != GL_NO_ERROR) {
  }
  f.red = get(GL_RED_BITS);
  f.green = get(GL_GREEN_BITS);
  f.blue = get(GL_BLUE_BITS);
  f.alpha = get(GL_ALPHA_BITS);
  f.depth = get(GL_DEPTH_BITS);
  f.stencil = get(GL_STENCIL_BITS);
  f.accumRed = get(GL_ACCUM_RED_BITS);
  f.accumGreen = get(GL_ACCUM_GREEN_BITS);
  f.accumBlue = get(GL_ACCUM_BLUE_BITS);
  f.accumAlpha = get(GL_ACCUM_ALPHA_BITS);
  f.auxBuffers = get(GL_AUX_BUFFERS);
  f.sampleBuffers = get(GL_SAMPLE_BUFFERS);
  f.samples = get(GL_SAMPLES);
  GLboolean b = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &b);
  f.doubleBuffer = b != GL_FALSE;
  b = GL_FALSE;
  glGetBooleanv(GL_STEREO, &b);
  f.stereo = b != GL_FALSE;
  int accel = 0;
  // Accelerated only when SDL reports the attribute as exactly 1; a failed query counts as not
  // accelerated.
  f.accelerated = SDL_GL_GetAttribute(SDL_GL_ACCELERATED_VISUAL, &accel) == 0 && accel == 1;
  return f;
}

const char* LastError() { return SDL_GetError(); }

}  // namespace platform
