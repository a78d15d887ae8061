#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/osdldisplay.h"
#include "platform/sdl/osdlwindow.h"
#include "render/display_support.h"
#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "render/owindow.h"
#include "render/render_log_capture.h"
#include "render/x11_window_icon.h"
#include "scene/obitmap.h"
#include "scene/ocamera.h"
#include "scene/oteststates.h"
#include "scene/otexture.h"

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

// A window destroyed while in full screen leaves nothing behind that a later
// switch of another window would use.
TEST(WindowOnDisplay, ADestroyedFullScreenWindowIsForgotten) {
  FRL_REQUIRE_DISPLAY();
  ForgetScreenModes();
  GLWindow w;
  ASSERT_TRUE(w.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  w.Show();
  platform::DisplayMode desk = platform::SdlDisplay().Current();
  ScreenMode full;
  full.width = desk.width;
  full.height = desk.height;
  full.bits = 32;
  full.fullscreen = true;
  ASSERT_TRUE(ChangeScreenMode(w.native, full));
  ASSERT_EQ(w.native, gSavedWindow.window);
  Finish(w);
  EXPECT_EQ(nullptr, gSavedWindow.window);
  ForgetScreenModes();
}

TEST(WindowOnDisplay, CarriesTheIconFromItsFile) {
  FRL_REQUIRE_DISPLAY();
  LogCapture capture;
  // A 4 x 2 picture: the top row red, the bottom row half-transparent blue.
  OBitmap picture;
  ASSERT_TRUE(picture.Create(4, 2, 0, 32));
  for (int y = 0; y < 2; ++y) {
    unsigned char* row = const_cast<unsigned char*>(picture.RowAt(y));
    for (int x = 0; x < 4; ++x) {
      const unsigned char px[4] = {static_cast<unsigned char>(y ? 0 : 255), 0, static_cast<unsigned char>(y ? 255 : 0),
                                   static_cast<unsigned char>(y ? 128 : 255)};
      std::copy(px, px + 4, row + x * 4);
    }
  }
  ASSERT_TRUE(picture.SaveToTgaFile("window-icon.tga"));
  GLWindow w;
  w.iconFile = "window-icon.tga";
  ASSERT_TRUE(w.Create("Frelloon Voyage", "Frelloon Voyage", 320, 200, 1));
  w.Show();
  std::vector<unsigned long> icon = WindowIconProperty(platform::SdlWindowOf(w.native));
  ASSERT_EQ(2u + 8u, icon.size());
  EXPECT_EQ(4u, icon[0]);
  EXPECT_EQ(2u, icon[1]);
  EXPECT_EQ(0xFFFF0000u, icon[2] & 0xFFFFFFFFu);      // top left: opaque red
  EXPECT_EQ(0x800000FFu, icon[2 + 4] & 0xFFFFFFFFu);  // bottom left: half blue
  Finish(w);
  // A missing file leaves the window without an icon and says so.
  GLWindow bare;
  bare.iconFile = "no-such-icon.tga";
  ASSERT_TRUE(bare.Create("Frelloon Voyage", "Frelloon Voyage", 320, 200, 1));
  EXPECT_TRUE(capture.Has("OWindow::SetIcon: can't load no-such-icon.tga"));
  EXPECT_TRUE(WindowIconProperty(platform::SdlWindowOf(bare.native)).empty());
  Finish(bare);
}

// Full screen where the display lacks the game's size: the picture keeps
// its own size for the game, is shown scaled with bars, and the mouse
// arrives in its pixels.
TEST(WindowOnDisplay, ScaledFullScreenShowsThePictureAndMapsTheMouse) {
  FRL_REQUIRE_DISPLAY();
  LogCapture capture;
  ForgetScreenModes();
  platform::DisplayMode desk = platform::SdlDisplay().Current();
  platform::DisplayMode want{1024, 768, 32, 0};
  if (platform::SdlDisplay().Test(want, platform::kModeSize))
    GTEST_SKIP() << "the display has 1024x768 itself";
  GLWindow w;
  ASSERT_TRUE(w.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  w.Show();
  OGLRenderer renderer;
  ASSERT_TRUE(renderer.Create(w.native, nullptr));
  EXPECT_FALSE(renderer.picture.Active());
  ScreenMode full;
  full.width = 1024;
  full.height = 768;
  full.bits = 32;
  full.fullscreen = true;
  ASSERT_TRUE(FitScreenMode(w.native, full));
  EXPECT_TRUE(capture.HasPrefix("Full screen at the desktop's res="));
  EXPECT_TRUE(gScreenMode.fullscreen);
  // The game keeps its size; the frame buffer is the screen's.
  EXPECT_EQ(1024, w.width);
  EXPECT_EQ(768, w.height);
  int dw = 0, dh = 0;
  platform::GetDrawableSize(w.native, &dw, &dh);
  ASSERT_EQ(desk.width, dw);
  ASSERT_EQ(desk.height, dh);

  // The first frame after the switch is not shown: drawing follows the
  // picture from then on.
  renderer.Present(false);
  ASSERT_TRUE(renderer.picture.Active());
  // The picture: blue, with a red square at its top left and a green one
  // at its bottom right (64 picture pixels each).
  OCamera cam;
  cam.SetViewport(0, 0, 1024, 768);
  cam.SetFrustum(2.0f, 2.0f, 0.5f, 10.0f, false);
  cam.SetClearColor(0, 0, 1, 1);
  cam.Enable();
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(1024, viewport[2]);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 768 - 64, 64, 64);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(1024 - 64, 0, 64, 64);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // A read-back of the frame works in the picture's pixels.
  unsigned char px[4] = {};
  glReadPixels(10, 767 - 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(255, px[0]);
  // A copy of the frame (the fog's cross-fade) takes the picture's pixels.
  OScissorTest corner(0, 768 - 64, 64, 64);
  corner.Enable();
  OTexture copy;
  ASSERT_TRUE(renderer.CopyFrameToTexture(2, &copy, true));
  ASSERT_NE(nullptr, copy.image->pixels);
  EXPECT_EQ((std::vector<int>{255, 0, 0}),
            (std::vector<int>{copy.image->pixels[0], copy.image->pixels[1], copy.image->pixels[2]}));
  corner.Disable();
  EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
  // Shown: read the window's frame buffer before it is swapped.
  renderer.picture.Show(dw, dh);
  platform::WindowRect fit = platform::FitPicture(dw, dh, 1024, 768);
  oglext::glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  auto screen = [&](int x, int yFromTop) {
    unsigned char p[4] = {};
    glReadPixels(x, dh - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const int scaledSquare = 64 * fit.width / 1024;
  EXPECT_EQ((std::vector<int>{255, 0, 0}), screen(fit.x + scaledSquare / 2, fit.y + scaledSquare / 2));
  EXPECT_EQ((std::vector<int>{0, 255, 0}),
            screen(fit.x + fit.width - scaledSquare / 2, fit.y + fit.height - scaledSquare / 2));
  EXPECT_EQ((std::vector<int>{0, 0, 255}), screen(fit.x + fit.width / 2, fit.y + fit.height / 2));
  // The bars are black.
  if (fit.x > 0) {
    EXPECT_EQ((std::vector<int>{0, 0, 0}), screen(fit.x / 2, dh / 2));
  }
  if (fit.y > 0) {
    EXPECT_EQ((std::vector<int>{0, 0, 0}), screen(dw / 2, fit.y / 2));
  }
  oglext::glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  renderer.Present(false);

  // The mouse at the picture's corners and centre arrives in its pixels.
  SDL_Window* sdl = platform::SdlWindowOf(w.native);
  platform::SdlEventTranslator translator;
  struct Row {
    int wx, wy, gx, gy;
  } rows[] = {{fit.x, fit.y, 0, 0},
              {fit.x + fit.width - 1, fit.y + fit.height - 1, 1023, 767},
              {fit.x + fit.width / 2, fit.y + fit.height / 2, 512, 384},
              {0, 0, 0, 0}};
  for (const Row& r : rows) {
    std::vector<platform::Event> out;
    translator.Translate(MotionEvent(sdl, r.wx, r.wy), &out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(r.gx, out[0].x) << r.wx << "," << r.wy;
    EXPECT_EQ(r.gy, out[0].y) << r.wx << "," << r.wy;
  }

  // Back to a window: the frame buffer is the window's own again.
  ScreenMode win = full;
  win.fullscreen = false;
  ASSERT_TRUE(FitScreenMode(w.native, win));
  EXPECT_EQ(1024, w.width);
  EXPECT_EQ(768, w.height);
  renderer.Present(false);
  EXPECT_FALSE(renderer.picture.Active());
  renderer.Close();
  ForgetScreenModes();
  Finish(w);
}

}  // namespace

