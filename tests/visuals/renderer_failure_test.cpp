// A renderer that cannot be made ends the game where the player sees it:
// the message about the video driver and exit code 255, whether no pixel
// format could be had (no window) or the OpenGL context could not be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/visuals/gvisualspace.h"
#include "platform/oplatform.h"
#include "render/orenderer.h"
#include "render/oscreenmode.h"
#include "render/owindow.h"
#include "visuals_data.h"

namespace {

struct ExitCalled {
  int code;
};

class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

// Builds the scene (which makes its own renderer) and returns the exit code
// it ended with (-1: it did not end) and what it told the player.
int SceneExitCode(OWindow* window, std::string* told) {
  platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
  testing::internal::CaptureStderr();
  int code = -1;
  try {
    GVisualSpace scene(window);
  } catch (const ExitCalled& e) {
    code = e.code;
  }
  *told = testing::internal::GetCapturedStderr();
  platform::SetExitHandler(nullptr);
  // The scene never finished: nothing of it may stay installed.
  gVisualSpace = nullptr;
  gSceneHooks = nullptr;
  return code;
}

constexpr char kMessage[] = "Your current video driver does not support OpenGL 3D acceleration.";

TEST(SceneRendererFailure, NoPixelFormatEndsWith255AndTheMessage) {
  ASSERT_EQ(nullptr, gRenderer);
  std::string told;
  EXPECT_EQ(255, SceneExitCode(nullptr, &told));
  EXPECT_NE(told.find(kMessage), std::string::npos) << told;
  EXPECT_EQ(nullptr, gRenderer);
  ResetScreenMode(true);
}

TEST(SceneRendererFailure, AContextThatCannotBeMadeEndsWith255AndTheMessage) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
  ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
  DataFolderScope in(VisualsDataFolder());
  PlainWindow window;
  ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  // The platform now asks for an OpenGL version no driver has: context
  // creation fails for this window.
  int major = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 99);
  std::string told;
  const int code = SceneExitCode(&window, &told);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  EXPECT_EQ(255, code);
  EXPECT_NE(told.find(kMessage), std::string::npos) << told;
  EXPECT_EQ(nullptr, gRenderer);
  ResetScreenMode(true);
  window.DestroyNativeWindow();
}

}  // namespace
