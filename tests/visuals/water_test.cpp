// The water surface: grid set-up, the relaxation and swell equations, index
// checks on every access, and both passes drawn on an X display.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/visuals/shallow_water.h"
#include "render/oglrenderer.h"
#include "render/owindow.h"
#include "scene/ocamera.h"
#include "support/fake_renderer.h"

namespace {

// One relaxation pass of a 64 x 64 grid needs 1 / (128 * 0.0005) = 15.625 ms.
constexpr float kOnePass = 15.625f;

// Builds a 64 x 64 unit square at the origin; with the default 64 x 64 nodes the spacing is 1, so
// node 0 sits at x = (0 - 32) * 1 = -32.
void Make(shallow_water& w, unsigned c = 64, unsigned r = 64) {
  w.Create(OVector3(0.0f, 0.0f, 0.0f), 64.0f, 64.0f, c, r);
}

// Odd counts go up to the next even one (63 becomes 64), and a zero count leaves no grid, on which
// Update and Disturb do nothing and GetHeight reads 0.
TEST(ShallowWater, CreateRoundsOddCountsUpAndZeroLeavesNoGrid) {
  shallow_water w;
  Make(w, 63, 63);
  EXPECT_EQ(64, w.GetCols());
  EXPECT_EQ(64, w.GetRows());
  // positions ((i - cols/2) dx, (j - rows/2) dy, 0); texture coordinates i * 0.999 / (cols - 1)
  EXPECT_FLOAT_EQ(-32.0f, w.NodePosition(0).x);
  EXPECT_FLOAT_EQ(31.0f, w.NodePosition(63 * 64 + 63).y);
  EXPECT_FLOAT_EQ(0.999f, w.NodeBaseCoord(63 * 64).u);
  // The expected damping is 0.96 raised to the power 100 / 128, about 0.9686.
  EXPECT_NEAR(std::exp(std::log(0.96) * 100.0 / 128.0), w.GetDamping(), 1e-6);
  Make(w, 0, 64);
  EXPECT_EQ(0, w.GetCols());
  EXPECT_EQ(0, w.GetRows());
  w.Update(100.0f);  // nothing to do, nothing touched
  w.Disturb(0, 0, 1.0f, 1.0f);
  EXPECT_EQ(0.0f, w.GetHeight(0, 0));
}

// Without disturbance or swell every pass keeps z at 0, so the caustic coordinates equal the base
// ones and the normal is straight up.
TEST(ShallowWater, CalmWaterStaysFlat) {
  shallow_water w;
  Make(w);
  for (int f = 0; f < 10; ++f) w.Update(20.0f);
  for (int n = 0; n < 64 * 64; ++n) {
    ASSERT_EQ(0.0f, w.NodePosition(n).z);
    ASSERT_FLOAT_EQ(w.NodeBaseCoord(n).u, w.NodeCausticCoord(n).u);
  }
  OVector3 nrm;
  w.GetNormal(&nrm, 30, 30);
  EXPECT_EQ(OVector3(0.0f, 0.0f, 1.0f), nrm);
}

TEST(ShallowWater, OnePassFollowsTheRelaxationEquations) {
  shallow_water w;
  Make(w);
  w.Disturb(30, 30, 1000.0f, 0.0f);
  w.Update(kOnePass);  // budget 1.0: exactly one pass
  const float damp = w.GetDamping();
  const int c = 30 * 64 + 30;
  // centre: d = 1000 - 0 / 25; v = d / 7 * damping; h -= v
  const float vc = (1000.0f / 7.0f) * damp;
  EXPECT_FLOAT_EQ(vc, w.NodeVelocity(c));
  EXPECT_FLOAT_EQ(1000.0f - vc, w.NodeHeight(c));
  // an edge neighbour sees 4 * 1000 in its sum, a corner neighbour 1000
  const float ve = ((0.0f - 4000.0f / 25.0f) / 7.0f) * damp;
  const float vd = ((0.0f - 1000.0f / 25.0f) / 7.0f) * damp;
  EXPECT_FLOAT_EQ(ve, w.NodeVelocity(31 * 64 + 30));
  EXPECT_FLOAT_EQ(-ve, w.NodeHeight(30 * 64 + 31));
  EXPECT_FLOAT_EQ(vd, w.NodeVelocity(31 * 64 + 31));
  // rendered z = height * 0.001; the normal from the central differences of z
  EXPECT_FLOAT_EQ((1000.0f - vc) * 0.001f, w.GetHeight(30, 30));
  OVector3 n;
  // Node (31, 30) sees z(32, 30) - z(30, 30) = 0 - 0.8616 in x, so its normalised x is about
  // -0.8616 / 1.32 = -0.653 and its caustic u moves by about +0.065.
  w.GetNormal(&n, 31, 30);
  OVector3 expect(0.0f - (1000.0f - vc) * 0.001f, 0.0f, 1.0f);
  expect.Normalize();
  EXPECT_FLOAT_EQ(expect.x, n.x);
  EXPECT_FLOAT_EQ(expect.z, n.z);
  EXPECT_FLOAT_EQ(w.NodeBaseCoord(31 * 64 + 30).u - 0.1f * n.x, w.NodeCausticCoord(31 * 64 + 30).u);
}

TEST(ShallowWater, ADisturbanceSpreadsAndDies) {
  shallow_water w;
  Make(w);
  w.Disturb(32, 32, 0.0f, 300.0f);
  // Six 80 ms frames give about 6 * 5.12 = 30.7 passes of budget before the early sample; all 100
  // frames give 512.
  float early = 0.0f;
  for (int f = 0; f < 100; ++f) {
    w.Update(80.0f);
    if (f == 5) early = std::fabs(w.GetHeight(40, 32));
  }
  EXPECT_GT(early, 0.0f);  // the ring reached eight nodes away
  float late = 0.0f;
  for (int n = 0; n < 64 * 64; ++n) late = std::max(late, std::fabs(w.NodeHeight(n)));
  EXPECT_LT(late, 300.0f * 0.05f);  // damped down
}

// Update adds dt / 15.625 ms to the budget and, as these numbers show, runs passes while it is
// positive, taking 1 per pass: 0.5 becomes -0.5, then -0.25 runs none, then -0.25 + 10.25 = 10
// runs ten and ends at 0.
TEST(ShallowWater, BudgetCountsPassesByTime) {
  shallow_water w;
  Make(w);
  w.Update(kOnePass / 2);  // budget 0.5: one pass, then -0.5
  EXPECT_DOUBLE_EQ(-0.5, w.GetBudget());
  w.Disturb(30, 30, 100.0f, 0.0f);
  w.Update(kOnePass / 4);  // budget -0.25: no pass, nothing moves
  EXPECT_EQ(100.0f, w.NodeHeight(30 * 64 + 30));
  EXPECT_EQ(0.0f, w.GetHeight(30, 30));  // z only recomputed by a pass
  w.Update(kOnePass * 10.25f);  // budget 10: ten passes
  EXPECT_DOUBLE_EQ(0.0, w.GetBudget());
}

// Nodes of the outer two rings keep their height and velocity through a pass, yet their z still
// enters a neighbour's normal.
TEST(ShallowWater, OuterRingsNeverMoveButShowThroughNeighbours) {
  shallow_water w;
  Make(w);
  w.Disturb(1, 30, 500.0f, 0.0f);
  w.Update(kOnePass);
  EXPECT_EQ(500.0f, w.NodeHeight(1 * 64 + 30));
  EXPECT_EQ(0.0f, w.NodeVelocity(1 * 64 + 30));
  OVector3 n;
  // The x component is z(i + 1) - z(i - 1) before normalising, so (-0.5, 0, 1) divided by its
  // length sqrt(1.25).
  w.GetNormal(&n, 2, 30);
  EXPECT_NEAR(-0.5f / std::sqrt(1.25f), n.x, 1e-6);  // (z(3) - z(1), ., 1): z(1) = 0.5, z(3) = 0
  // the border ring itself reports straight up
  w.GetNormal(&n, 0, 30);
  EXPECT_EQ(OVector3(0.0f, 0.0f, 1.0f), n);
  w.GetNormal(&n, 63, 63);
  EXPECT_EQ(OVector3(0.0f, 0.0f, 1.0f), n);
}

// On an 8 x 6 grid node (i, j) is at i * 6 + j, so (7, 5) is node 47, the last; any index past
// either edge, up to the largest unsigned, is ignored by Disturb and reads height 0 and an upward
// normal, even over a preset normal.
TEST(ShallowWater, EveryIndexIsCheckedAtAndPastTheEdge) {
  shallow_water w;
  Make(w, 8, 6);
  struct Case {
    unsigned i, j;
  };
  const Case outside[] = {{8, 0}, {0, 6}, {8, 6}, {100, 2}, {2, 100}, {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu},
                          {static_cast<unsigned>(-1), static_cast<unsigned>(-1)}};
  for (const Case& c : outside) {
    w.Disturb(c.i, c.j, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, w.GetHeight(c.i, c.j));
    OVector3 n(9.0f, 9.0f, 9.0f);
    w.GetNormal(&n, c.i, c.j);
    EXPECT_EQ(OVector3(0.0f, 0.0f, 1.0f), n);
  }
  for (int n = 0; n < 8 * 6; ++n) ASSERT_EQ(0.0f, w.NodeHeight(n));
  // the last node inside is written
  w.Disturb(7, 5, 2.0f, 0.0f);
  EXPECT_EQ(2.0f, w.NodeHeight(7 * 6 + 5));
}

// The swell is z = amplitude * cos(k . p + phase) * 0.001 with phase advancing 0.01 per ms: after
// one pass the phase is 15.625 * 0.01 = 0.15625, and node (10, 20) has y = 20 - 32 = -12.
TEST(ShallowWater, SwellFollowsPhaseAndWaveVector) {
  shallow_water w;
  Make(w);
  w.SetWaveParams(0.01f, 5.0f, OVector3(0.0f, -4.0f, 0.0f));
  w.Update(kOnePass);
  const double phase = kOnePass * 0.01;
  EXPECT_NEAR(phase, w.GetPhase(), 1e-6);
  const OVector3& p = w.NodePosition(10 * 64 + 20);
  EXPECT_NEAR(5.0 * std::cos(-4.0 * p.y + phase) * 0.001, p.z, 1e-6);
}

// A million milliseconds is 64000 passes; the phase must come back reduced modulo the float value
// of 2π, not grow without bound.
TEST(ShallowWater, ThePhaseWrapsAlsoAfterAVeryLongFrame) {
  // A 4 x 4 grid keeps the passes of such a frame cheap (it has no inner node).
  shallow_water w;
  w.Create(OVector3(0.0f, 0.0f, 0.0f), 4.0f, 4.0f, 4, 4);
  w.SetWaveParams(0.01f, 5.0f, OVector3(0.0f, -4.0f, 0.0f));
  w.Update(1.0e6f);
  EXPECT_NEAR(std::fmod(1.0e6 * static_cast<double>(0.01f), 6.2831854820251465), w.GetPhase(), 1e-6);
  EXPECT_LE(w.GetPhase(), 6.2831854820251465);
}

// An infinite or NaN step must neither loop forever on the budget nor leave the phase or the
// budget non-finite.
TEST(ShallowWater, NonFiniteFrameTimesDoNotHang) {
  shallow_water w;
  Make(w);
  w.SetWaveParams(0.01f, 5.0f, OVector3(0.0f, -4.0f, 0.0f));
  w.Update(INFINITY);
  w.Update(NAN);
  EXPECT_TRUE(std::isfinite(w.GetPhase()));
  EXPECT_TRUE(std::isfinite(w.GetBudget()));
}

// The water takes the picture's image object itself (the same pointer) and sets every flag bit of
// the mask; a null picture changes nothing.
TEST(ShallowWater, BottomTextureIsSharedWithReplaceAndAdd) {
  shallow_water w;
  OTexture t;
  t.Create(2, 4, 4, kTexFormatRGB, true);
  w.SetBottomTexture(&t);
  EXPECT_EQ(t.image.get(), w.GetBottomTexture().image.get());
  EXPECT_EQ(0x1200000000ull, w.GetBottomTexture().flags & 0x1200000000ull);
  w.SetBottomTexture(nullptr);  // a missing picture keeps the old one
  EXPECT_EQ(t.image.get(), w.GetBottomTexture().image.get());
}

TEST(ShallowWater, WaterMaterialIsUnlitTranslucentBlue) {
  shallow_water w;
  const OMaterial& m = w.GetMaterial();
  EXPECT_EQ(0, m.flags & kMaterialLighting);
  EXPECT_EQ(kMaterialFront | kMaterialBack, m.flags & (kMaterialFront | kMaterialBack));
  EXPECT_EQ(OColor4(0.0f, 0.3f, 0.75f, 0.5f), m.ambient);
  EXPECT_EQ(0.5f, m.diffuse.a);
}

// ---- drawing --------------------------------------------------------------

class PlainWindow : public OWindow {
 public:
  PlainWindow() : OWindow(nullptr, 0, 0, -1, -1) {}
  bool OnCreate() override { return true; }
};

// Skips without an X display; otherwise opens a 320 x 240 window and a GL renderer on it.
TEST(ShallowWaterOnDisplay, BothPassesDrawTheWater) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no DISPLAY: test needs an X server";
  PlainWindow window;
  OGLRenderer renderer;
  ASSERT_TRUE(window.Create("water", "water", 320, 240, 1));
  ASSERT_TRUE(renderer.Create(window.native, nullptr));
  {
    OCamera cam;
    cam.SetViewport(0, 0, 320, 240);
    cam.SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    cam.SetClearFlags(kClearColor | kClearDepth);
    cam.SetPerspective(60.0f, 0.0f, 1.0f, 1000.0f, true);
    cam.SetPosition(OVector3(0.0f, 0.0f, -60.0f));
    cam.LookAt(0.0f, 0.0f, 0.0f);
    cam.Enable();

    shallow_water w;
    w.Create(OVector3(0.0f, 0.0f, 3.0f), 40.0f, 30.0f, 32, 32);
    w.SetWaveParams(0.01f, 2.5f, OVector3(0.0f, -4.0f, 0.0f));
    OTexture bottom;
    bottom.Create(2, 4, 4, kTexFormatRGB, true);
    // Filling every byte with 200 makes the bottom pass show up as non-black pixels.
    for (size_t k = 0; k < bottom.image->PixelBytes(); ++k) bottom.image->pixels[k] = 200;
    w.SetBottomTexture(&bottom);
    w.Disturb(16, 16, 0.0f, 300.0f);
    w.Update(50.0f);
    // Counts back-buffer pixels with any non-zero colour channel; more than 320 * 240 / 20 = 3840
    // counts as drawn.
    auto count = [] {
      std::vector<unsigned char> px(320 * 240 * 4);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      int lit = 0;
      for (size_t k = 0; k < px.size(); k += 4)
        if (px[k] || px[k + 1] || px[k + 2]) ++lit;
      return lit;
    };
    w.DrawBottom();
    const int bottomPixels = count();
    EXPECT_GT(bottomPixels, 320 * 240 / 20);
    // Clearing between the passes makes the second count the surface's alone.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    w.DrawWaterSurface();
    EXPECT_GT(count(), 320 * 240 / 20);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    renderer.Present(false);
  }
  renderer.Close();
  window.DestroyNativeWindow();
}

}  // namespace

