// The fish population and the fish steering: counts, start places and
// delays, turning inside the field, fright, leaving and starting over.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/orandom.h"
#include "game/rules/ggrid.h"
#include "game/visuals/gvfish.h"
#include "visuals_fixtures.h"

namespace {

using visuals_test::ResourceModels;

// Pins the global GridDistance to 2.1 and seeds the cosmetic stream with 11 so the places and
// delays drawn by SetFishPopulation and SteerFishes repeat on every run; the 10 x 12 pond then
// spans 10.5 either side across and 12.6 either side down.
class Fish : public ::testing::Test {
 protected:
  void SetUp() override {
    // GridDistance is shared by every suite, so it is saved here and restored in TearDown so that
    // 2.1 does not leak into other tests.
    savedD = GridDistance;
    GridDistance = 2.1f;
    CosmeticRandom().Seed(11);
    pond.fieldCols = 10;
    pond.fieldRows = 12;
  }
  void TearDown() override { GridDistance = savedD; }
  // Half the field width in world units: 10 * 0.5 * 2.1 = 10.5; ey gives 12 * 0.5 * 2.1 = 12.6,
  // the bounds the steering checks compare against.
  float ex() const { return pond.fieldCols * 0.5f * GridDistance; }
  float ey() const { return pond.fieldRows * 0.5f * GridDistance; }
  // Builds a lone fish by hand at depth z = 2, the depth the population code gives its fish, with
  // the heading the test needs.
  ORefPtr<GVFish> FishAt(float x, float y, const OVector3& heading) {
    ORefPtr<GVFish> f(new GVFish);
    f->SetPosition(OVector3(x, y, 2.0f));
    f->heading = heading;
    return f;
  }
  ResourceModels models;
  GFishPond pond;
  GFishList fish;
  int wanted = 0;
  float savedD = 0.0f;
};

// Delays are staggered: fish i waits between 1000*(i+1) and 2000*(i+1) ms, so the third waits 3000
// to 6000. Every fish starts at y = 12 + 50 = 62, well above the top edge, heading slowly down.
TEST_F(Fish, ThreeNewFishWaitOffTheFieldOneAfterAnother) {
  SetFishPopulation(fish, &wanted, 3, pond);
  ASSERT_EQ(3u, fish.size());
  EXPECT_EQ(3, wanted);
  for (int i = 0; i < 3; ++i) {
    const GVFish& f = *fish[static_cast<size_t>(i)];
    EXPECT_GE(f.delay, 1000.0 * (i + 1)) << i;
    EXPECT_LE(f.delay, 2000.0 * (i + 1)) << i;
    EXPECT_EQ(OVector3(0.0f, -0.001f, 0.0f), f.heading);
    EXPECT_FALSE(f.leaving);
    EXPECT_FALSE(f.boosted);
    EXPECT_GE(f.kind, 0);
    EXPECT_LE(f.kind, 5);
    EXPECT_EQ(12.0f + 50.0f, f.GetPosition().y);
    EXPECT_EQ(2.0f, f.GetPosition().z);
    EXPECT_EQ(OVector3(0.0f, 1.0f, 0.0f), f.GetAxis(0));  // faces along its travel
  }
  // The first fish starts between x = -10 and -8.5, and each next one 4 to 5 grid pitches further
  // right, that is 8.4 to 10.5 at D = 2.1; the 1e-4 absorbs float rounding.
  EXPECT_GE(fish[0]->GetPosition().x, -10.0f);
  EXPECT_LE(fish[0]->GetPosition().x, -8.5f);
  const float step = fish[1]->GetPosition().x - fish[0]->GetPosition().x;
  EXPECT_GE(step, 4.0f * 2.1f - 1e-4f);
  EXPECT_LE(step, 5.0f * 2.1f + 1e-4f);
}

// A repeated count of 3 adds nothing. Dropping to 1 marks the first two fish as leaving instead of
// removing them, so the list keeps 3 while wanted falls to 1; a negative count clamps wanted to 0.
TEST_F(Fish, FewerFishMarkTheFirstAsLeavingAndKeepThem) {
  SetFishPopulation(fish, &wanted, 3, pond);
  SetFishPopulation(fish, &wanted, 3, pond);
  EXPECT_EQ(3u, fish.size());
  SetFishPopulation(fish, &wanted, 1, pond);
  ASSERT_EQ(3u, fish.size());
  EXPECT_EQ(1, wanted);
  EXPECT_TRUE(fish[0]->leaving);
  EXPECT_TRUE(fish[1]->leaving);
  EXPECT_FALSE(fish[2]->leaving);
  SetFishPopulation(fish, &wanted, -5, pond);  // nonsense counts mean none
  EXPECT_EQ(0, wanted);
  EXPECT_EQ(3u, fish.size());
}

TEST_F(Fish, SpotTestsBoundsAndOtherFish) {
  fish.push_back(FishAt(0.0f, 0.0f, OVector3(0, -0.001f, 0)));
  fish.push_back(FishAt(5.0f, 5.0f, OVector3(0, -0.001f, 0)));
  struct Case {
    OVector3 p;
    bool free;
  };
  // Bounds are 10.5 x 12.6. The edge itself is inside and the top has no limit; another fish
  // blocks any spot nearer than sqrt 2 (about 1.414), so (5, 6.4) at 1.4 is blocked and (5, 6.5)
  // at 1.5 is free. NaN fails every comparison and is refused.
  const Case cases[] = {
      {{0.0f, 0.0f, 2.0f}, true},      // its own place does not count
      {{10.5f, 0.0f, 2.0f}, true},     // on the edge |x| = maxX
      {{10.6f, 0.0f, 2.0f}, false},    // past it
      {{-10.6f, 0.0f, 2.0f}, false},
      {{0.0f, -12.7f, 2.0f}, false},   // below -maxY
      {{0.0f, 500.0f, 2.0f}, true},    // no upper bound
      {{5.0f, 6.4f, 2.0f}, false},     // within sqrt 2 of the other fish
      {{5.0f, 6.5f, 2.0f}, true},
      {{NAN, 0.0f, 2.0f}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.free, FishSpotFree(fish, 0, fish[0]->GetPosition(), c.p, nullptr, 10.5f, 12.6f))
        << c.p.x << " " << c.p.y;
}

TEST_F(Fish, SteeringKeepsTheFishInsideTheField) {
  SetFishPopulation(fish, &wanted, 3, pond);
  double minY = 1e9, maxAbsX = 0;
  // 6000 frames of 20 ms is two minutes of swimming. Fish above ey are still waiting and are
  // skipped; the rest must stay within the bounds plus 0.1, and a minY below 0 proves that at
  // least one entered the field.
  for (int frame = 0; frame < 6000; ++frame) {
    SteerFishes(fish, 20.0f, pond);
    for (auto& f : fish) {
      const OVector3 p = f->GetPosition();
      if (p.y > ey()) continue;  // waiting off the top edge
      minY = std::min(minY, static_cast<double>(p.y));
      maxAbsX = std::max(maxAbsX, static_cast<double>(std::fabs(p.x)));
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
  ASSERT_EQ(3u, fish.size());
  EXPECT_LE(maxAbsX, ex() + 0.1);
  EXPECT_GE(minY, -ey() - 0.1);
  EXPECT_LT(minY, 0.0);  // they did swim into the field
}

// A pointer at (0.5, 0.5) next to the fish quadruples its speed from 0.001 to 0.004; the boosted
// flag blocks a second boost while the pointer stays near, and moving it to (5, 5) clears the flag
// and restores 0.001.
TEST_F(Fish, ThePointerSpeedsAFishUpOnceAndLetsItGo) {
  fish.push_back(FishAt(0.0f, 0.0f, OVector3(0.0f, -0.001f, 0.0f)));
  pond.hasPointer = true;
  pond.pointer = GPoint(0.5, 0.5);
  SteerFishes(fish, 0.0f, pond);
  EXPECT_TRUE(fish[0]->boosted);
  EXPECT_FLOAT_EQ(0.004f, fish[0]->heading.Length());
  SteerFishes(fish, 0.0f, pond);  // still near: no second boost
  EXPECT_FLOAT_EQ(0.004f, fish[0]->heading.Length());
  pond.pointer = GPoint(5.0, 5.0);
  SteerFishes(fish, 0.0f, pond);
  EXPECT_FALSE(fish[0]->boosted);
  EXPECT_FLOAT_EQ(0.001f, fish[0]->heading.Length());
}

// With no columns the fish at x = 0.5 is outside the field with no way back, so it restarts at
// (-1.05, 12.6, 2), heading down and facing +y.
TEST_F(Fish, AFishWithNoWayOutStartsOver) {
  pond.fieldCols = 0;  // no room at all across
  fish.push_back(FishAt(0.5f, 0.0f, OVector3(0.0f, -0.001f, 0.0f)));
  SteerFishes(fish, 20.0f, pond);
  const GVFish& f = *fish[0];
  EXPECT_EQ(OVector3(-0.5f * 2.1f, 12 * 0.5f * 2.1f, 2.0f), f.GetPosition());
  EXPECT_EQ(OVector3(0.0f, -0.001f, 0.0f), f.heading);
  EXPECT_EQ(OVector3(0.0f, 1.0f, 0.0f), f.GetAxis(0));
}

// Both fish wait 100 ms above the top edge. After 60 ms neither is done; after 120 ms the leaving
// one is removed and the other respawns at y = ey with a new delay of 3000 to 4000 ms.
TEST_F(Fish, LeavingFishGoOnlyAfterSwimmingOffAndWaiting) {
  fish.push_back(FishAt(0.0f, ey() + 1.0f, OVector3(0.0f, 0.001f, 0.0f)));
  fish.push_back(FishAt(3.0f, ey() + 1.0f, OVector3(0.0f, 0.001f, 0.0f)));
  fish[0]->leaving = true;
  fish[0]->delay = 100.0;
  fish[1]->delay = 100.0;
  SteerFishes(fish, 60.0f, pond);
  EXPECT_EQ(2u, fish.size());
  SteerFishes(fish, 60.0f, pond);
  ASSERT_EQ(1u, fish.size());  // the leaving one is gone
  const GVFish& back = *fish[0];  // the other came back as a new fish at the edge
  EXPECT_FALSE(back.leaving);
  EXPECT_EQ(ey(), back.GetPosition().y);
  EXPECT_EQ(2.0f, back.GetPosition().z);
  EXPECT_LE(std::fabs(back.GetPosition().x), ex());
  EXPECT_EQ(OVector3(0.0f, -0.001f, 0.0f), back.heading);
  EXPECT_GE(back.delay, 3000.0);
  EXPECT_LE(back.delay, 4000.0);
}

// A zero heading keeps the fish in place; with no water its axis 1 turns to +z.
TEST_F(Fish, RestingFishLieAlongTheWater) {
  fish.push_back(FishAt(0.0f, 0.0f, OVector3(0.0f, 0.0f, 0.0f)));
  SteerFishes(fish, 20.0f, pond);  // no water: straight up
  EXPECT_EQ(OVector3(0.0f, 0.0f, 2.0f), fish[0]->GetPosition());
  const OVector3 y = fish[0]->GetAxis(1);
  EXPECT_NEAR(1.0f, y.z, 1e-5);
}

}  // namespace
