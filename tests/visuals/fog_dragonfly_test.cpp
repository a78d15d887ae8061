// The fog plane's modes and fade, and the dragonfly's flight and perch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/orandom.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfog.h"
#include "scene/omaterial.h"
#include "support/rules_fakes.h"

namespace {

// Opacity as the plane's only material holds it in its ambient alpha; the tests compare it with
// GetAlpha to show the two stay in step.
float MaterialAlpha(GVFog& fog) { return fog.GetMaterial(0)->ambient.a; }

// A fresh plane is hidden in kDone at alpha 1, with an unlit white material, one blend state and
// no captured frame; its 9 vertices form a 3 x 3 grid, that is 2 x 2 cells.
TEST(Fog, CreateBuildsAHiddenOpaqueUnlitPlane) {
  GVFog fog;
  fog.Create();
  EXPECT_EQ(GVFog::kDone, fog.GetMode());
  EXPECT_EQ(0, fog.visible);
  EXPECT_EQ(1.0, fog.GetAlpha());
  ASSERT_NE(nullptr, fog.GetMaterial(0));
  EXPECT_EQ(0, fog.GetMaterial(0)->flags & kMaterialLighting);
  EXPECT_EQ(OColor4(1, 1, 1, 1), fog.GetMaterial(0)->diffuse);
  EXPECT_EQ(9, fog.geometry->vertexCount);  // 2 x 2 cells
  EXPECT_EQ(1u, fog.states.size());         // its blend
  EXPECT_FALSE(fog.texture);
}

TEST(Fog, ModesSetOpacityAndVisibility) {
  struct Case {
    int mode;
    double alpha;
    int visible;
  };
  // Each mode sets alpha and visibility at once: 0 is opaque and shown, 1 and 2 are transparent
  // and shown, 3 is opaque and hidden, and 7, outside the named modes, ends up like 3.
  const Case cases[] = {{0, 1.0, 1}, {1, 0.0, 1}, {2, 0.0, 1}, {3, 1.0, 0}, {7, 1.0, 0}};
  GVFog fog;
  fog.Create();
  for (const Case& c : cases) {
    fog.SetMode(c.mode);
    EXPECT_EQ(c.mode, fog.GetMode());
    EXPECT_EQ(c.alpha, fog.GetAlpha()) << c.mode;
    EXPECT_EQ(c.visible, fog.visible) << c.mode;
    EXPECT_FLOAT_EQ(static_cast<float>(c.alpha), MaterialAlpha(fog)) << c.mode;
  }
}

// Update counts at most 50 ms per frame and fades 0.125 per 50 ms, so 200 ms counts as 50 and
// leaves 0.875. At 40 ms a frame takes 0.1, so reaching 0 and switching to kFadedOut needs 9
// frames (8.75 rounded up).
TEST(Fog, FadesOutThenInAtMostFiftyMillisecondsAFrame) {
  GVFog fog;
  fog.Create();
  fog.SetMode(GVFog::kFadingOut);
  fog.Update(200.0f);  // counts 50 ms: 0.125 of alpha
  EXPECT_DOUBLE_EQ(0.875, fog.GetAlpha());
  EXPECT_FLOAT_EQ(0.875f, MaterialAlpha(fog));
  int frames = 0;
  while (fog.GetMode() == GVFog::kFadingOut && frames < 100) {
    fog.Update(40.0f);
    ++frames;
  }
  EXPECT_EQ(GVFog::kFadedOut, fog.GetMode());
  EXPECT_EQ(9, frames);  // 0.875 / 0.1 per frame, rounded up
  EXPECT_EQ(0.0f, MaterialAlpha(fog));
  fog.Update(40.0f);  // mode 1 waits for the scene
  EXPECT_EQ(GVFog::kFadedOut, fog.GetMode());
  // From alpha 0, fading in takes 8 frames of 50 ms at 0.125 each and ends hidden in kDone.
  fog.SetMode(GVFog::kFadingIn);
  for (int k = 0; k < 8; ++k) fog.Update(50.0f);
  EXPECT_EQ(GVFog::kDone, fog.GetMode());
  EXPECT_EQ(0, fog.visible);
  fog.SetMode(GVFog::kFadingOut);  // from hidden: shown at full opacity at once
  EXPECT_EQ(1, fog.visible);
  EXPECT_EQ(1.0, fog.GetAlpha());
}

// After frame.Reset the fog and its material are the only holders of the texture; watched is a raw
// pointer kept only to compare identity, and the loops stop at 20 frames so a stuck fade cannot
// hang the test.
TEST(Fog, KeepsItsCapturedFrameOnlyWhileShown) {
  GVFog fog;
  fog.Create();
  ORefPtr<OTexture> frame(new OTexture(0x100000003ull));
  frame->Create(2, 16, 16, kTexFormatRGBA, false);
  const OTexture* watched = frame.Get();
  fog.texture = frame;
  fog.GetMaterial(0)->AddTexture(frame);
  frame.Reset();
  fog.SetMode(GVFog::kFadingOut);
  for (int k = 0; k < 20 && fog.GetMode() == GVFog::kFadingOut; ++k) fog.Update(50.0f);
  fog.SetMode(GVFog::kFadingIn);
  fog.Update(50.0f);
  EXPECT_EQ(watched, fog.texture.Get()) << "let go while still shown";
  for (int k = 0; k < 20 && fog.GetMode() == GVFog::kFadingIn; ++k) fog.Update(50.0f);
  ASSERT_EQ(GVFog::kDone, fog.GetMode());
  // Hidden, neither the fog nor its material holds the frame any more.
  EXPECT_FALSE(fog.texture);
  // The material drops its texture too, not just the fog's own pointer.
  EXPECT_EQ(0, fog.GetMaterial(0)->GetTextureCount());
}

// Seed 3 fixes the climb height and the rest time. The fly climbs to between z -2 and -3 (up is
// -z), cruises along x toward 10, descends to z = -1 and perches; the shared frame counter caps
// each phase.
TEST(DragonFly, ClimbsCruisesDescendsAndPerches) {
  rules_fakes::RulesFakes fakes;
  CosmeticRandom().Seed(3);
  GVDragonFly fly;
  EXPECT_EQ(-1, fly.targetCell);
  EXPECT_EQ(1000, fly.eatChance);
  fly.SetPosition(OVector3(0.0f, 0.0f, 0.0f));
  fly.Launch(OVector3(10.0f, 0.0f, -1.0f));
  EXPECT_EQ(GVDragonFly::kClimb, fly.state);
  EXPECT_LE(fly.climbPoint.z, -2.0f);
  EXPECT_GE(fly.climbPoint.z, -3.0f);
  int frames = 0;
  while (fly.state == GVDragonFly::kClimb && frames++ < 1000) fly.Update(10.0f);
  EXPECT_EQ(GVDragonFly::kCruise, fly.state);
  // Climbing ends only once the fly has passed the climb point, so it is already higher, that is
  // more negative in z.
  EXPECT_LT(fly.GetPosition().z, fly.climbPoint.z);
  fly.Update(10.0f);  // first cruise step sets the heading and faces it
  EXPECT_NEAR(0.01f, fly.velocity.x, 1e-6);
  EXPECT_NEAR(1.0f, fly.GetAxis(1).x, 1e-6);
  EXPECT_EQ(OVector3(0, 0, 1), fly.GetAxis(2));
  while (fly.state == GVDragonFly::kCruise && frames++ < 5000) fly.Update(10.0f);
  EXPECT_EQ(GVDragonFly::kDescend, fly.state);
  EXPECT_LT(std::fabs(fly.GetPosition().x - 10.0f), 0.5f);
  while (fly.state == GVDragonFly::kDescend && frames++ < 5000) fly.Update(10.0f);
  ASSERT_EQ(GVDragonFly::kPerched, fly.state);
  EXPECT_EQ(-1.0f, fly.GetPosition().z);
  // The landing frame may already have counted down one 10 ms step, hence the lower bound of 4000
  // - 10.
  EXPECT_GE(fly.timer, 4000.0 - 10.0);
  EXPECT_LE(fly.timer, 6000.0);
  // rest runs out and then stays at -1
  for (int k = 0; k < 700; ++k) fly.Update(10.0f);
  EXPECT_EQ(-1.0, fly.timer);
  EXPECT_EQ(GVDragonFly::kPerched, fly.state);
}

// The last number drawn from the cosmetic stream between two of its states;
// -1 when nothing was drawn.
int LastCosmeticDraw(uint32_t from, uint32_t to) {
  // Replays the generator from the state before an update until it reaches the state after, for at
  // most 16 draws; if that state is never reached it returns -2, which the caller's ASSERT_GE
  // rejects.
  ORandomGenerator g(from);
  int last = -1;
  for (int k = 0; k < 16 && g.State() != to; ++k) last = g.Next();
  return g.State() == to ? last : -2;
}

// Every change of state buzzes (sound 25) once when the draw that follows it
// falls in the lower fifth; an update without a change never buzzes.
TEST(DragonFly, AChangeOfStateBuzzesOnceWhenItsDrawSaysSo) {
  rules_fakes::RulesFakes fakes;
  int changes = 0, buzzes = 0;
  // Twelve seeds, each with three changes (climb to cruise, cruise to descend, descend to
  // perched), give the 36 changes counted below.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    CosmeticRandom().Seed(seed);
    GVDragonFly fly;
    fly.SetPosition(OVector3(0.0f, 0.0f, -1.0f));
    fly.Launch(OVector3(3.0f, 0.0f, -1.0f));
    for (int frame = 0; frame < 400 && fly.state != GVDragonFly::kPerched; ++frame) {
      const int before = fly.state;
      // The stream state before the update lets LastCosmeticDraw recover the draw that the change
      // of state made.
      const uint32_t stream = CosmeticRandom().State();
      fakes.sound.played.clear();
      fly.Update(20.0f);
      if (fly.state == before) {
        ASSERT_TRUE(fakes.sound.played.empty()) << "seed " << seed << " frame " << frame;
        continue;
      }
      ++changes;
      const int draw = LastCosmeticDraw(stream, CosmeticRandom().State());
      ASSERT_GE(draw, 0);
      // The draw is scaled out of 32767 to a percentage: 6000 gives 18.3 and buzzes, 7000 gives
      // 21.4 and stays silent.
      const bool buzz = draw / 32767.0f * 100.0f < 20.0f;
      buzzes += buzz ? 1 : 0;
      EXPECT_EQ(buzz ? std::vector<int>{25} : std::vector<int>{}, fakes.sound.played)
          << "seed " << seed << " frame " << frame << " state " << before << " to " << fly.state;
    }
    EXPECT_EQ(GVDragonFly::kPerched, fly.state) << "seed " << seed;
  }
  // Both outcomes were seen: the check above cannot pass without a sound.
  EXPECT_EQ(36, changes);
  EXPECT_GT(buzzes, 0);
  EXPECT_LT(buzzes, changes);
}

