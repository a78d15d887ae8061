// The game scene on the generated data set without a display: level builds
// of both kinds, the fog's cross-fade, drawing and capture on a recording
// renderer, and the mouse turned into shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/visuals/clineindicator.h"
#include "game/visuals/cpokkoturtle.h"
#include "game/visuals/gresources.h"
#include "game/visuals/gvbonuspanel.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfog.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvisualspace.h"
#include "game/visuals/gvpathpreview.h"
#include "game/visuals/shallow_water.h"
#include "support/fake_renderer.h"
#include "visuals_data.h"

namespace {

// A game that only notes where it was asked to fire.
class ShotGame : public GGame {
 public:
  // Shoot stores fromClick as 1.0 or 0.0, so each shot is a row of three doubles that tests
  // compare by index.
  void Shoot(double x, double y, bool fromClick) override { shots.push_back({x, y, fromClick ? 1.0 : 0.0}); }
  std::vector<std::vector<double>> shots;
};

// Fixture that loads the generated data set, sets GridDistance to 2.1, creates a FakeRenderer and
// builds a 1024 by 768 scene. The renderer is kept as a raw pointer only to count calls, and
// TearDown does not delete it.
class SceneOnDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test before loading anything when the data folder could not be made.
    ASSERT_FALSE(VisualsDataFolder().empty()) << "make-data failed";
    in.reset(new DataFolderScope(VisualsDataFolder()));
    ASSERT_TRUE(in->ok());
    // Clearing first keeps models loaded by an earlier test out of this one.
    gResources.Clear();
    ASSERT_TRUE(gResources.LoadAll());
    // Set before any StartLevel. The bonus panel check depends on it: 10 * -0.35 * 2.1 = -7.35.
    GridDistance = 2.1f;
    renderer = new FakeRenderer();
    scene.reset(new GVisualSpace(nullptr));
    // 1024 by 768 is also the window size the cursor test passes to DrawCursorAt.
    scene->Resize(1024, 768);
  }
  void TearDown() override {
    // Teardown runs in reverse order of SetUp: the scene first, then the resources it uses, then
    // the data folder scope.
    scene.reset();
    gResources.Clear();
    in.reset();
  }
  // Lets the level-change fog run out.
  void ClearFog() {
    // At most 200 steps of 50 ms, which is 10 s of game time. If the fog still shows after that,
    // the assert fails.
    for (int i = 0; i < 200 && scene->IsFogShown(); ++i) scene->Update(50.0);
    ASSERT_FALSE(scene->IsFogShown());
  }

  std::unique_ptr<DataFolderScope> in;
  FakeRenderer* renderer = nullptr;
  std::unique_ptr<GVisualSpace> scene;
  ShotGame game;
};

TEST_F(SceneOnDataSet, AStrategyLevelIsBuiltBehindTheCapturedOldPicture) {
  scene->StartLevel(&game, 10, 12, false);
  // Building a level captures the old frame once but presents nothing.
  EXPECT_EQ(1, renderer->Count("CopyFrameToTexture"));
  EXPECT_EQ(0, renderer->Count("Present"));
  EXPECT_TRUE(scene->IsFogShown());
  // Mode 0 is the phase that shows the captured old picture. The fog test shows it reaching 2 once
  // the new picture is captured, and 3 when the fog is gone.
  EXPECT_EQ(0, scene->m_fog->mode);
  EXPECT_TRUE(scene->m_fog->texture);
  EXPECT_EQ(&game, scene->m_game);
  EXPECT_EQ(&game, scene->m_dragonfly->game);
  EXPECT_EQ(-1, scene->m_dragonfly->targetCell);

  // The dragonfly starts on a diagonal corner, max(10, 12) + 5 out.
  const OVector3 d = scene->m_dragonfly->GetPosition();
  // Only magnitudes are checked, so either diagonal corner passes: 17 = max(10, 12) + 5.
  EXPECT_EQ(17.0f, std::fabs(d.x));
  EXPECT_EQ(17.0f, std::fabs(d.y));
  EXPECT_EQ(0.0f, d.z);
  EXPECT_EQ(3, scene->m_dragonfly->state);

  ASSERT_NE(nullptr, scene->GetTurtle());
  ASSERT_NE(nullptr, scene->GetLineIndicator());
  // A level has three fish, and the arcade rebuild keeps three as well.
  EXPECT_EQ(3u, scene->m_fish.size());
  EXPECT_FALSE(scene->m_arcade);
  // The camera height depends on the level. The 10 by 12 strategy level gives 24.4295, and the 8
  // by 9 arcade rebuild gives 31.8506.
  EXPECT_NEAR(24.429525f, scene->m_camera.GetPosition().y, 1e-4);
  EXPECT_EQ(64, gShallowWater.GetCols());
  EXPECT_FALSE(scene->IsCaptionShown());
  EXPECT_EQ(std::string("LEVEL "), scene->m_caption.GetText());
  EXPECT_EQ(std::string("TIME:"), scene->m_time_text.GetText());
  ASSERT_TRUE(scene->m_caption.font);
  // The data set's font has glyph textures for 'A' and '0' but none for '#'.
  EXPECT_TRUE(scene->m_caption.font->glyphs[static_cast<unsigned char>('A')].texture);
  EXPECT_TRUE(scene->m_caption.font->glyphs[static_cast<unsigned char>('0')].texture);
  EXPECT_FALSE(scene->m_caption.font->glyphs[static_cast<unsigned char>('#')].texture);
  EXPECT_GT(scene->m_landscape.GetChildCount(), 0u);
  EXPECT_GT(scene->m_menu_bar.GetChildCount(), 0u);
}

