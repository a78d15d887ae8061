// The scene's bubbles on the water: wakes along the way travelled, floating
// on the surface, and the bonus hint under the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/ggrid.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"
#include "support/fake_renderer.h"

namespace {

// A bubble visual with a bare main model, as the water step sees it.
std::unique_ptr<GVBubble> BareBubble(float x, float y, float z) {
  std::unique_ptr<GVBubble> b(new GVBubble());
  b->m_model = new OGroupModel();
  b->m_model->SetPosition(OVector3(x, y, z));
  return b;
}

// The nodes whose velocity differs from zero.
std::vector<std::pair<int, int>> MovedNodes() {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < gShallowWater.GetCols(); ++i)
    for (int j = 0; j < gShallowWater.GetRows(); ++j)
      if (gShallowWater.NodeVelocity(i * gShallowWater.GetRows() + j) != 0.0f) out.push_back({i, j});
  return out;
}

class SceneWater : public ::testing::Test {
 protected:
  void SetUp() override {
    new FakeRenderer();  // the scene deletes the renderer it finds
    scene.reset(new GVisualSpace(nullptr));
    GridDistance = 2.0f;
    scene->m_field_cols = 10;
    scene->m_field_rows = 12;
    gShallowWater.Create(OVector3(0.0f, 0.0f, 0.0f), 30.0f, 30.0f, 64, 64);
    // W = 64 and H = 64 make one node per unit: node i = trunc(x + 32).
    w = 64.0;
    h = 64.0;
  }
  void TearDown() override { scene.reset(); }
  std::unique_ptr<GVisualSpace> scene;
  double w = 0.0, h = 0.0;
};

TEST_F(SceneWater, ADiagonalMoveLaysItsWakeAlongTheRows) {
  auto b = BareBubble(3.5f, 3.5f, 1.0f);
  b->m_state = 4;
  b->m_motion = OVector3(3.0f, 3.0f, 0.0f);  // from node (32, 32) to (35, 35)
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  // One step per row j = 32, 33, 34; the fraction is 0, so only node i gets 25.
  const std::vector<std::pair<int, int>> want = {{32, 32}, {33, 33}, {34, 34}};
  EXPECT_EQ(want, MovedNodes());
  EXPECT_FLOAT_EQ(25.0f, gShallowWater.NodeVelocity(33 * 64 + 33));
}

TEST_F(SceneWater, ASmallMoveLeavesNoWake) {
  auto b = BareBubble(3.5f, 3.5f, 1.0f);
  b->m_state = 4;
  b->m_motion = OVector3(0.03f, 0.04f, 0.0f);  // |m|^2 = 0.0025
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  EXPECT_TRUE(MovedNodes().empty());
}

struct FloatCase {
  int state;
  int kind;
  float z;
  float want;
};

class SceneFloat : public SceneWater, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(SceneFloat, RestingBubblesAtDepthZeroFloatOnTheSurface) {
  const FloatCase& c = GetParam();
  // A still surface: every node height is the same; lift one node.
  gShallowWater.Disturb(32, 32, 0.4f, 0.0f);
  gShallowWater.Update(16.0f);  // the rendered heights follow
  const float height = gShallowWater.GetHeight(32, 32);
  ASSERT_NE(0.0f, height);
  auto b = BareBubble(0.5f, 0.5f, c.z);
  b->m_state = c.state;
  b->m_kind = c.kind;
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  const float want = std::isnan(c.want) ? height * 0.5f - (c.kind == 1 ? 0.15f : 0.0f) : c.want;
  EXPECT_FLOAT_EQ(want, b->m_model->GetPosition().z);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneFloat,
                         ::testing::Values(FloatCase{0, 0, 0.0f, NAN}, FloatCase{6, 3, 0.0f, NAN},
                                           FloatCase{0, 1, 0.0f, NAN},       // the remove-line bonus lies lower
                                           FloatCase{0, 0, 0.25f, 0.25f},    // not exactly at 0: keeps its z
                                           FloatCase{4, 0, 0.0f, 0.0f}));    // bursting: does not float

TEST_F(SceneWater, APlainBubbleUnderThePointerShowsNoHintABonusDoes) {
  scene->m_camera.SetViewport(0, 0, 1024, 768);
  scene->m_camera.SetFrustum(0.2f, 0.0f, 1.0f, 1000.0f, true);
  scene->SetCameraPosition(0.0f, 0.0f, -50.0f);
  scene->LookAtPoint(0.0f, 0.0f, 0.0f);
  const GPoint f = scene->ScreenToField(512, 384);
  auto plain = BareBubble(static_cast<float>(f.x), static_cast<float>(f.y), 0.0f);
  plain->m_colour = 3;
  scene->AddBubble(plain.get());
  scene->m_bonus_panel->ShowHint(2, 0);
  scene->OnMouseMove(512, 384);
  EXPECT_FALSE(scene->m_bonus_panel->IsHintShown());

  auto bonus = BareBubble(static_cast<float>(f.x + 1.0), static_cast<float>(f.y - 1.0), 0.0f);  // bounds count
  bonus->m_kind = 5;
  scene->AddBubble(bonus.get());
  scene->OnMouseMove(512, 384);
  EXPECT_TRUE(scene->m_bonus_panel->IsHintShown());

  bonus->m_model->visible = 0;
  scene->OnMouseMove(512, 384);
  EXPECT_FALSE(scene->m_bonus_panel->IsHintShown());
  scene->DetachAll();
}