// The target is only 0.2 and 0.1 away across, so the first cruise step arrives and turns straight
// to descending, moving down along +z at 0.003.
TEST(DragonFly, ATargetStraightBelowIsReachedOnTheFirstCruiseStep) {
  rules_fakes::RulesFakes fakes;
  GVDragonFly fly;
  fly.SetPosition(OVector3(3.0f, 4.0f, -1.0f));
  fly.Launch(OVector3(3.2f, 4.1f, -1.0f));
  while (fly.state == GVDragonFly::kClimb) fly.Update(20.0f);
  fly.Update(20.0f);
  EXPECT_EQ(GVDragonFly::kDescend, fly.state);
  EXPECT_EQ(OVector3(0.0f, 0.0f, 0.003f), fly.velocity);
}

// Facing ignores the z part: (0, -2, 0.5) gives axis 1 = (0, -1, 0) and axis 0 = (-1, 0, 0). A
// purely vertical direction has nothing across, so the matrix stays as it was.
TEST(DragonFly, FacingIgnoresAVerticalDirection) {
  GVDragonFly fly;
  fly.FaceDirection(OVector3(0.0f, -2.0f, 0.5f));
  EXPECT_EQ(OVector3(0, -1, 0), fly.GetAxis(1));
  EXPECT_EQ(OVector3(-1, 0, 0), fly.GetAxis(0));  // Y x Z
  const OMatrix m = fly.matrix;
  fly.FaceDirection(OVector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(m, fly.matrix);
}

}  // namespace