TEST_F(SceneOnDataSet, ARebuildReplacesTurtleAndBarAndCapturesNothingWhileTheFogShows) {
  scene->StartLevel(&game, 10, 12, false);
  const int captures = renderer->Count("CopyFrameToTexture");
  // The first level's fog is still in mode 0, so no second capture happens; the fog keeps the
  // first captured picture.
  scene->StartLevel(&game, 8, 9, true);  // the fog still shows the old picture
  EXPECT_EQ(captures, renderer->Count("CopyFrameToTexture"));
  EXPECT_EQ(0, scene->m_fog->mode);
  ASSERT_NE(nullptr, scene->GetTurtle());
  EXPECT_TRUE(scene->m_arcade);
  EXPECT_NEAR(31.850607f, scene->m_camera.GetPosition().y, 1e-4);
  const OVector3 d = scene->m_dragonfly->GetPosition();
  // 14 = max(8, 9) + 5.
  EXPECT_EQ(14.0f, std::fabs(d.x));
  EXPECT_EQ(3u, scene->m_fish.size());
}

TEST_F(SceneOnDataSet, WhileTheFogShowsOnlyTheFogMovesAndTheFrameIsTheCapturedPicture) {
  scene->StartLevel(&game, 10, 12, true);
  // After 40 ms the caption time stays at 3500 and its alpha at 0.01, because while the fog shows
  // only the fog's alpha moves.
  scene->ShowCaption("LEVEL 1", 3500, 1);
  const double alpha = scene->m_fog->alpha;
  scene->Update(40.0);
  EXPECT_EQ(3500.0, scene->m_caption_time);
  EXPECT_EQ(0.01, scene->m_caption_alpha);
  EXPECT_LT(scene->m_fog->alpha, alpha);

  // Clearing the log makes the counts below cover this Draw alone.
  renderer->Clear();
  ASSERT_TRUE(scene->m_fog->texture && scene->m_fog->texture->image);
  scene->Draw(false);
  EXPECT_EQ(1, renderer->Count("Present"));
  EXPECT_EQ(0, renderer->Count("CopyFrameToTexture"));
  // The fog pass: the captured picture is drawn, and nothing of the scene
  // (its depth test is never applied).
  EXPECT_NE(std::find(renderer->textures.begin(), renderer->textures.end(), scene->m_fog->texture.Get()),
            renderer->textures.end());
  EXPECT_EQ(0, renderer->Count("SetDepthTest"));

  // The old picture fades out, the new one is captured and fades in.
  for (int i = 0; i < 200 && scene->m_fog->mode == 0; ++i) scene->Update(50.0);
  // The loop stops as soon as the mode leaves 0. It goes straight to 2, and the new picture is
  // captured during those updates.
  EXPECT_EQ(2, scene->m_fog->mode);
  EXPECT_EQ(1, renderer->Count("CopyFrameToTexture"));
  ClearFog();
  EXPECT_EQ(3, scene->m_fog->mode);
}