TEST_F(SceneWater, TheLineLimitMakesAWaveAlongItsRowOnlyWhileSet) {
  GGrid grid;
  grid.Field_W = 10;
  grid.Field_H = 12;
  scene->SetGrid(&grid);
  scene->m_arcade = true;  // no corner sources
  scene->m_max_level_lines = 0;
  scene->LineLimitWave();
  EXPECT_TRUE(MovedNodes().empty());
  scene->m_max_level_lines = 9;
  scene->LineLimitWave();
  const std::vector<std::pair<int, int>> moved = MovedNodes();
  ASSERT_FALSE(moved.empty());
  // The wave runs from a cell left of row 9's first cell to one right of its last.
  const GPoint a = grid.GetCellPosition(90);
  const GPoint b = grid.GetCellPosition(99);
  int lo = 64, hi = -1, jlo = 64, jhi = -1;
  for (auto& n : moved) {
    lo = std::min(lo, n.first);
    hi = std::max(hi, n.first);
    jlo = std::min(jlo, n.second);
    jhi = std::max(jhi, n.second);
  }
  int ia = 0, ja = 0, ib = 0, jb = 0;
  scene->PokeNode(a.x - 1.0, a.y, &ia, &ja);
  scene->PokeNode(b.x + 0.95, a.y, &ib, &jb);
  EXPECT_EQ(ia, lo);
  EXPECT_EQ(ib, hi);
  // Half a unit of sway up and down the row.
  int j0 = 0, j1 = 0, unused = 0;
  scene->PokeNode(a.x, a.y - 0.5, &unused, &j0);
  scene->PokeNode(a.x, a.y + 0.5, &unused, &j1);
  EXPECT_LE(j0, jlo);
  EXPECT_GE(j1, jhi);
  scene->SetGrid(nullptr);
}

}  // namespace

// Wakes: every node a move touches with its share of 25, and the node the
// resting bubble then floats on (where the traversal ended, not the bubble's
// own node). Node i = trunc(x + 32), j = trunc(y + 32).
struct WakeCase {
  const char* name;
  OVector3 end;
  OVector3 motion;
  std::vector<std::pair<std::pair<int, int>, float>> pushed;
  std::pair<int, int> floatNode;
};

class SceneWake : public SceneWater, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(SceneWake, SplitsTheWakeBetweenNodesAndFloatsOnTheLastOne) {
  const WakeCase& c = GetParam();
  auto b = BareBubble(c.end.x, c.end.y, 1.0f);  // not floating: only the wake
  b->m_state = 0;
  b->m_motion = c.motion;
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  std::vector<std::pair<int, int>> want;
  for (const auto& p : c.pushed) {
    want.push_back(p.first);
    EXPECT_FLOAT_EQ(p.second, gShallowWater.NodeVelocity(p.first.first * 64 + p.first.second))
        << p.first.first << "," << p.first.second;
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, MovedNodes());

  // Raised around the float node only, the surface tells the nodes apart.
  const int fi = c.floatNode.first, fj = c.floatNode.second;
  gShallowWater.Create(OVector3(0.0f, 0.0f, 0.0f), 30.0f, 30.0f, 64, 64);
  gShallowWater.Disturb(fi, fj, 0.4f, 0.0f);
  gShallowWater.Update(16.0f);
  const float height = gShallowWater.GetHeight(fi, fj);
  ASSERT_NE(0.0f, height);
  int ei = 0, ej = 0;
  scene->SceneNode(c.end.x, c.end.y, w, h, &ei, &ej);
  ASSERT_NE(height, gShallowWater.GetHeight(ei, ej));
  b->m_model->SetPosition(OVector3(c.end.x, c.end.y, 0.0f));
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  EXPECT_FLOAT_EQ(height * 0.5f, b->m_model->GetPosition().z);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, SceneWake,
    ::testing::Values(
        // Backwards, mainly along the rows: walked from the end node upward.
        WakeCase{"backwards",
                 OVector3(0.5f, 0.5f, 0.0f),
                 OVector3(-2.0f, -4.0f, 0.0f),
                 {{{32, 32}, 25.0f},
                  {{32, 33}, 12.5f},
                  {{33, 33}, 12.5f},
                  {{33, 34}, 25.0f},
                  {{33, 35}, 12.5f},
                  {{34, 35}, 12.5f}},
                 {33, 36}},
        // Mainly across the rows: stepped along i, split between rows j and j + 1.
        WakeCase{"across",
                 OVector3(4.5f, 1.5f, 0.0f),
                 OVector3(4.0f, 1.0f, 0.0f),
                 {{{32, 32}, 25.0f},
                  {{33, 32}, 18.75f},
                  {{33, 33}, 6.25f},
                  {{34, 32}, 12.5f},
                  {{34, 33}, 12.5f},
                  {{35, 32}, 6.25f},
                  {{35, 33}, 18.75f}},
                 {36, 32}}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

TEST_F(SceneWater, TheGunsNextBubbleDoesNotFloat) {
  gShallowWater.Disturb(32, 32, 0.4f, 0.0f);
  gShallowWater.Update(16.0f);
  ASSERT_NE(0.0f, gShallowWater.GetHeight(32, 32));
  auto b = BareBubble(0.5f, 0.5f, 0.0f);
  b->m_state = 0;
  GVGun gun;
  gun.next = b.get();
  scene->m_gun = &gun;
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  EXPECT_EQ(0.0f, b->m_model->GetPosition().z);
  gun.next = nullptr;
  scene->BubbleWaterStep(b.get(), 16.0, 1.0, w, h);
  EXPECT_NE(0.0f, b->m_model->GetPosition().z);
  scene->m_gun = nullptr;
}
