#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/osdldisplay.h"
#include "platform/sdl/osdlwindow.h"
#include "render/display_support.h"
#include "render/oscreenmode.h"
#include "render/owindow.h"
#include "render/render_log_capture.h"

namespace {

class GLWindow : public OWindow {
 public:
  GLWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override {
    context = platform::CreateGLContext(native, nullptr);
    log.push_back("create");
    return context != nullptr;
  }
  void OnClose() override {
    ++closes;
    contextAliveAtClose = platform::CurrentGLContext() == context && context != nullptr;
    if (contextAliveAtClose) {
      glClearColor(0, 1, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      unsigned char px[4] = {};
      glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
      drawAtClose = px[1] == 255 && px[0] == 0;
    }
    log.push_back("close");
  }
  void OnFrame(double) override {
    ++frames;
    if (frames == 1) {
      // Hand in the events only once the loop runs, so they arrive in order.
      for (const SDL_Event& e : toInject) SDL_PushEvent(const_cast<SDL_Event*>(&e));
    }
    if (frames > 2000) Close(0, false);  // safety net
  }
  void OnMouseMove(int x, int y) override { log.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLMouseDown(int x, int y) override { log.push_back("ldown " + std::to_string(x) + "," + std::to_string(y)); }
  void OnKeyDown(int vk, int m) override { log.push_back("key " + std::to_string(vk) + " m" + std::to_string(m)); }
  void OnChar(int ch, int) override { log.push_back("char " + std::to_string(ch)); }
  void OnDeactivate() override { log.push_back("deactivate"); }
  void OnResize() override { log.push_back("resize " + std::to_string(width) + "x" + std::to_string(height)); }

  platform::GLContext context = nullptr;
  std::vector<SDL_Event> toInject;
  std::vector<std::string> log;
  int closes = 0, frames = 0;
  bool contextAliveAtClose = false, drawAtClose = false;
};

void Finish(GLWindow& w) {
  platform::MakeCurrent(w.native, nullptr);
  platform::DeleteGLContext(w.context);
  w.DestroyNativeWindow();
}

SDL_Event MotionEvent(SDL_Window* win, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(win);
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

TEST(WindowOnDisplay, OpensRunsInjectedEventsAndClosesWithContextAlive) {
  FRL_REQUIRE_DISPLAY();
  LogCapture capture;
  GLWindow w;
  ASSERT_TRUE(w.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  EXPECT_EQ(1024, w.width);
  EXPECT_EQ(768, w.height);
  EXPECT_TRUE(capture.Has("OnCreate "));
  EXPECT_TRUE(capture.Has("Ok"));
  w.Show();
  w.SetFrameInterval(1.0, false);
  SDL_Window* sdl = platform::SdlWindowOf(w.native);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.windowID = SDL_GetWindowID(sdl);
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 7;
  down.button.y = 9;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(sdl);
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.mod = KMOD_LSHIFT;
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.windowID = SDL_GetWindowID(sdl);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  w.toInject = {MotionEvent(sdl, -5, 20), down, key, focus, quit};
  EXPECT_EQ(0, w.Run());
  // The server adds events of its own (other programs may share it); the
  // injected ones arrive in their order.
  const std::vector<std::string> expected = {"create", "move -5,20", "ldown 7,9", "key 13 m1", "char 13", "deactivate", "close"};
  auto at = w.log.begin();
  for (const std::string& e : expected) {
    auto found = std::find(at, w.log.end(), e);
    ASSERT_NE(w.log.end(), found) << "missing or out of order: " << e;
    at = found + 1;
  }
  EXPECT_EQ("close", w.log.back());
  EXPECT_EQ(1, w.closes);
  EXPECT_TRUE(w.contextAliveAtClose);
  EXPECT_TRUE(w.drawAtClose);
  EXPECT_FALSE(w.IsOpen());
  EXPECT_TRUE(capture.Has("OnClose"));
  EXPECT_TRUE(capture.Has("Close3D"));
  Finish(w);
}

TEST(WindowOnDisplay, FullScreenAtTheServerSizeAndBack) {
  FRL_REQUIRE_DISPLAY();
  LogCapture capture;
  ForgetScreenModes();
  GLWindow w;
  ASSERT_TRUE(w.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  w.Show();
  platform::DisplayMode desk = platform::SdlDisplay().Current();
  ASSERT_GT(desk.width, 0);
  EXPECT_EQ(32, desk.bits);
  ScreenMode full;
  full.width = desk.width;
  full.height = desk.height;
  full.bits = 32;
  full.fullscreen = true;
  ASSERT_TRUE(ChangeScreenMode(w.native, full));
  EXPECT_TRUE(gScreenMode.fullscreen);
  EXPECT_NE(0u, SDL_GetWindowFlags(platform::SdlWindowOf(w.native)) & SDL_WINDOW_FULLSCREEN);
  // The window heard of its new size at once.
  EXPECT_EQ(desk.width, w.width);
  EXPECT_EQ(desk.height, w.height);
  // A size the server does not offer is refused.
  ScreenMode other = full;
  other.width = 800;
  other.height = 600;
  EXPECT_FALSE(ChangeScreenMode(w.native, other));
  EXPECT_TRUE(capture.Has("Screen mode change failed res=800x600 bits=32 fullscreen=1 freq=0Hz."));
  // Back to a window of 1024x768.
  ScreenMode win;
  win.width = 1024;
  win.height = 768;
  win.bits = 32;
  ASSERT_TRUE(ChangeScreenMode(w.native, full));
  ASSERT_TRUE(ChangeScreenMode(w.native, win));
  EXPECT_EQ(0u, SDL_GetWindowFlags(platform::SdlWindowOf(w.native)) & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(1024, w.width);
  EXPECT_EQ(768, w.height);
  EXPECT_FALSE(gScreenMode.fullscreen);
  ForgetScreenModes();
  Finish(w);
}

}  // namespace
