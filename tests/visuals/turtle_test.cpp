// The turtle mascot's state machine: clips per state, idling, remarks and
// their sounds, dance, regret, the jump and the swim with its wake.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/orandom.h"
#include "game/visuals/cpokkoturtle.h"
#include "support/rules_fakes.h"
#include "visuals_fixtures.h"

namespace {

using rules_fakes::RulesFakes;
using visuals_test::MakeClip;
using visuals_test::ResourceModels;

// Clip lengths by state; the jump plays 80 % of its 1000 ms.
constexpr float kClipMs[9] = {0, 500, 1100, 1200, 1300, 1000, 1500, 2000, 1700};

class Turtle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s = 1; s <= 8; ++s) models.Set(CPokkoTurtle::ClipModelIndex(s), MakeClip(kClipMs[s]));
  }
  // Runs the turtle for ms in steps of 50 ms.
  void Run(CPokkoTurtle& t, float ms) {
    for (float done = 0; done < ms; done += 50.0f) t.Update(50.0f);
  }
  ResourceModels models;
  RulesFakes fakes;
};

TEST_F(Turtle, EachStateHasItsOwnClip) {
  const int expected[9] = {0, 29, 30, 33, 35, 31, 32, 34, 36};
  CPokkoTurtle t(&fakes.scene);
  for (int s = 0; s <= 8; ++s) EXPECT_EQ(expected[s], CPokkoTurtle::ClipModelIndex(s)) << s;
  for (int s = 1; s <= 8; ++s) {
    ASSERT_NE(nullptr, t.GetModel(s));
    EXPECT_FLOAT_EQ(kClipMs[s], t.GetModel(s)->GetLongestAnimationDuration()) << s;
    // clones: the resource models stay untouched
    EXPECT_NE(static_cast<OModel*>(t.GetModel(s)), gResources.GetModel(static_cast<short>(expected[s])).get());
  }
  EXPECT_EQ(nullptr, t.GetModel(0));
  for (int s : {2, 3, 4, 5, 6, 7, 8, 1}) {
    EXPECT_TRUE(t.SetState(s));
    EXPECT_EQ(t.GetModel(s), t.GetCurrentModel()) << s;
    const bool lifted = s == 2 || s == 4;
    EXPECT_EQ(lifted ? OVector3(-0.45f, 1.392f, 1.5f) : OVector3(), t.GetOffset()) << s;
  }
  EXPECT_FALSE(t.SetState(1));  // already there
}

TEST_F(Turtle, StartsEmptyAndTakesTheArcPlaceOnItsFirstUpdate) {
  CPokkoTurtle t(&fakes.scene);
  EXPECT_EQ(0, t.GetState());
  EXPECT_EQ(nullptr, t.GetCurrentModel());
  t.Draw();  // nothing to draw
  t.Update(10.0f);
  EXPECT_EQ(1, t.GetState());
  EXPECT_EQ(OVector3(-12.2f, 16.0f, -5.65f), t.GetPosition());
  t.SetArcLayout(false);
  EXPECT_EQ(OVector3(-11.5f, 10.5f, -5.65f), t.GetPosition());
}

// Drawn where it stands plus the state's offset; while jumping at the water
// line (z -1) straight below its place.
TEST_F(Turtle, IsDrawnAtItsPlaceAndJumpsAtTheWaterLine) {
  CPokkoTurtle t(&fakes.scene);
  t.Update(10.0f);
  const OVector3 place = t.GetPosition();
  for (int s : {1, 2, 3, 4, 5, 6, 7, 8}) {
    t.SetState(s);
    t.Draw();
    const OVector3 want = s == 5 ? OVector3(place.x, place.y, -1.0f) : place + t.GetOffset();
    EXPECT_EQ(want, t.GetCurrentModel()->GetPosition()) << "state " << s;
  }
}

TEST_F(Turtle, IdlesThenThrowsOrWaitsAndComesBack) {
  CosmeticRandom().Seed(7);
  CPokkoTurtle t(&fakes.scene);
  t.SetArcLayout(true);
  ASSERT_EQ(1, t.GetState());
  Run(t, 3000.0f);
  EXPECT_EQ(1, t.GetState());  // 3000 ms is not yet more than 3000
  t.Update(50.0f);
  const int chosen = t.GetState();
  EXPECT_TRUE(chosen == 2 || chosen == 3) << chosen;
  Run(t, kClipMs[chosen] + 200.0f);
  EXPECT_EQ(1, t.GetState());
  // both choices come up over time
  bool seen[4] = {};
  for (int k = 0; k < 40; ++k) {
    Run(t, 3100.0f);
    seen[t.GetState()] = true;
    Run(t, 1500.0f);
  }
  EXPECT_TRUE(seen[2]);
  EXPECT_TRUE(seen[3]);
}