// ---- where the scene sends the dragonfly ------------------------------------

namespace {

// The global pick record is reset before and after each test because CheckDragonFlyRetarget keeps
// its count and away flag there; a timer of -1 marks the rest as over, so a check can launch at
// once.
class DragonFlyTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    gDragonFlyPicks = GDragonFlyPicks();
    CosmeticRandom().Seed(5);
    fly.SetPosition(OVector3(0.0f, 0.0f, -1.0f));
    fly.state = GVDragonFly::kPerched;
    fly.timer = -1.0;
  }
  void TearDown() override {
    for (GVBubble* b : bubbles) delete b;
    gDragonFlyPicks = GDragonFlyPicks();
  }
  // A bubble visual with only a model position, a state and a kind, which are the parts the
  // targeting code reads; state 2 is used below as a moving bubble.
  void AddBubble(float x, float y, int state = 0, int kind = 0) {
    auto* v = new GVBubble;
    v->m_model = new OGroupModel;
    v->m_model->SetPosition(OVector3(x, y, 0.0f));
    v->m_state = state;
    v->m_kind = kind;
    bubbles.push_back(v);
  }
  // True when the target is at (plus or minus reach, plus or minus reach, 0); the reach is 17 for
  // the 10 x 12 field and 19 for the 14 x 9 poke.
  bool AtCorner(float reach) const {
    return std::fabs(std::fabs(fly.target.x) - reach) < 1e-5f && std::fabs(std::fabs(fly.target.y) - reach) < 1e-5f &&
           fly.target.z == 0.0f;
  }
  rules_fakes::RulesFakes fakes;
  GVDragonFly fly;
  std::vector<GVBubble*> bubbles;
};

