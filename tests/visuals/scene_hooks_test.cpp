// The game scene without a display: construction on an existing renderer,
// the caption and time hooks, registration of visuals, the menu button's hit
// area, the field point under a pixel and pokes of the water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/shallow_water.h"
#include "support/fake_renderer.h"

namespace {

// The FakeRenderer exists before the scene, so the scene takes it as gRenderer instead of making
// one, with no window. Resetting the scene deletes that renderer, so the raw pointer is dangling
// once TearDown has run.
class SceneHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer = new FakeRenderer();  // the scene deletes the renderer it finds
    scene.reset(new GVisualSpace(nullptr));
  }
  void TearDown() override { scene.reset(); }

  // GetText may give null, which becomes "" here so comparisons with a std::string stay defined.
  std::string Text(const OText& t) { return t.GetText() ? t.GetText() : ""; }

  FakeRenderer* renderer = nullptr;
  std::unique_ptr<GVisualSpace> scene;
};

// Construction installs the scene as gVisualSpace and gSceneHooks. Because it found its renderer,
// m_owns_renderer is false and no frame has been copied to a texture. Destroying the scene clears
// all three globals.
TEST_F(SceneHooks, UsesTheRendererThatExistsAndInstallsItself) {
  EXPECT_EQ(renderer, gRenderer);
  EXPECT_EQ(scene.get(), gVisualSpace);
  EXPECT_EQ(static_cast<GSceneHooks*>(scene.get()), gSceneHooks);
  EXPECT_FALSE(scene->m_owns_renderer);
  EXPECT_EQ(0, renderer->Count("CopyFrameToTexture"));
  EXPECT_FALSE(scene->IsFogShown());
  EXPECT_FALSE(scene->IsCaptionShown());
  EXPECT_EQ(nullptr, scene->GetTurtle());
  EXPECT_EQ(nullptr, scene->GetLineIndicator());
  EXPECT_EQ(3, scene->m_fish_count);
  scene.reset();
  EXPECT_EQ(nullptr, gRenderer);
  EXPECT_EQ(nullptr, gVisualSpace);
  EXPECT_EQ(nullptr, gSceneHooks);
}

// ShowCaption sets the time to 3500 ms whatever is asked, and starts alpha and fade at 0.01 with
// 40-wide letters. A second ShowCaption while one is shown is ignored, keeping the text and the
// shortened 1200 ms. ShowCaptionNow replaces the caption at once, restores 3500 ms, holds it, and
// uses 50-wide letters with -0.2 spacing.
TEST_F(SceneHooks, ACaptionShownKeepsItsPlaceUntilReplacedNow) {
  scene->ShowCaption("LEVEL 1", 1000, 1);
  EXPECT_TRUE(scene->IsCaptionShown());
  EXPECT_FALSE(scene->IsCaptionHeld());
  EXPECT_EQ("LEVEL 1", Text(scene->m_caption));
  EXPECT_EQ(3500.0, scene->m_caption_time);  // whatever the duration asked
  EXPECT_EQ(0.01, scene->m_caption_alpha);
  EXPECT_EQ(0.01, scene->m_caption_fade);
  EXPECT_EQ(40.0f, scene->m_caption.charWidth);
  EXPECT_EQ(-0.4f, scene->m_caption.spacingX);
  EXPECT_EQ(1, scene->m_caption.alignment);
  EXPECT_EQ(OVector3(512, 384, 0).x, scene->m_caption.GetPosition().x);

  scene->m_caption_time = 1200.0;
  scene->ShowCaption("OTHER", 3500, 0);
  EXPECT_EQ("LEVEL 1", Text(scene->m_caption));
  EXPECT_EQ(1200.0, scene->m_caption_time);

  scene->ShowCaptionNow("GAME OVER!", 0);
  EXPECT_EQ("GAME OVER!", Text(scene->m_caption));
  EXPECT_EQ(3500.0, scene->m_caption_time);
  EXPECT_TRUE(scene->IsCaptionHeld());
  EXPECT_EQ(50.0f, scene->m_caption.charWidth);
  EXPECT_EQ(-0.2f, scene->m_caption.spacingX);
}

// FadeCaption does nothing while time remains, and the hold stays. At zero time it sets alpha to
// 1, fade to -0.01 and drops the hold. Once fade is already negative, a further call leaves alpha
// alone.
TEST_F(SceneHooks, FadeStartsOnlyWhenTheTimeHasRunOut) {
  scene->ShowCaptionNow("GAME OVER!", 1);
  scene->FadeCaption();
  EXPECT_EQ(0.01, scene->m_caption_fade);
  EXPECT_TRUE(scene->IsCaptionHeld());
  scene->m_caption_time = 0.0;
  scene->FadeCaption();
  EXPECT_EQ(1.0, scene->m_caption_alpha);
  EXPECT_EQ(-0.01, scene->m_caption_fade);
  EXPECT_FALSE(scene->IsCaptionHeld());
  scene->m_caption_alpha = 0.5;
  scene->FadeCaption();  // already shrinking
  EXPECT_EQ(0.5, scene->m_caption_alpha);
}

