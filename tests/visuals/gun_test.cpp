// The gun visual: the throw and its arc, reload, visibility and the bubbles
// it rebuilds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/visuals/gvbubble.h"
#include "game/visuals/gvgun.h"
#include "visuals/twin_fixtures.h"

namespace {

class GunVisual : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    gun.Create();
    gun.SetCurrent(1, 0);
    gun.SetNext(2, 0);
    gun.SetPosition(GPoint(-1.0, 8.0));
    gun.next->SetPosition(0.5, 7.0);
    gun.SetVisible(true);
    fakes.sound.played.clear();
  }
  GVGun gun;
};

}  // namespace

TEST_F(GunVisual, ThrowEndsInStateFiveWithTheNextBubbleLoaded) {
  gun.Throw(4, 0);
  EXPECT_EQ(gun.state, GVGun::kThrowing);
  EXPECT_FALSE(gun.current->m_model->visible);
  double t = 0.0;
  while (gun.state == GVGun::kThrowing && t < 2000.0) {
    gun.Update(10.0);
    t += 10.0;
  }
  EXPECT_EQ(gun.state, GVGun::kArrived);
  EXPECT_GE(t, 100.0);
  gun.Update(10.0);
  EXPECT_EQ(gun.state, GGunVisual::kThrowEnded);

  EXPECT_EQ(gun.currentColour, 2);
  EXPECT_EQ(gun.current->m_colour, 2);
  EXPECT_EQ(gun.current->m_state, GBubbleVisual::kAppearNew);
  EXPECT_TRUE(gun.current->m_model->visible);
  EXPECT_FLOAT_EQ(gun.current->Position().x, -1.0f);
  EXPECT_FLOAT_EQ(gun.current->Position().y, 8.0f);
  EXPECT_EQ(gun.nextColour, 4);
  EXPECT_EQ(gun.next->m_colour, 4);
  EXPECT_TRUE(gun.next->m_model->visible);
  // The loaded bubble's regrowth is heard, the next bubble's is not.
  EXPECT_EQ(std::count(fakes.sound.played.begin(), fakes.sound.played.end(), 0), 1);
  EXPECT_TRUE(gun.next->m_soundEnabled);
  ASSERT_FALSE(fakes.scene.water.empty());
  EXPECT_EQ(fakes.scene.water.back().x, -1.0);
  EXPECT_EQ(fakes.scene.water.back().y, 8.0);
  EXPECT_EQ(fakes.scene.water.back().strength, 200.0);
}

TEST_F(GunVisual, ArcFromTheGunItselfStillFlies) {
  gun.next->SetPosition(-1.0, 8.0);
  gun.Throw(3, 0);
  gun.Update(10.0);
  EXPECT_EQ(gun.state, GVGun::kThrowing);
  EXPECT_LT(gun.motion.z, 0.0f);
  int frames = 0;
  while (gun.state == GVGun::kThrowing && frames < 500) {
    gun.Update(10.0);
    ++frames;
  }
  EXPECT_EQ(gun.state, GVGun::kArrived);
}

TEST_F(GunVisual, HiddenGunDoesNotAnimate) {
  gun.Throw(3, 0);
  gun.SetVisible(false);
  EXPECT_FALSE(gun.current->m_model->visible);
  EXPECT_FALSE(gun.next->m_model->visible);
  for (int i = 0; i < 300; ++i) gun.Update(10.0);
  EXPECT_EQ(gun.state, GVGun::kThrowing);
  gun.SetVisible(true);  // ANDed outside state 0: the loaded bubble stays hidden
  EXPECT_FALSE(gun.current->m_model->visible);
  EXPECT_EQ(gun.next->m_glintStage, 0);
}

TEST_F(GunVisual, AdvanceLoadsAtOnce) {
  gun.Throw(5, 0);
  gun.Advance();
  EXPECT_EQ(gun.state, GGunVisual::kThrowEnded);
  EXPECT_EQ(gun.current->m_colour, 2);
  EXPECT_EQ(gun.next->m_colour, 5);
  EXPECT_TRUE(gun.current->m_model->visible);
}

TEST_F(GunVisual, ReloadBurstsAndRegrowsInTheNewColour) {
  gun.StartReload(5, 0);
  gun.SetPendingCurrent(3, 0);
  EXPECT_EQ(gun.state, GVGun::kRecolouring);
  EXPECT_EQ(gun.next->m_state, GBubbleVisual::kBurst);
  // Loading while the loaded bubble bursts is ignored.
  GVBubble* before = gun.current;
  gun.SetCurrent(0, 4);
  EXPECT_EQ(gun.current, before);
  for (int i = 0; i < 300 && (gun.next->m_colour != 5 || gun.current->m_colour != 3); ++i) gun.Update(10.0);
  EXPECT_EQ(gun.next->m_colour, 5);
  EXPECT_EQ(gun.current->m_colour, 3);
}

// One flight step on its own: the start velocity (a 500 ms line to the target
// plus the extra, lifted by 0.04 toward -z), the pull on z growing with t
// squared, and arrival only once the arc climbs and the target lies behind.
TEST_F(GunVisual, MoveTowardArcsToTheTargetAndArrivesOnlyPastIt) {
  const OVector3 zero(0.0f, 0.0f, 0.0f);
  GVBubble* v = gun.next;
  const OVector3 p0 = v->m_model->GetPosition();
  const OVector3 target = p0 + OVector3(5.0f, -2.5f, 0.0f);

  EXPECT_FALSE(gun.MoveToward(v, target, OVector3(0.002f, 0.0f, 0.0f), 20.0f));
  EXPECT_NEAR(gun.motion.x, 5.0f / 500.0f + 0.002f, 1e-6);
  EXPECT_NEAR(gun.motion.y, -2.5f / 500.0f, 1e-6);
  EXPECT_NEAR(gun.motion.z, -0.04f + 0.00016f * 20.0f, 1e-6);
  const OVector3 p1 = v->m_model->GetPosition();
  EXPECT_NEAR(p1.x, p0.x + (5.0f / 500.0f + 0.002f) * 20.0f, 1e-5);
  EXPECT_NEAR(p1.z, p0.z - 0.04f * 20.0f + 0.00008f * 400.0f, 1e-5);

  // Flying away from the target: it lies behind at once, but the arc still
  // falls toward the water's surface, so no arrival.
  gun.motion = zero;
  v->m_model->SetPosition(p0);
  EXPECT_FALSE(gun.MoveToward(v, target, OVector3(-0.1f, 0.0f, 0.0f), 10.0f));

  // With the frame step as t the flight takes 500 ms and ends exactly on the target.
  gun.motion = zero;
  v->m_model->SetPosition(p0);
  int steps = 1;
  while (!gun.MoveToward(v, target, zero, 10.0f) && steps < 100) ++steps;
  EXPECT_GE(steps, 50);
  EXPECT_LE(steps, 51);
  EXPECT_EQ(v->m_model->GetPosition(), target);
}

// The gun passes the time since the throw began, so each frame's step grows.
TEST_F(GunVisual, ThrowStepsGrowWithTheTimeSinceTheThrow) {
  gun.Throw(3, 0);
  float x[4];
  for (float& xi : x) {
    xi = gun.next->m_model->GetPosition().x;
    gun.Update(10.0);
  }
  ASSERT_EQ(gun.state, GVGun::kThrowing);
  EXPECT_NEAR((x[2] - x[1]) / (x[1] - x[0]), 2.0f, 1e-3);
  EXPECT_NEAR((x[3] - x[2]) / (x[1] - x[0]), 3.0f, 1e-3);
}
