// The visual twins registered with a real game scene (no display): the
// bubble set, the gun with its bonus hint, the HUD texts and the fall toward
// the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/gvpathpreview.h"
#include "game/visuals/gvscore.h"
#include "support/fake_renderer.h"
#include "visuals/twin_fixtures.h"

namespace {

// Fixture that sets up VisualTest, leaves a FakeRenderer for the scene to delete, and creates a
// scene so the twins' registration can be inspected.
class TwinsInScene : public VisualTest {
 protected:
  void SetUp() override {
    VisualTest::SetUp();
    new FakeRenderer();  // the scene deletes the renderer it finds
    scene.reset(new GVisualSpace(nullptr));
  }
  void TearDown() override {
    // The scene is destroyed before the base fixture tears down.
    scene.reset();
    VisualTest::TearDown();
  }
  // Linear search of the scene's bubble list.
  bool Registered(GVBubble* b) const {
    return std::find(scene->m_bubbles.begin(), scene->m_bubbles.end(), b) != scene->m_bubbles.end();
  }
  std::unique_ptr<GVisualSpace> scene;
};

}  // namespace

// Adding twice leaves one entry, and removing takes it out entirely.
TEST_F(TwinsInScene, BubblesRegisterOnce) {
  std::unique_ptr<GVBubble> b(CreateVisualBubble(1, 0, true));
  b->AddToScene();
  b->AddToScene();
  EXPECT_EQ(std::count(scene->m_bubbles.begin(), scene->m_bubbles.end(), b.get()), 1);
  b->RemoveFromScene();
  EXPECT_FALSE(Registered(b.get()));
}

TEST_F(TwinsInScene, GunRegistersAndAsksForTheBonusHint) {
  GVGun gun;
  gun.Create();
  gun.AttachToScene();
  EXPECT_EQ(scene->m_gun, &gun);
  // Attaching registers the current bubble, and after SetCurrent the new current bubble is
  // registered too.
  EXPECT_TRUE(Registered(gun.current));
  gun.SetCurrent(2, 0);
  EXPECT_TRUE(Registered(gun.current));
  EXPECT_FALSE(scene->m_bonus_panel->IsHintShown());
  // Colours 13 and 14 without a bonus, and colour 1 with bonus 6, each show a hint. HideHint first
  // makes each round's hint its own. HintText takes bonus before colour.
  for (auto [colour, bonus] : {std::pair<int, int>{13, 0}, {14, 0}, {1, 6}}) {
    scene->m_bonus_panel->HideHint();
    gun.SetCurrent(colour, bonus);
    EXPECT_TRUE(scene->m_bonus_panel->IsHintShown()) << colour << " " << bonus;
    EXPECT_EQ(scene->m_bonus_panel->lastHint, scene->m_bonus_panel->HintText(bonus, colour));
  }
  gun.SetNext(3, 0);
  EXPECT_FALSE(Registered(gun.next));  // the scene draws the next bubble itself
  scene->DetachAll();
}

TEST_F(TwinsInScene, HudTextsRegister) {
  GVScore score;
  // Adding the score twice lists its text once.
  score.AddToScene();
  score.AddToScene();
  EXPECT_EQ(std::count(scene->m_overlay_texts.begin(), scene->m_overlay_texts.end(), &score.text), 1);
  GVTryLeft tries;
  tries.AddToScene();
  EXPECT_EQ(scene->m_try_left, &tries);
  // Removing the tries display sets the scene's pointer back to null.
  tries.RemoveFromScene();
  EXPECT_EQ(scene->m_try_left, nullptr);
  GVPathPreview preview;
  preview.AttachToScene();
  EXPECT_EQ(scene->m_path_preview, &preview);
  scene->DetachAll();
}

TEST_F(TwinsInScene, FallDrawsTowardTheCamera) {
  // The camera sits at x 0, y 0, so a fall toward it moves x and y toward zero.
  scene->m_camera.SetPosition(OVector3(0.0f, 0.0f, -30.0f));
  std::unique_ptr<GVBubble> b(CreateVisualBubble(1, 0, true));
  b->SetPosition(10.0, -6.0);
  b->SetState(GBubbleVisual::kFall);
  // After 100 ms of falling, x has moved toward 0 by less than 1, y has risen from -6, and the
  // bubble has started to fade.
  b->Update(100.0);
  const OVector3 p = b->Position();
  EXPECT_LT(p.x, 10.0f);
  EXPECT_GT(p.x, 9.0f);
  EXPECT_GT(p.y, -6.0f);
  EXPECT_LT(b->m_alpha, 1.0);
}
