// Models drawn on a real OpenGL context (X display, software rasteriser):
// a small window of its own, plain GL state for camera, light and texture,
// and a recording renderer as the current renderer so that the model's own
// drawing paths run.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "OText/otext.h"
#include "render/oglext.h"
#include "scene/model_fixtures.h"
#include "scene/omodel.h"
#include "scene/opcore.h"
#include "scene/log_watch.h"
#include "support/fake_renderer.h"

namespace {

constexpr int kSize = 256;
const unsigned char kBackground[3] = {0, 0, 51};

class ModelOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("models", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(window, context);
    InitGLExtensions();
    renderer.reset(new FakeRenderer);

    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat dir[4] = {0, 0, 1, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);

    // A 2 x 2 checker: red, green / green, red.
    const unsigned char texels[12] = {255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
  }

  void TearDown() override {
    renderer.reset();
    if (texture) glDeleteTextures(1, &texture);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // Video stays initialised: unloading the driver would hide its own allocations from the leak report.
    ResetExtensions();
  }

  std::vector<unsigned char> Draw(OModel& m) {
    glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.Render();
    glFinish();
    std::vector<unsigned char> px(kSize * kSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return px;
  }

  static const unsigned char* At(const std::vector<unsigned char>& px, int x, int y) {
    return &px[static_cast<size_t>(y * kSize + x) * 3];
  }
  static bool IsBackground(const std::vector<unsigned char>& px, int x, int y) {
    const unsigned char* p = At(px, x, y);
    return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
  }

  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GLuint texture = 0;
  std::unique_ptr<FakeRenderer> renderer;
};

}  // namespace

TEST_F(ModelOnDisplay, TexturedLitCubeCoversItsPlaceOnly) {
  OModel cube;
  MakeCube(&cube);
  cube.GetMaterial(0)->AddTexture(ORefPtr<OTexture>(new OTexture));
  std::vector<unsigned char> px = Draw(cube);

  // The unit cube covers pixels 96..159 on both axes (64 pixels per unit).
  int inside = 0, outside = 0;
  for (int y = 0; y < kSize; y += 4) {
    for (int x = 0; x < kSize; x += 4) {
      const bool covered = x >= 98 && x <= 157 && y >= 98 && y <= 157;
      const bool margin = x >= 92 && x <= 163 && y >= 92 && y <= 163;
      if (covered) {
        EXPECT_FALSE(IsBackground(px, x, y)) << x << "," << y;
        ++inside;
      } else if (!margin) {
        EXPECT_TRUE(IsBackground(px, x, y)) << x << "," << y;
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 1000);
  // Textured: red in the lower left quarter of the face, green in the lower right; lit: not black.
  const unsigned char* ll = At(px, 112, 112);
  const unsigned char* lr = At(px, 144, 112);
  EXPECT_GT(ll[0], ll[1] + 40);
  EXPECT_GT(lr[1], lr[0] + 40);
  EXPECT_GT(ll[0], 60);
  EXPECT_LT(ll[0], 255);  // the light falls at an angle on the corner normals

  // Index arrays and display lists draw the same picture.
  cube.BuildVertexArrays();
  ASSERT_EQ(cube.geometry->groups[0].indexCount, 36);
  EXPECT_TRUE(Draw(cube) == px);
  cube.Compile();
  ASSERT_NE(cube.geometry->groups[0].displayList, 0u);
  EXPECT_TRUE(Draw(cube) == px);
  // A copy of the geometry takes the list over; letting the copy go leaves
  // the list to the model that made it.
  cube.SetRenderFlags(0x10 | 0x08);
  {
    OModel copy(&cube);
    EXPECT_EQ(copy.geometry->groups[0].displayList, cube.geometry->groups[0].displayList);
    EXPECT_TRUE(Draw(copy) == px);
  }
  EXPECT_TRUE(Draw(cube) == px);
  cube.DeleteDisplayLists();
}

TEST_F(ModelOnDisplay, ACompiledModelDrawsTheSameAfterLettingItsFacesGo) {
  OModel cube;
  MakeCube(&cube, 2);
  const std::vector<unsigned char> before = Draw(cube);
  ASSERT_FALSE(IsBackground(before, 128, 128));
  cube.Compile();
  OModelGeometry& g = *cube.geometry;
  ASSERT_NE(g.groups[0].displayList, 0u);
  // The second group draws without a list: its faces are all it has.
  g.groups[1].DeleteDisplayList();
  cube.ReleaseCompiledFaces();
  EXPECT_EQ(g.groups[0].faceCount, 0);
  EXPECT_EQ(g.groups[0].faces, nullptr);
  EXPECT_EQ(g.groups[1].faceCount, 6);
  EXPECT_NE(g.groups[0].displayList, 0u);
  EXPECT_TRUE(Draw(cube) == before);
}

TEST_F(ModelOnDisplay, TwoGroupsAndAMovedModel) {
  OModel cube;
  MakeCube(&cube, 2);
  std::vector<unsigned char> whole = Draw(cube);
  EXPECT_FALSE(IsBackground(whole, 128, 128));
  // The renderer multiplies the matrix; with the recording renderer the test does it.
  glPushMatrix();
  glTranslatef(1.0f, 0.0f, 0.0f);
  std::vector<unsigned char> moved = Draw(cube);
  glPopMatrix();
  EXPECT_TRUE(IsBackground(moved, 100, 128));
  EXPECT_FALSE(IsBackground(moved, 190, 128));
}

TEST_F(ModelOnDisplay, ParticlesDrawAsQuadsAroundTheirPlaces) {
  OPCore p;
  p.Create(3, 3, 0, 1);
  OModelGeometry& g = *p.geometry;
  g.vertices[0] = OVector3(0, 0, 0);
  g.vertices[1] = OVector3(1, 0, 0);
  g.vertices[2] = OVector3(0, 1, 0);
  for (int i = 0; i < 3; ++i) g.normals[i] = OVector3(0, 0, 1);
  g.groups[0].SetFaceCount(1);
  g.SetFace(&g.groups[0].faces[0], 0, 1, 2);
  p.visible = 0;  // the emitter's own triangle stays hidden; the particles do not
  p.SetCapacity(30);
  p.speed = 0;
  p.startSize = p.endSize = 0.5f;
  p.emitRate = 300;
  p.Update(100);
  ASSERT_EQ(p.GetLiveParticleCount(), 30);
  glDisable(GL_LIGHTING);
  std::vector<unsigned char> px = Draw(p);
  EXPECT_FALSE(IsBackground(px, 128, 128));  // around (0, 0)
  EXPECT_FALSE(IsBackground(px, 192, 128));  // around (1, 0)
  EXPECT_FALSE(IsBackground(px, 128, 192));  // around (0, 1)
  EXPECT_TRUE(IsBackground(px, 32, 32));
  EXPECT_TRUE(IsBackground(px, 192, 192));
}

TEST_F(ModelOnDisplay, TextDrawsItsGlyphsAndCaretWithoutGLErrors) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 0, 768, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_LIGHTING);
  glTranslatef(100, 100, 0);  // the recording renderer leaves the model matrix to the test
  OText t;
  ORefPtr<OFont> font(new OFont);
  OText::SetFont(*font, ORefPtr<OTexture>(new OTexture), 2, 1, "ab", OVector2(0, 0), OVector2(1, 1));
  t.font = font;
  t.SetCharSize(200, 200, 0, 0);
  t.SetText("ab");
  t.SetEditable(true);
  t.SetCaretRect(0, -40, 20, 20);
  LogWatch log;
  std::vector<unsigned char> px = Draw(t);
  // 1024 x 768 units on 256 x 256 pixels: 'a' covers x 100..300, y 100..300.
  EXPECT_FALSE(IsBackground(px, 50, 60));    // 'a'
  EXPECT_FALSE(IsBackground(px, 110, 60));   // 'b'
  EXPECT_TRUE(IsBackground(px, 200, 60));    // past the text
  EXPECT_TRUE(IsBackground(px, 50, 150));    // above it
  EXPECT_FALSE(IsBackground(px, 126, 20));   // the caret after 'b', below the line
  EXPECT_FALSE(log.Saw("GL error"));
}