// Thirty-five frames of 100 ms use up exactly 3500 ms. A time of exactly 0.0 must count as run out
// and start the fade.
TEST_F(SceneHooks, ACaptionWhoseTimeEndsExactlyAtZeroFades) {
  scene->ShowCaption("LEVEL 3", 3500, 0);
  for (int i = 0; i < 35; ++i) scene->Update(100.0);  // frames at the 100 ms cap
  EXPECT_EQ(0.0, scene->m_caption_time);
  EXPECT_EQ(-0.01, scene->m_caption_fade);
}

// Alpha grows by 0.2 × dt × fade per frame: 0.01 + 0.2 × 10 × 0.01 = 0.03, and the caption's axis
// length follows alpha. Alpha stops at 1 with fade 0. After the time is used up it shrinks until
// hidden, ending back at 0.01.
TEST_F(SceneHooks, ACaptionGrowsStaysThenShrinksAwayFrameByFrame) {
  scene->ShowCaption("LEVEL 2", 3500, 1);
  scene->Update(10.0);  // 0.01 + 0.2 * 10 * 0.01
  EXPECT_NEAR(0.03, scene->m_caption_alpha, 1e-12);
  EXPECT_NEAR(0.03f, scene->m_caption.GetAxis(0).Length(), 1e-5);
  for (int i = 0; i < 60; ++i) scene->Update(10.0);
  EXPECT_EQ(1.0, scene->m_caption_alpha);
  EXPECT_EQ(0.0, scene->m_caption_fade);
  while (scene->m_caption_time > 0.0) scene->Update(50.0);
  EXPECT_EQ(-0.01, scene->m_caption_fade);
  for (int i = 0; i < 200 && scene->IsCaptionShown(); ++i) scene->Update(10.0);
  EXPECT_FALSE(scene->IsCaptionShown());
  EXPECT_EQ(0.01, scene->m_caption_alpha);
}

// Five seconds of updates pass the 3500 ms, yet the held caption stays fully shown. Only
// FadeCaption lets it shrink away.
TEST_F(SceneHooks, AHeldCaptionStaysAfterItsTime) {
  scene->ShowCaptionNow("GAME OVER!", 0);
  for (int i = 0; i < 100; ++i) scene->Update(50.0);
  EXPECT_TRUE(scene->IsCaptionShown());
  EXPECT_EQ(1.0, scene->m_caption_alpha);
  scene->FadeCaption();  // a key or a click
  for (int i = 0; i < 100; ++i) scene->Update(10.0);
  EXPECT_FALSE(scene->IsCaptionShown());
}

struct TimeCase {
  int ms;
  const char* text;
  bool white;
};

class SceneTime : public SceneHooks, public ::testing::WithParamInterface<TimeCase> {};

// The pulse globals are fixed so the colour below ten seconds is known: red 0.6, green 0.3 on the
// first call. At ten seconds or more the text is white. ShowTime(false) hides the text without
// clearing it.
TEST_P(SceneTime, ShowsWholeSecondsWhiteOrPulsing) {
  const TimeCase& c = GetParam();
  gTimePulse = 0.6f;
  gTimePulseStep = 0.075f;
  scene->ShowTime(true, c.ms);
  EXPECT_EQ(c.text, Text(scene->m_time_text));
  EXPECT_EQ(1, scene->m_time_text.visible);
  EXPECT_EQ(35.0f, scene->m_time_text.charHeight);
  EXPECT_EQ(120.0f, scene->m_time_text.GetPosition().x);
  const OColor4 a = scene->m_time_text.textMaterial.GetAmbient();
  EXPECT_FLOAT_EQ(c.white ? 1.0f : 0.6f, a.r);
  EXPECT_FLOAT_EQ(c.white ? 1.0f : 0.3f, a.g);
  scene->ShowTime(false, c.ms);
  EXPECT_EQ(0, scene->m_time_text.visible);
}

// Seconds are cut toward zero: 9999 shows 9 and -1500 shows -1. 10000 is the first white value;
// zero and negative times pulse.
INSTANTIATE_TEST_SUITE_P(Times, SceneTime,
                         ::testing::Values(TimeCase{9999, "TIME:9", false}, TimeCase{10000, "TIME:10", true},
                                           TimeCase{-1500, "TIME:-1", false}, TimeCase{0, "TIME:0", false}));

