// A bubble visual drawn on an X display through the OpenGL renderer shows
// where it stands and nowhere else.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/visuals/gvbubble.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "scene/ocamera.h"
#include "visuals/twin_fixtures.h"

namespace {

class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

class BubbleOnDisplay : public VisualTest {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    VisualTest::SetUp();
    ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
    ASSERT_TRUE(renderer.Create(window.native, nullptr));
    created = true;
  }
  void TearDown() override {
    if (created) {
      renderer.Close();
      window.DestroyNativeWindow();
    }
    VisualTest::TearDown();
  }
  // Window pixel (x, y from the bottom), red green blue.
  std::vector<int> Pixel(int x, int y) {
    unsigned char p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  PlainWindow window;
  OGLRenderer renderer;
  bool created = false;
};

}  // namespace

TEST_F(BubbleOnDisplay, PixelsWhereItStands) {
  // 20 x 15 units on 1024 x 768 pixels, looking down -z at the field.
  OCamera cam;
  cam.SetViewport(0, 0, 1024, 768);
  cam.SetFrustum(20.0f, 15.0f, 0.5f, 100.0f, false);
  cam.SetClearColor(0.0f, 0.0f, 0.2f, 1.0f);
  cam.SetClearFlags(2 | 4);
  cam.SetPosition(OVector3(0.0f, 0.0f, 50.0f));
  cam.Enable();

  std::unique_ptr<GVBubble> v(CreateVisualBubble(4, 0, true));
  v->SetState(GBubbleVisual::kRest);
  v->SetPosition(5.0, 0.0);
  if (OMaterial* body = v->BodyMaterial()) body->flags &= ~1;  // flat colour: no lights here
  v->m_model->Render();
  glFinish();

  const std::vector<int> background{0, 0, 51};
  const std::vector<int> at = Pixel(512 + 5 * 512 / 10, 384);
  EXPECT_NE(at, background);
  EXPECT_GT(at[0], 200);  // red, the fifth field colour
  EXPECT_LT(at[1], 40);
  EXPECT_EQ(Pixel(512 - 5 * 512 / 10, 384), background);
  EXPECT_EQ(Pixel(512, 384), background);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  renderer.Present(false);
}
