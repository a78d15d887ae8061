// Which shared model each visual copies. Every stand-in carries its index:
// a group has index + 1 cube children, a plain model index % 16 + 1 face
// groups, so a visual that copies the wrong model shows the wrong tag.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/visuals/cpokkoturtle.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvbonus.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfish.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/gvpathpreview.h"
#include "support/fake_renderer.h"
#include "visuals/twin_fixtures.h"
#include "visuals_data.h"

namespace {

void FillTaggedResources() {
  gResources.Clear();
  for (int i = 0; i < kModelCount; ++i) {
    if (i == kModelPathDot || i == kModelGlow) {
      ORefPtr<OModel> m(new OModel);
      MakeCube(m.Get(), i % 16 + 1);
      gResources.models.push_back(m);
      continue;
    }
    auto* g = new OGroupModel;
    // c runs from 0 to i inclusive, so index 4 gets five children and Tag reads it back as 4.
    for (int c = 0; c <= i; ++c) {
      ORefPtr<OModel> child(new OModel);
      MakeCube(child.Get());
      g->AddChild(child);
    }
    gResources.models.push_back(ORefPtr<OModel>(g));
  }
  for (int i = 0; i < 16; ++i) gResources.textures.push_back(ORefPtr<OTexture>(new OTexture));
}

// The index of the stand-in a model was copied from (-1 for none).
int Tag(const OModel* m) {
  // A group tags as its child count minus one and a plain model as its face groups minus one. A
  // null model, or a plain one without geometry, gives -1.
  if (!m) return -1;
  if (auto* g = dynamic_cast<const OGroupModel*>(m)) return static_cast<int>(g->GetChildCount()) - 1;
  return m->geometry ? m->geometry->groupCount - 1 : -1;
}

class ResourceUse : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    FillTaggedResources();
  }
};

TEST_F(ResourceUse, EachBubbleAndBonusCopiesItsModelWithShineAndGlowWhereItHasThem) {
  struct Case {
    int kind;
    int colour;
    int model;  // the rock picks the second look when first is taken
    bool shine;
  };
  const Case cases[] = {
      {kBubblePlain, 2, kModelSphere, true},          {kBubblePlain, 13, kModelWhite, true},
      {kBonusRemoveLine, 2, kModelRemoveLine, true},  {kBonusMultiplyScore, 2, kModelMultiply, true},
      {kBonusFinishLevel, 2, kModelLevelUp, false},   {kBonusShowPath, 2, kModelShowPath, true},
      {kBonusTimerBomb, 2, kModelBomb, false},        {kBonusColorDestroy, 2, kModelColorDestroy, true},
      {kBonusExplodeBombs, 2, kModelExplodeBombs, true}, {kBonusRepaint, 2, kModelRepaint, true},
      {kBonusTurtle, 2, kModelTurtleBonus, true},     {kBonusSuperman, 2, kModelSuperman, false},
      {kBubbleRock, 14, kModelStone, false},
  };
  // Each kind is built through NewVisualBubble and created with its colour. Kinds without shine
  // must leave both m_shine and m_glow empty, which Tag reports as -1.
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", colour " + std::to_string(c.colour));
    std::unique_ptr<GVBubble> v(NewVisualBubble(c.kind));
    ASSERT_TRUE(v);
    v->Create(c.colour, nullptr);
    // A rock may take either look, so both stone tags pass here; the loop below checks that both
    // really occur.
    if (c.kind == kBubbleRock) {
      EXPECT_TRUE(Tag(v->m_model) == kModelStone || Tag(v->m_model) == kModelStone2) << Tag(v->m_model);
    } else {
      EXPECT_EQ(c.model, Tag(v->m_model));
    }
    EXPECT_EQ(c.shine ? kModelShine : -1, Tag(v->m_shine));
    EXPECT_EQ(c.shine ? kModelGlow : -1, Tag(v->m_glow));
  }
  // Both rock looks turn up.
  bool seen[2] = {false, false};
  // Each of forty rocks marks the slot of the look it took, counted from kModelStone. The test
  // passes only if both slots were hit.
  for (int i = 0; i < 40; ++i) {
    GVRock rock;
    rock.Create(14, nullptr);
    seen[Tag(rock.m_model) - kModelStone] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ResourceUse, GunTurtleAndPathDotsCopyTheirModels) {
  GVGun gun;
  gun.Create();
  // Colour 13 of a plain bubble copies kModelWhite, as in the table above, so that is the tag
  // expected of the next bubble.
  gun.SetCurrent(1, kBonusShowPath);
  gun.SetNext(13, 0);
  EXPECT_EQ(kModelShowPath, Tag(gun.current->m_model));
  EXPECT_EQ(kModelWhite, Tag(gun.next->m_model));

  CPokkoTurtle turtle(nullptr);
  // Slot 0 is never read; states 1 to 8 each map to one turtle clip model.
  const int clips[9] = {-1,
                        kModelTurtleWaiting,
                        kModelTurtleWaiting2,
                        kModelTurtleThrowing,
                        kModelTurtleDance,
                        kModelTurtleJump,
                        kModelTurtleSwimming,
                        kModelTurtleTurnSayTurn,
                        kModelTurtleRegret};
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(clips[s], Tag(turtle.GetModel(s))) << "turtle state " << s;

  GVPathPreview preview;
  // Only the first and the 500th dot are checked, and both must copy the path dot.
  preview.Create(nullptr, 0.0, 0.0);
  EXPECT_EQ(kModelPathDot, Tag(preview.dots[0]));
  EXPECT_EQ(kModelPathDot, Tag(preview.dots[499]));
}

// In the data set's folder for the pictures a level build loads itself.
TEST_F(ResourceUse, TheSceneCopiesItsCreaturesAndDecorations) {
  ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
  DataFolderScope in(VisualsDataFolder());
  ASSERT_TRUE(in.ok());
  new FakeRenderer();  // the scene deletes the renderer it finds
  std::unique_ptr<GVisualSpace> scene(new GVisualSpace(nullptr));
  scene->Resize(1024, 768);
  // The same scene is restarted for both kinds of level. Only the landscape's tag depends on the
  // kind.
  for (bool arcade : {false, true}) {
    SCOPED_TRACE(arcade ? "arcade" : "strategy");
    scene->StartLevel(nullptr, 8, 9, arcade);
    EXPECT_EQ(kModelDragonFly, Tag(scene->m_dragonfly.get()));
    EXPECT_EQ(kModelFlower, Tag(&scene->m_flower));
    EXPECT_EQ(kModelMenuBar, Tag(&scene->m_menu_bar));
    EXPECT_EQ(kModelFloatMenu, Tag(&scene->m_float_menu));
    EXPECT_EQ(arcade ? kModelLandscapeArcade : kModelLandscapeStrategy, Tag(&scene->m_landscape));
    ASSERT_FALSE(scene->m_fish.empty());
    // A fish copies the model kModelFishFirst plus its own kind, so fish of different kinds show
    // different tags.
    for (const auto& fish : scene->m_fish) EXPECT_EQ(kModelFishFirst + fish->kind, Tag(fish.Get()));
  }
}

}  // namespace
