// The rules with the real visual twins: a game on a fixture level goes from
// shot to shot at the pace of the animations.
#include <gtest/gtest.h>

#include "game/visuals/gvbubble.h"
#include "game/visuals/gvfactory.h"
#include "game/visuals/gvgun.h"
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