// Each ShowTime call reads the pulse and then steps it.
TEST_F(SceneHooks, TheLastTenSecondsPulseBetweenThreeQuartersAndFullRed) {
  gTimePulse = 0.6f;
  gTimePulseStep = 0.075f;
  std::vector<float> seen;
  for (int i = 0; i < 12; ++i) {
    scene->ShowTime(true, 5000);
    seen.push_back(scene->m_time_text.textMaterial.GetAmbient().r);
  }
  // The start value lies below the band: the first step brings it to 0.75.
  const float want[12] = {0.6f, 0.75f, 0.75f, 0.825f, 0.9f, 0.975f, 1.0f, 0.925f, 0.85f, 0.775f, 0.75f, 0.825f};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(want[i], seen[i], 1e-5) << i;
}

// The pointers are cast from ints and never dereferenced, since registration only stores them.
// AddBubble and AddOverlayText skip duplicates and keep insertion order. RemoveBubble of an
// unregistered bubble changes nothing. DetachAll empties both lists and nulls the try-left, path
// preview and gun.
TEST_F(SceneHooks, BubblesAndTextsAreRegisteredOnceInOrder) {
  int a = 0, b = 0, c = 0;
  auto* va = reinterpret_cast<GVBubble*>(&a);
  auto* vb = reinterpret_cast<GVBubble*>(&b);
  auto* vc = reinterpret_cast<GVBubble*>(&c);
  scene->AddBubble(va);
  scene->AddBubble(vb);
  scene->AddBubble(va);
  scene->AddBubble(vc);
  ASSERT_EQ(3u, scene->m_bubbles.size());
  scene->RemoveBubble(vb);
  scene->RemoveBubble(vb);  // not registered any more: nothing
  ASSERT_EQ(2u, scene->m_bubbles.size());
  EXPECT_EQ(va, scene->m_bubbles[0]);
  EXPECT_EQ(vc, scene->m_bubbles[1]);

  OText t1, t2;
  scene->AddOverlayText(&t1);
  scene->AddOverlayText(&t2);
  scene->AddOverlayText(&t1);
  EXPECT_EQ(2u, scene->m_overlay_texts.size());

  scene->SetTryLeft(reinterpret_cast<GVTryLeft*>(&a));
  scene->ClearTryLeft(reinterpret_cast<GVTryLeft*>(&b));  // the argument is not compared
  EXPECT_EQ(nullptr, scene->m_try_left);
  scene->SetTryLeft(reinterpret_cast<GVTryLeft*>(&a));
  scene->SetPathPreview(reinterpret_cast<GVPathPreview*>(&b));
  scene->DetachAll();
  EXPECT_TRUE(scene->m_bubbles.empty());
  EXPECT_TRUE(scene->m_overlay_texts.empty());
  EXPECT_EQ(nullptr, scene->m_try_left);
  EXPECT_EQ(nullptr, scene->m_path_preview);
  EXPECT_EQ(nullptr, scene->m_gun);
}

struct ButtonCase {
  bool large;
  int x, y;
  bool over;
};

class MenuButtonArea : public SceneHooks, public ::testing::WithParamInterface<ButtonCase> {};

// m_large_mode is replaced so the display mode is chosen without a display. The cases pin
// inclusive bounds: large mode x 903–1019, y 673–760; small mode x 706–796, y 526–594.
TEST_P(MenuButtonArea, LiesInTheBottomRightCornerOfTheDisplayMode) {
  const ButtonCase& c = GetParam();
  scene->m_large_mode = [&] { return c.large; };
  EXPECT_EQ(c.over, scene->IsOverMenuButton(c.x, c.y)) << c.x << "," << c.y;
}

INSTANTIATE_TEST_SUITE_P(
    Corners, MenuButtonArea,
    ::testing::Values(ButtonCase{true, 903, 673, true}, ButtonCase{true, 902, 673, false},
                      ButtonCase{true, 1019, 760, true}, ButtonCase{true, 1020, 700, false},
                      ButtonCase{true, 950, 761, false}, ButtonCase{true, 950, 672, false},
                      ButtonCase{false, 706, 526, true}, ButtonCase{false, 705, 526, false},
                      ButtonCase{false, 796, 594, true}, ButtonCase{false, 797, 594, false},
                      ButtonCase{false, 750, 595, false}, ButtonCase{false, 750, 525, false}));

