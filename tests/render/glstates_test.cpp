// The state side of the OpenGL renderer against a recording GL table: which
// calls each state makes, and which it leaves out when the state in force
// already says so.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/oglext.h"
#include "render/oglrenderer.h"
#include "render/recording_gl.h"
#include "scene/oblend.h"
#include "scene/ocamera.h"
#include "scene/ofog.h"
#include "scene/olight.h"
#include "scene/oteststates.h"

namespace {

using Calls = std::vector<std::string>;

// A renderer with a record for target 0 and no context: every GL call goes
// to the recorder.
class StateRenderer : public ::testing::Test {
 protected:
  // Builds the one record by hand instead of creating a context. Every default is written once
  // with skipping off; then skipping is turned on and the recorder cleared, so each test sees only
  // its own calls.
  void SetUp() override {
    r.contexts[0] = new RenderStateStack;
    r.current = 0;
    gRenderer = &r;
    // As the renderer's creation does: the defaults in full.
    r.skipRedundant = false;
    Stack()->ResetToDefaults();
    r.skipRedundant = true;
    RecordingGL::Clear();
  }
  void TearDown() override {
    // Clears the global only while it still points at this renderer.
    if (gRenderer == &r) gRenderer = nullptr;
  }
  RecordingGL gl;
  OGLRenderer r;
  RenderStateStack* Stack() { return r.contexts[0]; }
};

TEST_F(StateRenderer, MappingTables) {
  const unsigned compare[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  // Compare codes 0 to 7 follow the listed order; any other code, 8 or -1 here, becomes GL_LESS.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(compare[i], GLCompareFunc(i));
  EXPECT_EQ(static_cast<unsigned>(GL_LESS), GLCompareFunc(8));
  EXPECT_EQ(static_cast<unsigned>(GL_LESS), GLCompareFunc(-1));
  const unsigned ops[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_KEEP};
  // Stencil code 6 falls back to GL_KEEP, like code 0.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ops[i], GLStencilOp(i));
  struct Blend {
    int code;
    unsigned src, dst;
  } blends[] = {{0, GL_ZERO, GL_ZERO},
                {1, GL_ONE, GL_ONE},
                {2, GL_SRC_COLOR, GL_DST_COLOR},
                {3, GL_SRC_ALPHA, GL_DST_ALPHA},
                {4, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR},
                {5, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA},
                {6, GL_SRC_ALPHA_SATURATE, GL_ONE},
                {7, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}};
  // Each blend code gives a source factor and, when the destination is asked for, its counterpart.
  // Code 6 pairs saturate with GL_ONE, and code 7 gives source alpha with one minus source alpha.
  for (const Blend& b : blends) {
    EXPECT_EQ(b.src, GLBlendFactor(false, b.code)) << b.code;
    EXPECT_EQ(b.dst, GLBlendFactor(true, b.code)) << b.code;
  }
  EXPECT_EQ(static_cast<unsigned>(GL_TEXTURE_1D), GLTextureTarget(1));
  EXPECT_EQ(static_cast<unsigned>(GL_TEXTURE_2D), GLTextureTarget(2));
  EXPECT_EQ(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP), GLTextureTarget(3));
  EXPECT_EQ(static_cast<unsigned>(GL_TEXTURE_3D), GLTextureTarget(4));
  EXPECT_EQ(static_cast<unsigned>(GL_TEXTURE_2D), GLTextureTarget(0));
  // Upload codes 9 and 10 are RGB and RGBA and code 4 is luminance; internal codes 0 to 4 run
  // through the listed formats.
  EXPECT_EQ(static_cast<unsigned>(GL_RGB), GLUploadFormat(9));
  EXPECT_EQ(static_cast<unsigned>(GL_RGBA), GLUploadFormat(10));
  EXPECT_EQ(static_cast<unsigned>(GL_LUMINANCE), GLUploadFormat(4));
  const unsigned internal[] = {GL_RGBA, GL_LUMINANCE, GL_ALPHA, GL_LUMINANCE_ALPHA, GL_INTENSITY};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(internal[i], GLInternalFormat(i));
  EXPECT_EQ(static_cast<unsigned>(GL_RGB), GLInternalFormat(9));
  EXPECT_EQ(static_cast<unsigned>(GL_RGBA), GLInternalFormat(10));
}

TEST_F(StateRenderer, DisabledFogTwiceIsOneDisable) {
  OFog fog(0.3f);
  fog.mode = kFogExp2;
  fog.Enable();
  // Enabling writes every fog parameter: 2049 is GL_EXP2, and start 1, end 5 and the grey colour
  // come from OFog's own values.
  EXPECT_EQ((Calls{"glEnable(GL_FOG)", "glFogf(GL_FOG_START, 1)", "glFogf(GL_FOG_END, 5)",
                   "glFogi(GL_FOG_MODE, 2049)", "glFogfv(GL_FOG_COLOR, {0.5,0.5,0.5,1})",
                   "glFogf(GL_FOG_DENSITY, 0.3)", "glHint(GL_FOG_HINT, GL_DONT_CARE)"}),
            RecordingGL::Calls());
  RecordingGL::Clear();
  fog.Disable();
  fog.Disable();
  // The second Disable finds fog already off in force and is skipped.
  EXPECT_EQ((Calls{"glDisable(GL_FOG)"}), RecordingGL::Calls());
  // Without the skipping every call is made.
  r.skipRedundant = false;
  RecordingGL::Clear();
  fog.Disable();
  // With skipping off, a Disable that changes nothing is still sent, and the record keeps fog off.
  EXPECT_EQ((Calls{"glDisable(GL_FOG)"}), RecordingGL::Calls());
  EXPECT_FALSE(Stack()->fog.Top()->enabled);
}

TEST_F(StateRenderer, Lights) {
  OLight seven(0);
  seven.index = 7;  // beyond the handled range
  seven.Enable();
  // Index 7 makes no call and is recorded under no light slot.
  EXPECT_TRUE(RecordingGL::Calls().empty());
  for (auto& s : Stack()->lights) EXPECT_NE(7, s.Top()->index);

  OLight spot(2);
  spot.positional = true;
  spot.spotCutoff = 90;
  spot.spotExponent = -1;  // as unsigned: far above 128
  spot.Enable();
  // A cutoff of 90 is passed through, and the exponent of -1 is clamped to 128.
  EXPECT_EQ((Calls{"glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 90)"}), RecordingGL::Matching("glLightf(GL_LIGHT2, GL_SPOT_CUTOFF"));
  EXPECT_EQ(1u, RecordingGL::Matching("glLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, {0,0,1,0})").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glLightf(GL_LIGHT2, GL_SPOT_EXPONENT, 128)").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glLightfv(GL_LIGHT2, GL_POSITION, {0,0,0,1})").size());
  EXPECT_EQ(2, Stack()->LightStack(2).Top()->index);
  RecordingGL::Clear();
  spot.spotCutoff = 91;
  spot.Enable();
  // A cutoff above 90 is sent as 180, and no spot direction follows.
  EXPECT_EQ((Calls{"glLightf(GL_LIGHT2, GL_SPOT_CUTOFF, 180)"}), RecordingGL::Matching("glLightf(GL_LIGHT2, GL_SPOT_CUTOFF"));
  EXPECT_TRUE(RecordingGL::Matching("glLightfv(GL_LIGHT2, GL_SPOT_DIRECTION").empty());