TEST_F(SceneOnDataSet, NormalFramesPresentOnceAndCaptureWithoutPresenting) {
  // This runs for both kinds of level. Draw(false) presents once, Draw(true) captures without
  // presenting, and with drawing disabled Draw records no call at all.
  for (bool arcade : {false, true}) {
    scene->StartLevel(&game, 10, 12, arcade);
    ClearFog();
    scene->ShowCaption("LEVEL 3", 3500, 1);
    for (int i = 0; i < 5; ++i) scene->Update(20.0);
    renderer->Clear();
    scene->Draw(false);
    EXPECT_EQ(1, renderer->Count("Present"));
    renderer->Clear();
    scene->Draw(true);
    EXPECT_EQ(0, renderer->Count("Present"));
    EXPECT_EQ(1, renderer->Count("CopyFrameToTexture"));
    renderer->Clear();
    scene->SetDrawEnabled(false);
    scene->Draw(false);
    EXPECT_TRUE(renderer->calls.empty());
    // Drawing is enabled again so the next round of the loop draws.
    scene->SetDrawEnabled(true);
  }
}

TEST_F(SceneOnDataSet, AClickAboveTheGunFiresAtTheFieldPointOrThePreviewTarget) {
  scene->StartLevel(&game, 10, 12, false);
  ClearFog();
  GVGun gun;
  gun.Create();
  gun.SetCurrent(2, 0);
  gun.AttachToScene();
  ASSERT_EQ(&gun, scene->m_gun);

  const GPoint f = scene->ScreenToField(500, 300);
  // The clicked field point lies 3.25 below the gun's y. With 2.75 no shot is made, so the firing
  // limit lies between the two.
  gun.SetPosition(0.0, f.y + 3.0 + 0.25);
  scene->OnLButtonDown(500, 300);
  ASSERT_EQ(1u, game.shots.size());
  EXPECT_DOUBLE_EQ(f.x, game.shots[0][0]);
  EXPECT_DOUBLE_EQ(f.y, game.shots[0][1]);
  // The shot is marked as coming from a click.
  EXPECT_EQ(1.0, game.shots[0][2]);

  gun.SetPosition(0.0, f.y + 3.0 - 0.25);  // the point is not far enough above the gun
  scene->OnLButtonDown(500, 300);
  EXPECT_EQ(1u, game.shots.size());

  // A shown path preview takes over the aim: the shot goes to the preview target (1.5, -4) and not
  // to the field point.
  GVPathPreview preview;
  preview.targetX = 1.5;
  preview.targetY = -4.0;
  preview.shown = true;
  scene->SetPathPreview(&preview);
  gun.SetPosition(0.0, f.y + 3.5);
  scene->OnLButtonDown(500, 300);
  ASSERT_EQ(2u, game.shots.size());
  EXPECT_EQ(1.5, game.shots[1][0]);
  EXPECT_EQ(-4.0, game.shots[1][1]);
  // Detaches before the local gun and preview are destroyed, so the scene keeps no pointer to
  // them.
  scene->DetachAll();
}

TEST_F(SceneOnDataSet, TheMenuButtonShowsOnePartForEachState) {
  scene->StartLevel(&game, 10, 12, false);
  // Forces large mode; at (950, 700) the pointer is over the menu button.
  scene->m_large_mode = [] { return true; };
  int menus = 0;
  scene->SetMenuHandler([&] { ++menus; });
  auto visible = [&](const char* n) { return scene->m_menu_bar.FindModel(n)->visible != 0; };
  // Hovering shows the active part, pressing shows the pressed part and calls the handler once,
  // and moving away shows the normal part.
  scene->OnMouseMove(950, 700);
  EXPECT_TRUE(visible("btn_menu_active"));
  EXPECT_FALSE(visible("btn_menu_normal"));
  EXPECT_FALSE(visible("btn_menu_pressed"));
  scene->OnLButtonDown(950, 700);
  EXPECT_TRUE(visible("btn_menu_pressed"));
  EXPECT_EQ(1, menus);
  scene->OnMouseMove(100, 100);
  EXPECT_TRUE(visible("btn_menu_normal"));
  EXPECT_FALSE(visible("btn_menu_active"));
  // State 7 shows none of the three parts.
  scene->SetMenuButtonState(7);
  EXPECT_FALSE(visible("btn_menu_normal") || visible("btn_menu_active") || visible("btn_menu_pressed"));
}

