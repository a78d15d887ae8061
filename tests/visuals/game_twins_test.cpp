// The rules with the real visual twins: a game on a fixture level goes from
// shot to shot at the pace of the animations.
#include <gtest/gtest.h>

#include "game/visuals/gvbubble.h"
#include "game/visuals/gvfactory.h"
#include "game/rules/gpbubble.h"
#include "game/rules/gphysicalspace.h"
#include "game/visuals/gvgun.h"
#include "game/visuals/gvpathpreview.h"
#include "scene/omodel.h"
#include "rules/game_fixture.h"
#include "visuals/twin_fixtures.h"

namespace {

class GameWithTwins : public game_test::GameTest {
 protected:
  GameWithTwins() {
    FillTestResources();
    gVisualFactory = &twins;
  }
  ~GameWithTwins() override {
    game.reset();
    gVisualFactory = &fakes.factory;
    gResources.Clear();
  }
  GVVisualFactory twins;
};

}  // namespace

TEST_F(GameWithTwins, ShotsFollowTheAnimations) {
  using game_test::PlainLevel;
  Start(0, {PlainLevel({"abcabcab", "bcabcabc", "cabcabca"})}, {PlainLevel({"abc"})});
  ASSERT_NE(dynamic_cast<GVGun*>(game->gun->visual), nullptr);
  for (int shot = 0; shot < 4; ++shot) {
    ShootUp();
    ASSERT_TRUE(RunToAim()) << "shot " << shot << " state " << game->GameState;
  }
  // Every field bubble has a real twin.
  GGrid* grid = game->GetGrid();
  int twinsSeen = 0;
  for (int i = 0; i < grid->GetCellCount(); ++i) {
    GBubble* b = grid->CellAt(i);
    if (!b) continue;
    EXPECT_NE(dynamic_cast<GVBubble*>(b->GetVisual()), nullptr);
    ++twinsSeen;
  }
  EXPECT_GT(twinsSeen, 0);
}

TEST_F(GameWithTwins, PathPreviewWorksOnItsOwnPhysics) {
  using game_test::PlainLevel;
  Start(0, {PlainLevel({"abcabcab"})}, {PlainLevel({"abc"})});
  ASSERT_TRUE(RunToAim());
  GPhysicalSpace* physics = game->physics;
  const std::vector<OVector3> before = physics->path;
  GBubble* shot = physics->shot;

  GVPathPreview preview;
  preview.Create(physics, game->gun->position.x, game->gun->position.y);
  preview.shown = true;
  preview.SetTarget(game->gun->position.x + 3.0, game->gun->position.y - 8.0);
  fakes.scene.water.clear();
  preview.Update(16.0);
  int shown = 0;
  for (OModel* d : preview.dots) shown += d->visible ? 1 : 0;
  EXPECT_GT(shown, 3);
  EXPECT_EQ(static_cast<size_t>(shown), fakes.scene.water.size());
  EXPECT_EQ(fakes.scene.water[0].strength, 20.0);
  // The game's physics keeps its shot and path.
  EXPECT_EQ(physics->shot, shot);
  EXPECT_EQ(physics->path.size(), before.size());
}

// The arcade field scrolls on under a screen (the demo behind the menu) while
// the physics stands: the bubbles drawn still sit on their cells, row after row.
TEST_F(GameWithTwins, ArcadeBubblesAreDrawnOnTheirCellsWhileTheFieldScrolls) {
  using game_test::PlainLevel;
  game_test::Level arcade = PlainLevel({"abcabcab", "bcabcabc"});
  arcade["min_add_speed"] = "0.004";
  arcade["max_add_speed"] = "0.012";
  arcade["num_quick_add"] = "100";
  Start(1, {PlainLevel({"abc"})}, {arcade});
  ASSERT_TRUE(RunToAim());
  GGrid* grid = game->GetGrid();
  for (bool screenOpen : {true, false}) {
    SCOPED_TRACE(screenOpen ? "under a screen" : "in play");
    fakes.shell.screenOpen = screenOpen;
    const int rowsBefore = grid->m_line_count;
    for (int frame = 0; frame < 400 && grid->m_line_count < rowsBefore + 3; ++frame) {
      Frame();
      for (int i = 0; i < grid->GetCellCount(); ++i) {
        GBubble* b = grid->CellAt(i);
        if (!b || b->GetPhysical()->mode != GPBubble::kSettled) continue;
        auto* v = dynamic_cast<GVBubble*>(b->GetVisual());
        ASSERT_NE(v, nullptr);
        const OVector3 drawn = v->m_model->GetPosition();
        const GPoint cell = grid->GetCellPosition(i);
        ASSERT_NEAR(drawn.x, cell.x, 0.01) << "cell " << i << " frame " << frame;
        ASSERT_NEAR(drawn.y, cell.y, 0.01) << "cell " << i << " frame " << frame;
      }
    }
    EXPECT_GE(grid->m_line_count, rowsBefore + 3);
  }
}