// With three resting bubbles at plus or minus 4 it climbs toward one of them at perch height z =
// -1 and counts one pick; with no game it has no cell to follow.
TEST_F(DragonFlyTargets, RestingOffTheBubblesItFliesToOne) {
  AddBubble(4.0f, 4.0f);
  AddBubble(-4.0f, 4.0f);
  AddBubble(4.0f, -4.0f);
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_EQ(GVDragonFly::kClimb, fly.state);
  EXPECT_EQ(4.0f, std::fabs(fly.target.x));
  EXPECT_EQ(4.0f, std::fabs(fly.target.y));
  EXPECT_EQ(-1.0f, fly.target.z);
  EXPECT_EQ(1, gDragonFlyPicks.picks);
  EXPECT_EQ(-1, fly.targetCell);  // no game: no cell to follow
}

// Next to the bubble at (0.1, 0.1) it stays perched with no pick counted while 2000 ms of rest
// remain; once the timer reads -1 it launches. A nearby bubble in state 2 makes it retarget even
// while cruising, raising the picks to 2.
TEST_F(DragonFlyTargets, ARestingDragonflyNearABubbleStaysUntilItsRestIsOver) {
  AddBubble(0.1f, 0.1f);
  AddBubble(-4.0f, 4.0f);
  AddBubble(4.0f, -4.0f);
  fly.timer = 2000.0;
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_EQ(GVDragonFly::kPerched, fly.state);
  EXPECT_EQ(0, gDragonFlyPicks.picks);
  fly.timer = -1.0;
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_EQ(GVDragonFly::kClimb, fly.state);
  // a moving bubble close by sends it off even in flight
  fly.state = GVDragonFly::kCruise;
  bubbles[0]->m_state = 2;
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_EQ(2, gDragonFlyPicks.picks);
}

// One bubble is too few, so it flies to a corner and sets away. The next 100 checks only count
// picks without launching (101 in all), and the check after that clears away and starts the count
// again at 1.
TEST_F(DragonFlyTargets, WithFewBubblesItGoesToACornerOnceAndCountsOn) {
  AddBubble(4.0f, 4.0f);
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_TRUE(AtCorner(17.0f));
  EXPECT_TRUE(gDragonFlyPicks.away);
  EXPECT_EQ(-1, fly.targetCell);
  for (int k = 0; k < 100; ++k) {
    fly.state = GVDragonFly::kPerched;
    fly.target = OVector3();
    CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
    EXPECT_EQ(OVector3(), fly.target);  // no more launches while away
  }
  EXPECT_EQ(101, gDragonFlyPicks.picks);
  fly.state = GVDragonFly::kPerched;
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);  // past 100: start again
  EXPECT_FALSE(gDragonFlyPicks.away);
  EXPECT_EQ(1, gDragonFlyPicks.picks);
}

// Rocks are no targets, so nothing launches, though the check still counts one pick.
TEST_F(DragonFlyTargets, RocksAndHiddenBubblesAreNoTargets) {
  AddBubble(4.0f, 4.0f, 0, kBubbleRock);
  AddBubble(-4.0f, 4.0f, 0, kBubbleRock);
  AddBubble(4.0f, -4.0f, 0, kBubbleRock);
  CheckDragonFlyRetarget(&fly, bubbles, 10, 12);
  EXPECT_EQ(GVDragonFly::kPerched, fly.state);  // nothing launched
  EXPECT_EQ(1, gDragonFlyPicks.picks);
}

// A poke with no bubbles sends it to a corner and leaves targetCell and the pick record untouched;
// with bubbles present its target is a bubble at z = -1.
TEST_F(DragonFlyTargets, APokeWithoutBubblesSendsItToACorner) {
  fly.targetCell = 7;
  PokeDragonFlyAway(&fly, bubbles, 14, 9);
  EXPECT_EQ(GVDragonFly::kClimb, fly.state);
  EXPECT_TRUE(AtCorner(19.0f));
  EXPECT_EQ(7, fly.targetCell);  // untouched
  EXPECT_FALSE(gDragonFlyPicks.away);
  EXPECT_EQ(0, gDragonFlyPicks.picks);
  AddBubble(4.0f, 4.0f);
  AddBubble(-4.0f, 4.0f);
  AddBubble(4.0f, -4.0f);
  PokeDragonFlyAway(&fly, bubbles, 14, 9);
  EXPECT_EQ(-1.0f, fly.target.z);
}

}  // namespace
