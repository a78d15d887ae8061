// The game's native window and its OpenGL contexts. X11 fixes the visual
// when a window is made, so the frame-buffer wishes travel with the window
// description and are tried in full first, then in their basic form.
#pragma once

#include <functional>
#include <string>

struct SDL_Window;

namespace platform {

struct GLRequest {
  int red = 0, green = 0, blue = 0, alpha = 0;
  int colorBits = 16;  // used when the channels are not given
  int depth = 16, stencil = 0;
  int accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
  int samples = 0;
  bool doubleBuffer = true, stereo = false;
};

// The format a context obtained.
struct GLFormat {
  int red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
  int accumRed = 0, accumGreen = 0, accumBlue = 0, accumAlpha = 0;
  int auxBuffers = 0, sampleBuffers = 0, samples = 0;
  bool doubleBuffer = false, stereo = false, accelerated = false;
};

struct WindowDesc {
  std::string title;        // in the edition's code page
  int clientWidth = 0, clientHeight = 0;  // 0: a default size
  bool caption = true;
  bool sizable = false;
  GLRequest gl;
};

class Window;

// A hidden, OpenGL-capable window. *glAttempt is 1 when the full request was
// met, 2 when only the basic one was; null on failure (LastError says why).
Window* CreateNativeWindow(const WindowDesc& desc, int* glAttempt);
void DestroyNativeWindow(Window* w);
SDL_Window* SdlWindowOf(Window* w);
// 1 when the window has the full frame-buffer wish, 2 the basic one, 0 none.
int GLAttemptOf(Window* w);
// The window made last and not yet destroyed.
Window* MainNativeWindow();

void ShowNativeWindow(Window* w);
// The window's icon from 32-bit pixels, rows top down, bytes R, G, B, A.
bool SetNativeWindowIcon(Window* w, const unsigned char* rgba, int width, int height);
void MinimizeNativeWindow(Window* w);
void RestoreNativeWindow(Window* w);
// The size the game draws and points in: the picture's size while the
// window shows a scaled picture, else the window's own size.
void GetClientSize(Window* w, int* width, int* height);
// The window's frame buffer in pixels (the whole screen while a scaled
// picture is shown).
void GetDrawableSize(Window* w, int* width, int* height);
// A picture of width x height scaled into the window (0 x 0: none). Mouse
// positions then arrive in the picture's pixels.
void SetPictureSize(Window* w, int width, int height);
// The scaled picture's size; false when the window shows none.
bool GetPictureSize(Window* w, int* width, int* height);
// Window pixels (y down) -> the picture's pixels, for the main window.
void WindowToPicture(Window* w, int* x, int* y);
void GetWindowPosition(Window* w, int* x, int* y);
// Client area of w x h at (x, y).
bool SetClientRect(Window* w, int x, int y, int width, int height);
bool HasInputFocus(Window* w);
void SetMouseCapture(bool on);

// Called synchronously whenever the layer itself changes the window's size.
void SetSizeListener(Window* w, std::function<void(int width, int height)> listener);
void NotifySize(Window* w);
// Called after every buffer swap of the window has returned.
void SetSwapListener(Window* w, std::function<void()> listener);

// ---- OpenGL contexts ----------------------------------------------------------
using GLContext = void*;
// Compatibility-profile context on the window, sharing objects with
// shareWith when given; it becomes current. Null on failure.
GLContext CreateGLContext(Window* w, GLContext shareWith);
bool MakeCurrent(Window* w, GLContext context);  // null context releases
GLContext CurrentGLContext();
void DeleteGLContext(GLContext context);
void SwapWindowBuffers(Window* w);
// Cached: only calls the system when the interval changes. False when the
// system refuses (callers ignore that).
bool SetSwapInterval(int interval);
// Non-null proves nothing on GLX: callers check the extension lists first.
void* GetGLProcAddress(const char* name);
// The format of the current context.
GLFormat DescribeCurrentFormat();
const char* LastError();

}  // namespace platform