// With the camera 50 units in front of the origin, the centre pixel maps to the field origin.
// Every row from 708 down to the bottom, and even 900 outside the viewport, maps to the point of
// row 708. Row 600 maps elsewhere.
TEST_F(SceneHooks, APixelMapsToTheFieldPlaneAndTheLowestSixtyRowsToOneLine) {
  scene->m_camera.SetViewport(0, 0, 1024, 768);
  scene->m_camera.SetFrustum(0.2f, 0.0f, 1.0f, 1000.0f, true);
  scene->SetCameraPosition(0.0f, 0.0f, -50.0f);
  scene->LookAtPoint(0.0f, 0.0f, 0.0f);
  const GPoint centre = scene->ScreenToField(512, 384);
  EXPECT_NEAR(0.0, centre.x, 1e-3);
  EXPECT_NEAR(0.0, centre.y, 1e-3);
  const GPoint right = scene->ScreenToField(800, 384);
  EXPECT_GT(std::fabs(right.x), 1.0);
  const GPoint line = scene->ScreenToField(300, 708);
  for (int y : {709, 740, 767, 900}) {
    const GPoint p = scene->ScreenToField(300, y);
    EXPECT_DOUBLE_EQ(line.x, p.x) << y;
    EXPECT_DOUBLE_EQ(line.y, p.y) << y;
  }
  EXPECT_NE(line.y, scene->ScreenToField(300, 600).y);
}

// Sum of every node's velocity of the water.
double VelocitySum() {
  double s = 0.0;
  for (int n = 0; n < gShallowWater.GetCols() * gShallowWater.GetRows(); ++n) s += gShallowWater.NodeVelocity(n);
  return s;
}

// The field is 10 by 12 cells of 2.1 and the water 64 by 64 nodes over 30 units. A point left of
// the grid, one far above it, and NaN must all be dropped without touching any node. The field
// origin maps to node (32, 32), and a poke adds its whole strength of 300 to the velocity sum.
TEST_F(SceneHooks, PokesReachTheMappedNodeAndNothingOutsideTheGrid) {
  GridDistance = 2.1f;
  scene->m_field_cols = 10;
  scene->m_field_rows = 12;
  gShallowWater.Create(OVector3(0.0f, 0.0f, 0.0f), 30.0f, 30.0f, 64, 64);
  const double before = VelocitySum();
  // Outside: left of the grid, far above it, and a point no int can hold.
  scene->DisturbWater(-12.0, 0.0, 300.0);
  scene->DisturbWater(0.0, 1.0e9, 300.0);
  scene->DisturbWater(std::nan(""), 0.0, 300.0);
  EXPECT_EQ(before, VelocitySum());
  int i = -1, j = -1;
  scene->PokeNode(0.0, 0.0, &i, &j);
  EXPECT_EQ(32, i);
  EXPECT_EQ(32, j);
  scene->DisturbWater(0.0, 0.0, 300.0);
  EXPECT_NEAR(before + 300.0, VelocitySum(), 1e-3);
  // The right click pokes as strongly.
  gShallowWater.Create(OVector3(0.0f, 0.0f, 0.0f), 30.0f, 30.0f, 64, 64);
  scene->m_camera.SetViewport(0, 0, 1024, 768);
  scene->m_camera.SetFrustum(0.2f, 0.0f, 1.0f, 1000.0f, true);
  scene->SetCameraPosition(0.0f, 0.0f, -50.0f);
  scene->LookAtPoint(0.0f, 0.0f, 0.0f);
  // The centre pixel maps to the field origin, so the right click pokes the same node with the
  // same 300.
  scene->OnRButtonDown(512, 384);
  EXPECT_NEAR(300.0, VelocitySum(), 1e-3);
}

// The water is rebuilt for each kind. A 1 ms update runs the water's own step before the sources,
// so they are read unspread. Strategy puts -300 on two nodes, indexed column × rows + row: (3, 3)
// and (60, 4). Arcade puts none.
TEST_F(SceneHooks, TheStrategyKindHasTwoSourcesAndTheArcadeKindNone) {
  for (bool arcade : {false, true}) {
    SCOPED_TRACE(arcade ? "arcade" : "strategy");
    gShallowWater.Create(OVector3(0.0f, 0.0f, 0.0f), 30.0f, 30.0f, 64, 64);
    scene->m_arcade = arcade;
    scene->Update(1.0);  // the sources come after the water's own step
    const float source = arcade ? 0.0f : -300.0f;
    const int rows = gShallowWater.GetRows();
    EXPECT_EQ(source, gShallowWater.NodeVelocity(3 * rows + 3));
    EXPECT_EQ(source, gShallowWater.NodeVelocity((64 - 4) * rows + 4));
    EXPECT_NEAR(2.0 * source, VelocitySum(), 1e-3);  // and nothing else
  }
}

// A null model, an empty group and a group whose only child has no animation all count as
// finished.
TEST(AllChildAnimationsFinished, NullAndEmptyGroupsHaveFinished) {
  EXPECT_TRUE(AllChildAnimationsFinished(nullptr));
  OGroupModel empty;
  EXPECT_TRUE(AllChildAnimationsFinished(&empty));
  empty.AddChild(ORefPtr<OModel>(new OModel));
  EXPECT_TRUE(AllChildAnimationsFinished(&empty));
}

}  // namespace
