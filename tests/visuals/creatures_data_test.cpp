// The living scenery on the generated data set: the turtle's real clips end
// and bring it back to waiting and keep it standing on its rock, the fish
// take the fish models, the water finds its caustic layer.
#include <gtest/gtest.h>

#include <algorithm>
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

// The lowest point (largest z) of the model named "shell" under `node`,
// through the node matrices from `above` down.
bool LowestOfShell(OModel* node, const OMatrix& above, float* lowest) {
  OMatrix local;
  node->GetLocalMatrix(&local);
  const OMatrix world = above * local;
  if (node->IsNamed("shell") && node->geometry) {
    for (int i = 0; i < node->geometry->vertexCount; ++i) *lowest = std::max(*lowest, (world * node->geometry->vertices[i]).z);
    return node->geometry->vertexCount > 0;
  }
  bool found = false;
  if (auto* group = dynamic_cast<OGroupModel*>(node))
    for (auto& c : group->children)
      if (c) found = LowestOfShell(c.Get(), world, lowest) || found;
  return found;
}

// Height of the lowest point of the turtle's shell as drawn (the scene's
// height axis points toward -z).
float ShellBottom(const CPokkoTurtle& t, int state) {
  OGroupModel* m = t.GetModel(state);
  if (!m) return 0.0f;
  m->SetPosition(t.GetPosition() + t.GetOffset());
  float lowest = -1e9f;
  if (!LowestOfShell(m, OMatrix(), &lowest)) ADD_FAILURE() << "no shell in the clip of state " << state;
  return -lowest;
}

TEST_F(CreaturesOnDataSet, TheTurtleStaysOnItsRockInEveryClipItPlaysThere) {
  // However a clip places the turtle (the second idle and the dance are
  // drawn with an offset), its shell stays about as high as when it waits:
  // it does not sink into the rock it stands on.
  for (bool arc : {false, true}) {
    CPokkoTurtle t(&fakes.scene);
    t.SetArcLayout(arc);
    t.SetState(1);
    t.Update(0.0f);
    const float waiting = ShellBottom(t, 1);
    for (int s : {2, 3, 4, 7, 8}) {
      t.SetState(1);
      ASSERT_TRUE(t.SetState(s));
      for (int step = 0; step < 20 && t.GetState() == s; ++step) {
        EXPECT_GT(ShellBottom(t, s), waiting - 0.5f) << "state " << s << (arc ? " arc" : " straight") << " at " << step * 100 << " ms";
        t.Update(100.0f);
      }
    }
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