  RecordingGL::Clear();
  OLight sun(0);
  sun.Enable();  // directional: -Z with w = 0
  EXPECT_EQ(1u, RecordingGL::Matching("glLightfv(GL_LIGHT0, GL_POSITION, {-0,-0,-1,0})").size());

  RecordingGL::Clear();
  OLight ambient(-1);
  // Index -1 sets the light model ambient: 0.2 grey when enabled and black when disabled, and the
  // repeated Disable is skipped.
  ambient.Enable();
  ambient.Disable();
  ambient.Disable();
  EXPECT_EQ((Calls{"glLightModelfv(GL_LIGHT_MODEL_AMBIENT, {0.2,0.2,0.2,1})",
                   "glLightModelfv(GL_LIGHT_MODEL_AMBIENT, {0,0,0,1})"}),
            RecordingGL::Calls());
}

TEST_F(StateRenderer, DepthTestChangesOnlyWhatDiffers) {
  ODepthTest d(kCompareLess, false);
  d.Enable();  // the default in force already
  EXPECT_TRUE(RecordingGL::Calls().empty());
  d.Disable();
  d.Enable();
  // Re-enabling after a Disable sends the function and mask again as well as the switch.
  EXPECT_EQ((Calls{"glDisable(GL_DEPTH_TEST)", "glEnable(GL_DEPTH_TEST)", "glDepthFunc(GL_LESS)", "glDepthMask(1)"}),
            RecordingGL::Calls());
  RecordingGL::Clear();
  d.func = kCompareLessEqual;
  d.Enable();
  d.write = false;
  d.Enable();
  d.Enable();
  // Each later Enable sends only the field that changed, and the third, changing nothing, sends
  // nothing.
  EXPECT_EQ((Calls{"glDepthFunc(GL_LEQUAL)", "glDepthMask(0)"}), RecordingGL::Calls());
  RecordingGL::Clear();
  d.Disable();
  d.Disable();
  EXPECT_EQ((Calls{"glDisable(GL_DEPTH_TEST)"}), RecordingGL::Calls());
}

