// The shot-path preview: dots along the legs of a path, their alpha and
// colour, the cap, and aiming.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules/gphysicalspace.h"
#include "game/visuals/gvpathpreview.h"
#include "scene/omodel.h"
#include "visuals/twin_fixtures.h"

namespace {

class PathPreview : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    preview.Create(nullptr, 0.0, 0.0);
  }
  int Shown() const {
    int n = 0;
    for (OModel* d : preview.dots) n += d->visible ? 1 : 0;
    return n;
  }
  GVPathPreview preview;
};

}  // namespace

TEST_F(PathPreview, StraightPath) {
  ASSERT_EQ(preview.dots.size(), 500u);
  preview.LayOut({OVector3(0, 0, 0), OVector3(0, 10.5f, 0)});
  EXPECT_EQ(Shown(), 10);
  for (int j = 0; j < 10; ++j) {
    EXPECT_NEAR(preview.dots[j]->GetPosition().y, j * 1.05f, 1e-4);
    EXPECT_FLOAT_EQ(preview.dots[j]->GetPosition().z, -0.5f);
    EXPECT_EQ(preview.dots[j]->GetMaterial(0)->GetDiffuse().a, 1.0f);
  }
  EXPECT_NEAR(preview.dots[0]->GetAxis(0).Length(), 0.4f, 1e-6);
}

TEST_F(PathPreview, MiddleLegsAreFaint) {
  preview.LayOut({OVector3(0, 0, 0), OVector3(3, 0, 0), OVector3(3, 4, 0), OVector3(0, 4, 0)});
  EXPECT_EQ(Shown(), 10);
  EXPECT_EQ(preview.dots[2]->GetMaterial(0)->GetDiffuse().a, 1.0f);
  EXPECT_EQ(preview.dots[3]->GetMaterial(0)->GetDiffuse().a, 0.35f);
  EXPECT_EQ(preview.dots[6]->GetMaterial(0)->GetDiffuse().a, 0.35f);
  EXPECT_EQ(preview.dots[7]->GetMaterial(0)->GetDiffuse().a, 1.0f);
  preview.firstLegOnly = true;
  preview.LayOut({OVector3(0, 0, 0), OVector3(3, 0, 0), OVector3(3, 4, 0)});
  EXPECT_EQ(Shown(), 3);
  // Short legs get no dots; long paths show 400.
  preview.firstLegOnly = false;
  preview.LayOut({OVector3(0, 0, 0), OVector3(0.5f, 0, 0)});
  EXPECT_EQ(Shown(), 0);
  preview.LayOut({OVector3(0, 0, 0), OVector3(0, 300, 0), OVector3(0, 0, 0)});
  EXPECT_EQ(Shown(), 400);
}

TEST_F(PathPreview, ColoursAndAim) {
  preview.SetColour(13);
  EXPECT_EQ(preview.dots[0]->GetMaterial(0)->GetDiffuse(), OColor4(1, 1, 1, 1));
  preview.SetColour(14);
  EXPECT_EQ(preview.dots[499]->GetMaterial(0)->GetDiffuse(), OColor4(0, 0, 0, 1));
  preview.SetColour(4);
  EXPECT_EQ(preview.dots[0]->GetMaterial(0)->GetSpecular(), OColor4(1, 0, 0, 1));

  preview.aimLocked = true;
  preview.SetAim(3.0, 4.0);
  EXPECT_EQ(preview.targetX, 0.0);
  preview.SetTarget(3.0, 4.0);
  EXPECT_EQ(preview.targetX, 3.0);
  preview.aimLocked = false;
  preview.SetAim(5.0, 6.0);
  EXPECT_EQ(preview.targetY, 6.0);

  // Not shown: nothing computed, no water stirred.
  preview.Update(16.0);
  EXPECT_TRUE(fakes.scene.water.empty());
  EXPECT_EQ(preview.phase, 0.0);
  // A second Create keeps the 500 dots.
  preview.Create(nullptr, 1.0, 1.0);
  EXPECT_EQ(preview.dots.size(), 500u);
}

// The dots crawl along their leg: 0.0012 of a unit per ms, back to the start
// once past one unit; every shown dot stirs the water.
TEST_F(PathPreview, DotsCrawlAlongTheirLegAndStirTheWater) {
  const std::vector<OVector3> path{OVector3(0, 0, 0), OVector3(0, 10.5f, 0)};
  preview.LayOut(path);
  preview.shown = true;
  preview.Update(417.0);
  EXPECT_NEAR(preview.phase, 0.5, 1e-3);
  ASSERT_EQ(fakes.scene.water.size(), 10u);
  EXPECT_EQ(fakes.scene.water[3].strength, 20.0);
  EXPECT_NEAR(fakes.scene.water[3].y, 3 * 1.05, 1e-4);
  preview.LayOut(path);
  EXPECT_NEAR(preview.dots[0]->GetPosition().y, 0.5f, 1e-3);
  EXPECT_NEAR(preview.dots[1]->GetPosition().y, 1.55f, 1e-3);
  preview.Update(417.0);
  EXPECT_NEAR(preview.phase, 1.0, 1e-3);
  preview.Update(417.0);  // past one unit: back to the start
  EXPECT_EQ(preview.phase, 0.0);
}
