// The game scene on an X display: built on a window with the OpenGL
// renderer, both kinds of level are drawn with more than the clear colour.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/gvisualspace_parts.h"
#include "gui/o3dbutton.h"
#include "render/oglrenderer.h"
#include "render/oscreenmode.h"
#include "platform/oplatform.h"
#include "render/orenderer.h"
#include "render/owindow.h"
#include "visuals_data.h"

namespace {

class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

class SceneOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
    in.reset(new DataFolderScope(VisualsDataFolder()));
    ASSERT_TRUE(in->ok());
    ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
    auto* renderer = new OGLRenderer();  // the scene deletes it
    ASSERT_TRUE(renderer->Create(window.native, nullptr));
    gResources.Clear();
    ASSERT_TRUE(gResources.LoadAll());
    GridDistance = 2.1f;
    scene.reset(new GVisualSpace(&window));
    scene->Resize(window.width, window.height);
  }
  void TearDown() override {
    scene.reset();
    gResources.Clear();
    if (window.native) window.DestroyNativeWindow();
    in.reset();
  }
  // The picture in the back buffer: pixels that differ from the black clear colour.
  int LitPixels(const char* shotName) {
    const std::vector<unsigned char> p = Pixels(shotName);
    int lit = 0;
    for (size_t i = 0; i < p.size(); i += 3)
      if (p[i] > 8 || p[i + 1] > 8 || p[i + 2] > 8) ++lit;
    return lit;
  }
  // The back buffer's RGB pixels, rows from the bottom.
  std::vector<unsigned char> Pixels(const char* shotName) {
    const int w = window.width, h = window.height;
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, p.data());
    if (const char* dir = std::getenv("FRL_SCENE_SHOTS")) {
      std::string path = std::string(dir) + "/" + shotName + ".ppm";
      if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        for (int y = h - 1; y >= 0; --y) std::fwrite(&p[static_cast<size_t>(y) * w * 3], 1, w * 3, f);
        std::fclose(f);
      }
    }
    return p;
  }

  std::unique_ptr<DataFolderScope> in;
  PlainWindow window;
  std::unique_ptr<GVisualSpace> scene;
  GGame game;
};

TEST_F(SceneOnDisplay, BothKindsOfLevelDrawTheirScene) {
  EXPECT_FALSE(scene->m_owns_renderer);
  for (bool arcade : {false, true}) {
    scene->StartLevel(&game, 10, 12, arcade);
    for (int i = 0; i < 200 && scene->IsFogShown(); ++i) {
      scene->Update(50.0);
      scene->Draw(false);
    }
    ASSERT_FALSE(scene->IsFogShown());
    scene->ShowCaption("LEVEL 1", 3500, 1);
    scene->ShowTime(true, 42000);
    for (int i = 0; i < 10; ++i) {
      scene->Update(30.0);
      scene->Draw(false);
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    // A captured frame stays in the back buffer (a presented one need not).
    scene->Draw(true);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    const int lit = LitPixels(arcade ? "scene-arcade" : "scene-strategy");
    EXPECT_GT(lit, window.width * window.height / 2) << (arcade ? "arcade" : "strategy");
  }
}

TEST_F(SceneOnDisplay, BubblesTheGunAndTheNextBubbleAreDrawnOnTheField) {
  scene->StartLevel(&game, 10, 12, false);
  for (int i = 0; i < 200 && scene->IsFogShown(); ++i) scene->Update(50.0);
  std::vector<std::unique_ptr<GVBubble>> bubbles;
  const int kinds[] = {0, 0, 0, 2, 5, 0, 11, 0, 6, 0, 0, 1};
  for (int k = 0; k < 12; ++k) {
    bubbles.emplace_back(CreateVisualBubble(k % 6, kinds[k], true));
    GVBubble* b = bubbles.back().get();
    b->SetPosition(-9.0 + 2.1 * (k % 6) + (k / 6) * 1.05, -10.0 + 1.8 * (k / 6));
    b->AddToScene();
    b->SetState(0);
  }
  GVGun gun;
  gun.Create();
  gun.SetCurrent(3, 0);
  gun.SetNext(1, 0);
  gun.SetPosition(0.0, 10.0);
  gun.AttachToScene();
  gun.SetVisible(true);
  for (int i = 0; i < 10; ++i) {
    for (auto& b : bubbles) b->Update(30.0);
    gun.Update(30.0);
    scene->Update(30.0);
    scene->Draw(false);
  }
  scene->Draw(true);
  EXPECT_EQ(GL_NO_ERROR, glGetError());
  const std::vector<unsigned char> with = Pixels("scene-bubbles");
  // Where each bubble, the gun's loaded bubble and the next bubble are
  // projected, the frame changes when they are hidden.
  std::vector<GVBubble*> shown;
  for (auto& b : bubbles) shown.push_back(b.get());
  shown.push_back(static_cast<GVBubble*>(gun.CurrentBubble()));
  shown.push_back(static_cast<GVBubble*>(gun.NextBubble()));
  std::vector<OVector3> at;
  for (GVBubble* b : shown) {
    ASSERT_TRUE(b && b->m_model);
    OMatrix world;
    b->m_model->GetWorldMatrix(&world);
    at.push_back(ProjectToWindow(scene->m_camera.GetScreenMatrix(), world * OVector3(0.0f, 0.0f, 0.0f)));
    b->m_model->visible = 0;
  }
  scene->Draw(true);
  const std::vector<unsigned char> without = Pixels("scene-no-bubbles");
  const int w = window.width, h = window.height;
  for (size_t i = 0; i < at.size(); ++i) {
    const int cx = static_cast<int>(at[i].x), cy = static_cast<int>(at[i].y);
    ASSERT_TRUE(cx >= 4 && cy >= 4 && cx < w - 4 && cy < h - 4) << i;
    int changed = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        const size_t k = (static_cast<size_t>(y) * w + x) * 3;
        if (std::abs(with[k] - without[k]) + std::abs(with[k + 1] - without[k + 1]) +
                std::abs(with[k + 2] - without[k + 2]) > 30)
          ++changed;
      }
    EXPECT_GE(changed, 20) << (i < bubbles.size() ? "bubble " : i == bubbles.size() ? "loaded bubble " : "next bubble ")
                           << i;
  }
  scene->DetachAll();
}