TEST_F(StateRenderer, BlendColourAlphaStencilScissor) {
  OBlend b;
  b.Enable();
  b.SetSource(true, kBlendOne);
  b.Enable();
  b.Disable();
  b.Disable();
  // The default pair goes out with the first Enable; SetSource then changes only the first factor,
  // printed as 0x1, and the second Enable sends just that.
  EXPECT_EQ((Calls{"glEnable(GL_BLEND)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)",
                   "glBlendFunc(0x1, GL_ONE_MINUS_SRC_ALPHA)", "glDisable(GL_BLEND)"}),
            RecordingGL::Calls());
  RecordingGL::Clear();
  OColorTest c(0xFF00FF00u);
  c.Enable();
  c.Disable();
  c.Disable();
  // With 0xFF00FF00 the bytes from top to bottom give red, green, blue and alpha here as 1, 0, 1,
  // 0; Disable restores all four.
  EXPECT_EQ((Calls{"glColorMask(1, 0, 1, 0)", "glColorMask(1, 1, 1, 1)"}), RecordingGL::Calls());
  RecordingGL::Clear();
  OAlphaTest a(kCompareGreaterEqual, 0.5f);
  a.Enable();
  a.Disable();
  a.Disable();
  EXPECT_EQ((Calls{"glEnable(GL_ALPHA_TEST)", "glAlphaFunc(GL_GEQUAL, 0.5)", "glDisable(GL_ALPHA_TEST)"}),
            RecordingGL::Calls());
  RecordingGL::Clear();
  OStencilTest st;
  st.func = kCompareEqual;
  st.ref = 3;
  st.funcMask = 0xFF;
  st.failOp = kStencilZero;
  st.depthFailOp = kStencilInvert;
  st.passOp = 9;  // other: keep
  st.Enable();
  // The write mask goes out as all ones, fail op zero prints as 0x0, and the unknown pass op 9
  // becomes GL_KEEP.
  EXPECT_EQ((Calls{"glEnable(GL_STENCIL_TEST)", "glStencilFunc(GL_EQUAL, 3, 0xFF)", "glStencilMask(0xFFFFFFFF)",
                   "glStencilOp(0x0, GL_INVERT, GL_KEEP)"}),
            RecordingGL::Calls());
  RecordingGL::Clear();
  OScissorTest sc(1, 2, 3, 4);
  sc.Disable();
  sc.Disable();  // the scissor test is always switched off
  sc.Enable();
  EXPECT_EQ((Calls{"glDisable(GL_SCISSOR_TEST)", "glDisable(GL_SCISSOR_TEST)", "glEnable(GL_SCISSOR_TEST)",
                   "glScissor(1, 2, 3, 4)"}),
            RecordingGL::Calls());
}

