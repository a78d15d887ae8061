// The OpenGL renderer on a real context (X display and a software rasteriser).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "render/display_support.h"
#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "render/render_log_capture.h"
#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "scene/oteststates.h"

namespace {

// Its OnCreate always succeeds, so creating it gives the renderer a native window with no setup of
// its own.
class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

// Members are built in declaration order, so the log capture is in place before the window and
// renderer log anything, and it outlives them.
class GLRendererOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
    ASSERT_TRUE(window.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
    // The renderer is created on this window's native handle, so the window has to exist first.
    ASSERT_TRUE(renderer.Create(window.native, nullptr));
  }
  void TearDown() override {
    // The renderer is closed before the window it draws into is destroyed.
    renderer.Close();
    window.DestroyNativeWindow();
  }
  // The pixel at window coordinates (x, y from the bottom).
  std::vector<int> Pixel(int x, int y) {
    unsigned char p[4] = {};
    // Reads the back buffer, where drawing lands before Present; the alpha byte is read but not
    // returned.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  LogCapture log;
  PlainWindow window;
  OGLRenderer renderer;
};

TEST_F(GLRendererOnDisplay, CreatesTheMainContextAndReportsIt) {
  EXPECT_TRUE(renderer.IsCreated());
  EXPECT_EQ(&renderer, gRenderer);
  EXPECT_GT(gFrameBufferFormat.depthBits, 0);
  EXPECT_TRUE(gFrameBufferFormat.doubleBuffered);
  EXPECT_NE(0, gFrameBufferFormat.acceleration);
  // Format number 1 agrees with the single extended pixel format the log reports.
  EXPECT_EQ(1, gFrameBufferFormat.formatNumber);
  EXPECT_EQ(8, renderer.GetMaxLights());
  EXPECT_GE(renderer.GetMaxTextureUnits(), 2);
  EXPECT_GE(renderer.GetMaxTextureSize(), 2048);
  EXPECT_GE(GLVersionNumber, 13);
  EXPECT_LT(GLVersionNumber, 100);
  EXPECT_TRUE(HasExtension(kGL_ARB_multitexture));
  EXPECT_NE(nullptr, oglext::glActiveTextureARB);

  EXPECT_TRUE(log.Has("Frame buffer requested format:"));
  EXPECT_TRUE(log.Has("1 possible extended pixel formats found."));
  EXPECT_TRUE(log.Has("Extended pixel format number 1 was set successfully."));
  EXPECT_TRUE(log.Has("   FSAA sapmles        : 0"));
  EXPECT_TRUE(log.HasPrefix("GL renderer  :  "));
  EXPECT_TRUE(log.HasPrefix("GL version   :  "));
  EXPECT_TRUE(log.Has("GL Limits======================================================================="));
  EXPECT_TRUE(log.Has("   GL_MAX_LIGHTS           = 8"));
  EXPECT_TRUE(log.Has(std::string(80, '=')));
  EXPECT_FALSE(log.HasPrefix("ERROR "));
  // Every extension name is listed, on lines of at most 79 characters after the indent.
  std::string listed;
  for (const auto& l : LogCapture::Lines()) {
    // Lines with five spaces and then GL_ are extension lines. Dropping four spaces and adding one
    // after leaves each name between spaces, so the search below matches whole names only.
    if (l.rfind("     GL_", 0) == 0) {
      EXPECT_LE(l.size(), 4u + 79u) << l;
      listed += l.substr(4) + " ";
    }
  }
  size_t names = 0;
  // Splits the extension string on single spaces. Empty pieces from doubled or trailing spaces are
  // skipped, and i = j + 1 ends the loop once j reaches the end.
  for (size_t i = 0; i < ExtensionString.size();) {
    size_t j = ExtensionString.find(' ', i);
    if (j == std::string::npos) j = ExtensionString.size();
    std::string name = ExtensionString.substr(i, j - i);
    if (!name.empty()) {
      ++names;
      EXPECT_NE(std::string::npos, listed.find(" " + name + " ")) << name;
    }
    i = j + 1;
  }
  EXPECT_GT(names, 50u);
}

TEST_F(GLRendererOnDisplay, DefaultsAreInForceAfterCreation) {
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  float ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(0.2f, ambient[0]);
}

TEST_F(GLRendererOnDisplay, CameraClearsToItsColour) {
  OCamera cam;
  cam.SetViewport(0, 0, 1024, 768);
  cam.SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  cam.Enable();
  // 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153; the centre and two opposite corners show the
  // clear covered the whole viewport.
  EXPECT_EQ((std::vector<int>{51, 102, 153}), Pixel(512, 384));
  EXPECT_EQ((std::vector<int>{51, 102, 153}), Pixel(0, 0));
  EXPECT_EQ((std::vector<int>{51, 102, 153}), Pixel(1023, 767));
  renderer.Present(false);
}

TEST_F(GLRendererOnDisplay, PresentPopsEveryOutstandingPush) {
  renderer.PushState(true);
  renderer.PushState(true);
  renderer.PushState(true);
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  // Three pushes on top of the base matrix make a modelview depth of 4, so each push also pushes
  // that matrix.
  EXPECT_EQ(4, depth);
  renderer.Present(false);
  // Present unwinds every push, in the record and in OpenGL alike.
  EXPECT_EQ(0u, renderer.Stack()->GetPushDepth());
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(1, depth);
}

TEST_F(GLRendererOnDisplay, CloseLeavesNoContext) {
  renderer.Close();
  EXPECT_FALSE(renderer.IsCreated());
  // Closing drops every texture name and leaves no target to select.
  EXPECT_TRUE(gTextureNames.empty());
  EXPECT_FALSE(renderer.SetRenderTarget(0, false));
}

// After random nesting of state changes and a final re-application, what
// OpenGL holds is what the record says is valid.
TEST_F(GLRendererOnDisplay, RecordAndOpenGLAgreeAfterReapplying) {
  // The fixed seed repeats the same 2000 steps on every run.
  std::mt19937 rng(1234);
  OFog fog(0.2f);
  OBlend blend;
  ODepthTest depth(kCompareLess, false);
  OAlphaTest alpha(kCompareGreater, 0.1f);
  OScissorTest scissor(0, 0, 64, 64);
  OLight lights[3] = {OLight(0), OLight(1), OLight(2)};
  int depthLevel = 0;
  for (int step = 0; step < 2000; ++step) {
    // Values 8 and 9 fall to the default branch, so about one step in five reapplies the states
    // mid-sequence.
    int what = static_cast<int>(rng() % 10);
    bool on = rng() % 2;
    switch (what) {
      case 0: on ? fog.Enable() : fog.Disable(); break;
      case 1:
        blend.SetSource(false, static_cast<int>(rng() % 7));
        on ? blend.Enable() : blend.Disable();
        break;
      case 2:
        depth.func = static_cast<int>(rng() % 8);
        depth.write = rng() % 2;
        on ? depth.Enable() : depth.Disable();
        break;
      case 3: on ? alpha.Enable() : alpha.Disable(); break;
      case 4: on ? scissor.Enable() : scissor.Disable(); break;
      case 5: {
        OLight& l = lights[rng() % 3];
        on ? l.Enable() : l.Disable();
        break;
      }
      case 6:
        // Pushes are capped at 10 deep, and a pop happens only while a push is outstanding, so the
        // stack never goes below its base.
        if (depthLevel < 10) {
          renderer.PushState(true);
          ++depthLevel;
        }
        break;
      case 7:
        if (depthLevel > 0) {
          renderer.PushState(false);
          --depthLevel;
        }
        break;
      default:
        renderer.ReapplyStates();
        break;
    }
  }
  // A last reapply, so that what OpenGL holds can be compared with the record.
  renderer.ReapplyStates();
  RenderStateStack* s = renderer.Stack();
  EXPECT_EQ(s->fog.Current()->enabled, glIsEnabled(GL_FOG) == GL_TRUE);
  EXPECT_EQ(s->blend.Current()->enabled, glIsEnabled(GL_BLEND) == GL_TRUE);
  EXPECT_EQ(s->alphaTest.Current()->enabled, glIsEnabled(GL_ALPHA_TEST) == GL_TRUE);
  EXPECT_EQ(s->scissorTest.Current()->enabled, glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE);
  ODepthTest* d = s->depthTest.Current();
  EXPECT_EQ(d->enabled, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
  if (d->enabled) {
    GLint func = 0;
    GLboolean mask = GL_FALSE;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(GLCompareFunc(d->func), static_cast<unsigned>(func));
    EXPECT_EQ(d->write, mask == GL_TRUE);
  }
  if (s->blend.Current()->enabled) {
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(GLBlendFactor(false, s->blend.Current()->source.code), static_cast<unsigned>(src));
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s->LightStack(i).Current()->enabled, glIsEnabled(GL_LIGHT0 + i) == GL_TRUE) << i;
  while (depthLevel-- > 0) renderer.PushState(false);
}

}  // namespace
