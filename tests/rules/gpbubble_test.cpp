/*
 * Checks GPBubble, the physical twin of a bubble: its resting defaults, when it counts as moving,
 * how SetMode clears velocity but keeps force, and how Integrate steps position and velocity.
 * Integrate also decays squash and advances phase using global factors set by SetPhysicalFactors.
 * The fixture resets those factors around every test, so one test's sub-step cannot leak into the
 * next.
 */
#include "game/rules/gpbubble.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PhysicalTwin : public ::testing::Test {
 protected:
  void SetUp() override { ResetPhysicalFactors(); }
  void TearDown() override { ResetPhysicalFactors(); }
};

TEST_F(PhysicalTwin, NewTwinRestsWithUnitScale) {
  GPBubble b;
  EXPECT_FALSE(b.IsMoving());
  EXPECT_EQ(b.scale, OVector3(1, 1, 1));
  EXPECT_EQ(b.position, 0.0f);
  EXPECT_EQ(b.squash, 0.0f);
  EXPECT_EQ(b.phase, 0.0f);
  EXPECT_EQ(b.radius, 1.0f);
  EXPECT_EQ(b.mode, GPBubble::kSettled);
}

TEST_F(PhysicalTwin, MovingWhenVelocityOrForceIsSet) {
  GPBubble b;
  // Even a force of 1e-9 on one axis makes IsMoving true, so the test allows no tolerance on
  // force.
  b.force.z = 1e-9f;
  EXPECT_TRUE(b.IsMoving());
  b.force = OVector3();
  b.velocity.x = -1.0f;
  EXPECT_TRUE(b.IsMoving());
}

TEST_F(PhysicalTwin, SetModeStopsTheTwin) {
  GPBubble b;
  b.velocity.Set(1, 2, 3);
  b.force.Set(4, 5, 6);
  b.SetMode(GPBubble::kJoining);
  EXPECT_EQ(b.mode, 1);
  EXPECT_EQ(b.velocity, 0.0f);
  EXPECT_EQ(b.force, OVector3(4, 5, 6));
  b.SetRadius(0.5f);
  EXPECT_EQ(b.radius, 0.5f);
}

TEST_F(PhysicalTwin, IntegrateMovesWithTheOldVelocityFirst) {
  GPBubble b;
  b.velocity.Set(1, 0, 0);
  b.force.Set(0, 2, 0);
  b.squash.Set(0.1f, -0.1f, -0.1f);
  b.phase = 0.5f;
  // With dt 3 the position uses the old velocity, (1,0,0)*3 = (3,0,0), and only then does velocity
  // take the force, (1,0,0)+(0,2,0)*3 = (1,6,0). Updating velocity first would put position at
  // (3,18,0).
  b.Integrate(3.0f);
  EXPECT_EQ(b.position, OVector3(3, 0, 0));
  EXPECT_EQ(b.velocity, OVector3(1, 6, 0));
  // Before the physics has run the wobble stays as it is.
  EXPECT_EQ(b.squash, OVector3(0.1f, -0.1f, -0.1f));
  EXPECT_EQ(b.phase, 0.5f);
}

TEST_F(PhysicalTwin, SharedFactorsFollowTheSubStep) {
  // For a sub-step of 5, kS = exp(-5/800) multiplies squash once per Integrate, and dP = 2π*5/1000
  // ≈ 0.0314159 is added to phase, which is why phase goes from 0 to exactly dP.
  SetPhysicalFactors(5.0f);
  EXPECT_FLOAT_EQ(PhysicalFactors().kV, std::exp(-0.015f));
  EXPECT_FLOAT_EQ(PhysicalFactors().kS, std::exp(-5.0f / 800.0f));
  EXPECT_FLOAT_EQ(PhysicalFactors().dP, 6.2831855f * 5.0f / 1000.0f);
  GPBubble b;
  b.squash.Set(1, 1, 1);
  b.Integrate(5.0f);
  EXPECT_FLOAT_EQ(b.squash.x, std::exp(-5.0f / 800.0f));
  EXPECT_FLOAT_EQ(b.phase, 0.031415928f);
  ResetPhysicalFactors();
  // Reset factors are neutral (kV and kS 1, dP 0), which is why squash and phase stayed unchanged
  // in the previous test.
  EXPECT_EQ(PhysicalFactors().kV, 1.0f);
  EXPECT_EQ(PhysicalFactors().kS, 1.0f);
  EXPECT_EQ(PhysicalFactors().dP, 0.0f);
}

}  // namespace
