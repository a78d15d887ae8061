// The living scenery on the generated data set: the turtle's real clips end
// and bring it back to waiting, the fish take the fish models, the water
// finds its caustic layer.
#include <gtest/gtest.h>

#include <memory>

#include "game/visuals/cpokkoturtle.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvfish.h"
#include "game/visuals/shallow_water.h"
#include "support/rules_fakes.h"
#include "visuals_data.h"

namespace {

class CreaturesOnDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
    in = std::make_unique<DataFolderScope>(VisualsDataFolder());
    ASSERT_TRUE(in->ok());
    gResources.Clear();
    ASSERT_TRUE(gResources.LoadAll());
  }
  void TearDown() override { gResources.Clear(); }
  std::unique_ptr<DataFolderScope> in;
  rules_fakes::RulesFakes fakes;
};

TEST_F(CreaturesOnDataSet, EveryTurtleClipPlaysAndEnds) {
  CPokkoTurtle t(&fakes.scene);
  t.SetArcLayout(true);
  for (int s = 1; s <= 8; ++s) {
    ASSERT_NE(nullptr, t.GetModel(s));
    EXPECT_GT(t.GetModel(s)->GetChildCount(), 0u) << s;
    EXPECT_GT(t.GetModel(s)->GetLongestAnimationDuration(), 0.0f) << s;
  }
  struct Case {
    int state;
    int after;  // where it is once the clip has played
  };
  const Case cases[] = {{2, 1}, {3, 1}, {4, 1}, {8, 1}, {7, 1}, {5, 6}};
  for (const Case& c : cases) {
    t.SetState(1);
    ASSERT_TRUE(t.SetState(c.state));
    int frames = 0;
    while (t.GetState() == c.state && frames++ < 2000) t.Update(20.0f);
    EXPECT_EQ(c.after, t.GetState()) << c.state;
    EXPECT_LT(frames, 2000) << c.state;
  }
}

TEST_F(CreaturesOnDataSet, FishWearTheFishModels) {
  GFishPond pond;
  pond.fieldCols = 10;
  pond.fieldRows = 12;
  GFishList fish;
  int wanted = 0;
  SetFishPopulation(fish, &wanted, 3, pond);
  for (auto& f : fish) EXPECT_GT(f->GetChildCount(), 0u) << f->kind;
}

TEST_F(CreaturesOnDataSet, TheWaterFindsItsCausticLayer) {
  delete gCausticsTexture;
  gCausticsTexture = nullptr;
  shallow_water w;
  ASSERT_NE(nullptr, gCausticsTexture);
  EXPECT_EQ(1, gCausticsTexture->unit);
  EXPECT_EQ(0x1003000000ull, gCausticsTexture->flags & 0x1003000000ull);
  EXPECT_TRUE(gCausticsTexture->image);
}

}  // namespace