// A window of its own on the display, in the data set's folder, and no
// renderer yet: the scene makes its own.
class SceneOwnRenderer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
    in.reset(new DataFolderScope(VisualsDataFolder()));
    ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
    ASSERT_EQ(nullptr, gRenderer);
  }
  void TearDown() override {
    ResetScreenMode(true);
    if (window.native) window.DestroyNativeWindow();
    in.reset();
  }
  std::unique_ptr<DataFolderScope> in;
  PlainWindow window;
};

// The scene's own renderer comes with the water's reflection and the
// projected texture, and goes with the scene.
TEST_F(SceneOwnRenderer, IsMadeAndDeletedWithTheScene) {
  {
    GVisualSpace scene(&window);
    ASSERT_NE(nullptr, gRenderer);
    EXPECT_TRUE(scene.m_owns_renderer);
    EXPECT_EQ(0x3000000ull | 0x1000000000ull, gReflectionTexture.flags & (0x3000000ull | 0x1000000000ull));
    EXPECT_EQ(1, gReflectionTexture.unit);
    EXPECT_TRUE(gReflectionTexture.image);  // "DATA/water_sphere_reflection.tga" is in the data set
    ASSERT_TRUE(gReflectionProjector.image);
    EXPECT_EQ(512, gReflectionProjector.image->width);
    EXPECT_EQ(1, gReflectionProjector.image->filter);
    EXPECT_EQ(0, gReflectionProjector.unit);
    ASSERT_NE(nullptr, gProjectedPlane.GetMaterial(0));
    EXPECT_EQ(gReflectionProjector.image.Get(), gProjectedPlane.GetMaterial(0)->GetTexture(0)->image.Get());
    EXPECT_FALSE(scene.IsFogShown());
  }
  EXPECT_EQ(nullptr, gRenderer);
}

struct ExitCalled {
  int code;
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

constexpr char kNoAcceleration[] = "Your current video driver does not support OpenGL 3D acceleration.";

// A renderer that cannot be made ends the game where the player sees it:
// the message about the video driver and exit code 255, whether no pixel
// format could be had (no window) or the OpenGL context could not be made.
TEST(SceneRendererFailure, NoPixelFormatEndsWith255AndTheMessage) {
  ASSERT_EQ(nullptr, gRenderer);
  std::string told;
  EXPECT_EQ(255, SceneExitCode(nullptr, &told));
  EXPECT_NE(told.find(kNoAcceleration), std::string::npos) << told;
  EXPECT_EQ(nullptr, gRenderer);
  ResetScreenMode(true);
}

TEST_F(SceneOwnRenderer, AContextThatCannotBeMadeEndsWith255AndTheMessage) {
  // The platform now asks for an OpenGL version no driver has: context
  // creation fails for this window.
  int major = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 99);
  std::string told;
  const int code = SceneExitCode(&window, &told);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
  EXPECT_EQ(255, code);
  EXPECT_NE(told.find(kNoAcceleration), std::string::npos) << told;
  EXPECT_EQ(nullptr, gRenderer);
}

}  // namespace