TEST_F(Turtle, RemarkPlaysOnceWithTheLastSoundAfterTheTurn) {
  CPokkoTurtle t(&fakes.scene);
  t.Update(10.0f);
  t.Say(18);
  EXPECT_EQ(7, t.GetState());
  Run(t, 600.0f);
  t.Say(44);  // within the turn: only the remark changes
  EXPECT_EQ(7, t.GetState());
  EXPECT_GE(t.GetTimer(), 600.0f);
  Run(t, 600.0f);
  EXPECT_TRUE(fakes.sound.played.empty());  // 1200 ms
  Run(t, 150.0f);
  EXPECT_EQ(std::vector<int>{44}, fakes.sound.played);
  t.Say(45);  // after 1300 ms: no restart, no further sound
  Run(t, 500.0f);
  EXPECT_EQ(std::vector<int>{44}, fakes.sound.played);
  Run(t, kClipMs[7]);
  EXPECT_EQ(1, t.GetState());
}

TEST_F(Turtle, DanceAndRegretPlayOnceThenWait) {
  struct Case {
    void (CPokkoTurtle::*action)();
    int state;
  };
  const Case cases[] = {{&CPokkoTurtle::Dance, 4}, {&CPokkoTurtle::Regret, 8}};
  for (const Case& c : cases) {
    CPokkoTurtle t(&fakes.scene);
    t.Update(10.0f);
    (t.*c.action)();
    EXPECT_EQ(c.state, t.GetState());
    EXPECT_EQ(c.state == 4, t.IsDancing());
    EXPECT_EQ(c.state == 8, t.IsRegretting());
    EXPECT_FALSE(t.SetState(c.state));  // asking again changes nothing
    Run(t, kClipMs[c.state] - 100.0f);
    EXPECT_EQ(c.state, t.GetState());
    Run(t, 200.0f);
    EXPECT_EQ(1, t.GetState());
  }
}

TEST_F(Turtle, LeaveJumpsSwimsAwayWithAWakeAndComesBack) {
  CPokkoTurtle t(&fakes.scene);
  t.SetArcLayout(false);
  t.Leave();
  EXPECT_EQ(5, t.GetState());
  EXPECT_TRUE(t.IsLeaving());
  EXPECT_FALSE(t.SetState(5));  // leaving while jumping changes nothing
  Run(t, 800.0f);               // the jump plays 80 % of its clip
  EXPECT_EQ(5, t.GetState());
  Run(t, 100.0f);
  ASSERT_EQ(6, t.GetState());
  EXPECT_TRUE(t.IsLeaving());
  ASSERT_FALSE(fakes.scene.water.empty());
  EXPECT_EQ(100.0, fakes.scene.water.back().strength);
  // the straight layout glides from its stand (z -5.65) down to the water
  Run(t, 5000.0f);
  EXPECT_NEAR(-11.5f * 0.5f, t.GetPosition().x, 0.1f);
  EXPECT_NEAR((10.5f - 35.0f) / 2.0f, t.GetPosition().y, 0.5f);
  EXPECT_NEAR((-5.65f - 1.0f) / 2.0f, t.GetPosition().z, 0.05f);
  EXPECT_EQ(t.GetPosition().x, static_cast<float>(fakes.scene.water.back().x));
  // leaving while swimming jumps again where it is; the swim starts over
  const OVector3 here = t.GetPosition();
  EXPECT_TRUE(t.SetState(5));
  EXPECT_EQ(here, t.GetPosition());
  Run(t, 900.0f);
  ASSERT_EQ(6, t.GetState());
  EXPECT_NEAR(10.5f, t.GetPosition().y, 0.5f);
  Run(t, 10000.0f);
  EXPECT_NE(6, t.GetState());
  t.Update(10.0f);
  EXPECT_EQ(1, t.GetState());
  EXPECT_EQ(OVector3(-11.5f, 10.5f, -5.65f), t.GetPosition());
}

TEST_F(Turtle, ArcLayoutSwimsAtTheWaterLine) {
  CPokkoTurtle t(&fakes.scene);
  t.SetArcLayout(true);
  t.Leave();
  Run(t, 900.0f);
  ASSERT_EQ(6, t.GetState());
  for (int k = 0; k < 5; ++k) {
    Run(t, 1000.0f);
    EXPECT_FLOAT_EQ(-1.0f, t.GetPosition().z);
  }
}

TEST_F(Turtle, WithoutClipsEveryStateEndsAtOnce) {
  gResources.Clear();
  CPokkoTurtle t(nullptr);
  t.Update(10.0f);
  t.Dance();
  t.Update(10.0f);
  EXPECT_EQ(1, t.GetState());
  t.Leave();
  t.Update(10.0f);
  EXPECT_EQ(6, t.GetState());
  t.Update(10.0f);  // no scene: the wake goes nowhere
  EXPECT_EQ(6, t.GetState());
}

}  // namespace