TEST_F(SceneOnDataSet, TheGunPlacesTheBonusPanelAndTheNextBubble) {
  for (bool arcade : {false, true}) {
    scene->StartLevel(&game, 10, 12, arcade);
    GVGun gun;
    gun.Create();
    gun.SetCurrent(2, 0);
    gun.SetNext(4, 0);
    gun.SetPosition(0.5, 11.0);
    gun.AttachToScene();
    // x does not depend on the gun's x of 0.5. y is the gun's 11 minus 1.72 in strategy (9.28) or
    // minus 2.25 in arcade (8.75).
    EXPECT_DOUBLE_EQ(10 * -0.35 * GridDistance, scene->m_bonus_panel->x);
    EXPECT_DOUBLE_EQ(11.0 - (arcade ? 2.25 : 1.72), scene->m_bonus_panel->y);
    const OVector3 f = scene->m_flower.GetPosition();
    // The next bubble sits at the flower's position offset by (+1, -0.3, -0.65).
    const OVector3 n = static_cast<GVBubble*>(gun.NextBubble())->m_model->GetPosition();
    EXPECT_FLOAT_EQ(f.x + 1.0f, n.x);
    EXPECT_FLOAT_EQ(f.y - 0.3f, n.y);
    EXPECT_FLOAT_EQ(f.z - 0.65f, n.z);
    // Needed in each round because the gun is local to the loop body.
    scene->DetachAll();
  }
}

TEST_F(SceneOnDataSet, TheCursorQuadFollowsThePointerInsideTheGameArea) {
  scene->StartLevel(&game, 10, 12, false);
  scene->m_large_mode = [] { return true; };
  // A sentinel position; if it survives, DrawCursorAt did not move the quad.
  const OVector3 away(-1.0f, -1.0f, -1.0f);
  // Within 5 pixels of the top or bottom, or off the window: no quad.
  for (int y : {0, 4, 764, 768}) {
    scene->m_cursor.SetPosition(away);
    scene->DrawCursorAt(true, 200, y, 1024, 768);
    EXPECT_EQ(away.x, scene->m_cursor.GetPosition().x) << y;
  }
  // With the first argument false no quad is placed, even inside the area.
  scene->DrawCursorAt(false, 200, 300, 1024, 768);
  EXPECT_EQ(away.x, scene->m_cursor.GetPosition().x);
  // y = 5 is the first row allowed. The quad's y is flipped: 768 - 5 = 763, and x stays 256.
  scene->DrawCursorAt(true, 256, 5, 1024, 768);
  EXPECT_EQ(256.0f, scene->m_cursor.GetPosition().x);
  EXPECT_EQ(763.0f, scene->m_cursor.GetPosition().y);
  // Over the menu button the second quad shows, 20 right and 20 down.
  scene->DrawCursorAt(true, 950, 700, 1024, 768);
  // 950 + 20 = 970, and the flipped y 768 - 700 = 68 minus 20 gives 48.
  EXPECT_EQ(970.0f, scene->m_cursor2.GetPosition().x);
  EXPECT_EQ(48.0f, scene->m_cursor2.GetPosition().y);
  // The loaded colour tints the first quad; 13 reads entry 6 and 14 entry 7.
  GVGun gun;
  // Points the scene at a local gun; it is reset to null before the gun goes away.
  scene->m_gun = &gun;
  struct Tint {
    int colour;
    int entry;
  };
  // Colour 2 reads entry 2, 13 reads 6 and 14 reads 7. The ambient is 1.6 times the table colour,
  // checked on red and blue.
  for (Tint t : {Tint{2, 2}, Tint{13, 6}, Tint{14, 7}}) {
    gun.currentColour = t.colour;
    scene->DrawCursorAt(true, 300, 300, 1024, 768);
    const OColor4 a = scene->m_cursor.GetMaterial(0)->GetAmbient();
    EXPECT_FLOAT_EQ(1.6f * gBubbleColors[t.entry].r, a.r) << t.colour;
    EXPECT_FLOAT_EQ(1.6f * gBubbleColors[t.entry].b, a.b) << t.colour;
  }
  scene->m_gun = nullptr;
}

}  // namespace
