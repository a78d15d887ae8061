// A bubble visual drawn on an X display shows where it stands and nowhere
// else. A small window of its own with plain GL camera state; the recording
// renderer is current so that the model's own drawing paths run, and the
// test applies the node's matrix as the renderer would.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/visuals/gvbubble.h"
#include "render/oglext.h"
#include "support/fake_renderer.h"
#include "visuals/twin_fixtures.h"

namespace {

constexpr int kSize = 256;

class BubbleOnDisplay : public VisualTest {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    VisualTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("bubbles", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(window, context);
    InitGLExtensions();
    renderer.reset(new FakeRenderer);
    // 20 x 20 field units on the window, looking down -z at the field.
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
  }
  void TearDown() override {
    renderer.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // Video stays initialised: unloading the driver would hide its own allocations from the leak report.
    ResetExtensions();
    VisualTest::TearDown();
  }
  std::vector<int> Pixel(int x, int y) {
    unsigned char p[3] = {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<FakeRenderer> renderer;
};

}  // namespace

TEST_F(BubbleOnDisplay, PixelsWhereItStands) {
  std::unique_ptr<GVBubble> v(CreateVisualBubble(4, 0, true));
  v->SetState(GBubbleVisual::kRest);
  v->SetPosition(5.0, 0.0);
  glClearColor(0.0f, 0.0f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The red of the fifth field colour, as the body material has it.
  const OColor4& c = v->BodyMaterial()->GetDiffuse();
  glColor4f(c.r, c.g, c.b, c.a);
  glPushMatrix();
  glMultMatrixf(v->m_model->matrix.m);
  v->m_model->Render();
  glPopMatrix();
  glFinish();

  const std::vector<int> background{0, 0, 51};
  const int px = kSize / 2 + 5 * kSize / 20;  // x = 5 on the window
  const std::vector<int> at = Pixel(px, kSize / 2);
  EXPECT_GT(at[0], 200) << at[1] << " " << at[2];
  EXPECT_LT(at[1], 40);
  EXPECT_EQ(Pixel(kSize / 2 - 5 * kSize / 20, kSize / 2), background);
  EXPECT_EQ(Pixel(kSize / 2, kSize / 2), background);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