TEST_F(StateRenderer, CameraClearKeepsTheDepthTestInForce) {
  ODepthTest readOnly(kCompareLessEqual, true);
  readOnly.Enable();
  RecordingGL::Clear();
  OCamera cam;
  cam.SetViewport(0, 0, 1024, 768);
  cam.SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  cam.SetClearFlags(kClearColor | kClearDepth | kClearStencil);  // no stencil bits: not cleared
  // With no stencil bits the clear is 0x4100, colour and depth only.
  gFrameBufferFormat.stencilBits = 0;
  cam.Enable();
  // glClear leaves the depth buffer alone while writes are masked, so the mask is opened around
  // the clear and the read-only mask put back after it.
  EXPECT_EQ((Calls{"glViewport(0, 0, 1024, 768)", "glClearColor(0.25, 0.5, 0.75, 1)", "glDepthMask(1)",
                   "glClear(0x4100)", "glDepthMask(0)", "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()"}),
            Calls(RecordingGL::Calls().begin(), RecordingGL::Calls().begin() + 7));
  EXPECT_EQ(1u, RecordingGL::Matching("glFrustum(").size());
  EXPECT_EQ(1u, RecordingGL::Matching("glLoadMatrixf(").size());
  // The depth test in force is the read-only one again.
  EXPECT_FALSE(Stack()->depthTest.Top()->write);
  EXPECT_EQ(kCompareLessEqual, Stack()->depthTest.Top()->func);
  EXPECT_TRUE(Stack()->camera.Top()->enabled);

  // A disabled camera after a disabled one changes nothing.
  RecordingGL::Clear();
  cam.Disable();
  cam.Disable();
  // Each Disable resets projection and modelview to identity and is not skipped.
  EXPECT_EQ((Calls{"glMatrixMode(GL_PROJECTION)", "glLoadIdentity()", "glMatrixMode(GL_MODELVIEW)",
                   "glLoadIdentity()"}),
            RecordingGL::Calls());
}

TEST_F(StateRenderer, ReapplyingCameraNeitherClearsNorLoadsTheView) {
  OCamera cam;
  cam.SetClearFlags(kClearColor);
  cam.Enable();
  r.PushState(true);
  OCamera inner;
  inner.SetViewport(5, 5, 10, 10);
  inner.Enable();
  r.PushState(false);
  RecordingGL::Clear();
  // After the inner camera's push is popped, reapplying restores the outer camera, which set no
  // viewport and gives 0, 0, 800, 600, without clearing or loading its view.
  r.ReapplyStates();
  EXPECT_TRUE(RecordingGL::Matching("glClear").empty());
  EXPECT_TRUE(RecordingGL::Matching("glLoadMatrixf").empty());
  EXPECT_EQ((Calls{"glViewport(0, 0, 800, 600)"}), RecordingGL::Matching("glViewport"));
  // Nothing is out of date any more.
  RecordingGL::Clear();
  r.ReapplyStates();
  EXPECT_TRUE(RecordingGL::Calls().empty());
}

TEST_F(StateRenderer, MatricesAndUnits) {
  float m[16];
  for (float& f : m) f = 7;
  // GetMatrix with selector 6 writes nothing into m.
  r.GetMatrix(m, 6);
  for (float f : m) EXPECT_EQ(7, f);
  r.LoadMatrix(m, kMatrixTexture);
  r.MultMatrix(m, kMatrixView);  // no mode for other selectors
  // The recorder prints the first four of the sixteen values. The texture selector switches to
  // GL_TEXTURE, while the view selector leaves the mode alone.
  EXPECT_EQ((Calls{"glMatrixMode(GL_TEXTURE)", "glLoadMatrixf({7,7,7,7})", "glMultMatrixf({7,7,7,7})"}),
            RecordingGL::Calls());
  r.SelectTextureUnit(-3);
  // Units are clamped: -3 becomes 0 and 9 becomes 1 in this setup.
  EXPECT_EQ(0, Stack()->textureUnit);
  r.SelectTextureUnit(9);
  EXPECT_EQ(1, Stack()->textureUnit);
  r.PushState(true);
  EXPECT_EQ(1u, Stack()->GetPushDepth());
  r.PushState(false);
  EXPECT_EQ(0u, Stack()->GetPushDepth());
  EXPECT_EQ(1, r.Probe());
  EXPECT_EQ(8, r.GetMaxTextureLayers());
}

}  // namespace
