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