// ---- the passes' render states, recorded ------------------------------------


namespace {

// FakeRenderer records each call by name, so the test compares the exact sequence the bottom pass
// issues.
TEST(ShallowWaterStates, BottomIsUnlitThenTheSurfaceBlendsInTheSameMaterial) {
  FakeRenderer r;
  shallow_water w;
  // Without the caustic layer (another test may have loaded it).
  OTexture* const caustics = gCausticsTexture;
  gCausticsTexture = nullptr;
  w.Create(OVector3(1.0f, 2.0f, 3.0f), 8.0f, 8.0f, 4, 4);
  OTexture bottom;
  bottom.Create(2, 4, 4, kTexFormatRGB, true);
  w.SetBottomTexture(&bottom);
  w.DrawBottom();
  std::vector<std::string> ops = r.Ops();
  const std::vector<std::string> bottomOps = {"PushState", "MultMatrix", "MultMatrix", "SetMaterial",
                                              "SetDepthTest", "SetTexture", "ReapplyStates", "PushState"};
  EXPECT_EQ(bottomOps, ops);
  // The two-unit path is checked only when the caustic texture was loaded elsewhere; the global is
  // restored either way.
  if (caustics) {
    gCausticsTexture = caustics;
    r.Clear();
    w.DrawBottom();
    EXPECT_EQ(2, r.Count("SetTexture"));  // bottom on unit 0, caustics on unit 1
    EXPECT_EQ(1, r.textureUnits.back());
  }
  gCausticsTexture = caustics;
  ASSERT_FALSE(r.depthTests.empty());
  EXPECT_EQ(kCompareLess, r.depthTests.back().func);
  EXPECT_TRUE(r.depthTests.back().write);
  EXPECT_FALSE(w.GetMaterial().enabled);  // stays off until a new material comes
  r.Clear();
  w.DrawWaterSurface();
  // The surface pass keeps the bottom pass's depth state, sets blending once and sends the
  // material still disabled.
  EXPECT_EQ(0, r.Count("SetDepthTest"));
  EXPECT_EQ(1, r.Count("SetBlend"));
  EXPECT_EQ(1, r.Count("MultMatrix"));  // the node only: no origin offset
  ASSERT_EQ(1, r.Count("SetMaterial"));
  for (const FakeRendererCall& c : r.calls) {
    if (c.op == "SetMaterial") {
      EXPECT_FALSE(c.enabled);
    }
  }
  // Setting any material enables it again.
  OMaterial lit;
  w.SetMaterial(lit);
  EXPECT_TRUE(w.GetMaterial().enabled);
}

// Without a renderer neither pass gets far enough to disable the material, unlike in the test
// above.
TEST(ShallowWaterStates, NothingIsDrawnWithoutARenderer) {
  shallow_water w;
  w.Create(OVector3(), 8.0f, 8.0f, 4, 4);
  w.DrawBottom();
  w.DrawWaterSurface();
  EXPECT_TRUE(w.GetMaterial().enabled);
}

}  // namespace
