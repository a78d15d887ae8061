// The creatures on a real grid: fish keep clear of rocks, the dragonfly
// follows the bubble it perches on and eats it only while the game aims.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "foundation/orandom.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggrid.h"
#include "game/rules/gpbubble.h"
#include "game/visuals/gvbubble.h"
#include "game/visuals/gvdragonfly.h"
#include "game/visuals/gvfish.h"
#include "scene/ogroupmodel.h"
#include "support/rules_fakes.h"

namespace {

// A game whose state entries only store the state.
class AimingGame : public GGame {
 public:
  void SetGameState(int s) override { GameState = s; }
};

class CreaturesOnGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    game.grid = new GGrid;
    game.grid->Init(&owner, &colors, 6, 6, 6);
    owner.grid = game.grid;
    owner.effects = game.grid;
    game.GameState = 4;
    CosmeticRandom().Seed(9);
  }
  GBubble* Put(int cell, int kind) {
    GBubble* b = game.grid->MakeBubbleOfKind(kind, 0);
    const GPoint p = game.grid->GetCellPosition(cell);
    b->SetPosition(p.x, p.y);
    b->SetState(4);
    game.grid->cells[static_cast<size_t>(cell)] = b;
    return b;
  }
  rules_fakes::RulesFakes fakes;
  rules_fakes::FakeFieldOwner owner;
  std::deque<int> colors{0, 1, 2};
  AimingGame game;
};

// Sent to a bubble, the dragonfly takes a cell to follow only when more than
// five bubbles rest on the grid (rocks and moving bubbles do not count), and
// then always one of those.
TEST_F(CreaturesOnGrid, TheDragonflyFollowsACellOnlyAmongMoreThanFiveRestingBubbles) {
  std::vector<GVBubble*> visuals;  // three visuals to fly to
  for (int k = 0; k < 3; ++k) {
    auto* v = new GVBubble;
    v->m_model = new OGroupModel;
    v->m_model->SetPosition(OVector3(4.0f * static_cast<float>(k), 4.0f, 0.0f));
    visuals.push_back(v);
  }
  Put(0, kBubbleRock);
  Put(1, kBubbleRock);
  Put(2, 0)->SetState(2);  // bursting
  for (int c = 6; c < 11; ++c) Put(c, 0);
  std::set<int> chosen;
  for (int resting : {5, 6}) {
    if (resting == 6) Put(11, 0);
    for (int round = 0; round < 12; ++round) {
      GVDragonFly fly;
      fly.game = &game;
      fly.state = GVDragonFly::kPerched;
      fly.timer = -1.0;
      gDragonFlyPicks = GDragonFlyPicks();
      CheckDragonFlyRetarget(&fly, visuals, 6, 6);
      ASSERT_EQ(GVDragonFly::kClimb, fly.state);  // off to a bubble
      if (resting == 5) {
        EXPECT_EQ(-1, fly.targetCell);
      } else {
        EXPECT_GE(fly.targetCell, 6);
        EXPECT_LE(fly.targetCell, 11);
        chosen.insert(fly.targetCell);
      }
    }
  }
  EXPECT_GT(chosen.size(), 2u);  // drawn at random among them
  gDragonFlyPicks = GDragonFlyPicks();
  for (GVBubble* v : visuals) delete v;
}

TEST_F(CreaturesOnGrid, FishKeepClearOfRocks) {
  Put(14, kBubbleRock);
  const GPoint rock = game.grid->GetCellPosition(14);
  const GPoint other = game.grid->GetCellPosition(2);
  GFishList none;
  const OVector3 from(static_cast<float>(other.x), static_cast<float>(other.y), 2.0f);
  const OVector3 at(static_cast<float>(rock.x), static_cast<float>(rock.y), 2.0f);
  EXPECT_FALSE(FishSpotFree(none, 0, from, at, game.grid, 100.0f, 100.0f));
  // half-way across the rock counts too
  const OVector3 beyond = at + (at - from);
  EXPECT_FALSE(FishSpotFree(none, 0, from, beyond, game.grid, 100.0f, 100.0f));
  EXPECT_TRUE(FishSpotFree(none, 0, from, beyond, nullptr, 100.0f, 100.0f));
  EXPECT_TRUE(FishSpotFree(none, 0, from, from, game.grid, 100.0f, 100.0f));
}

TEST_F(CreaturesOnGrid, ThePerchedDragonflyEatsItsBubbleWhileTheGameAims) {
  GBubble* b = Put(8, kBubblePlain);
  GVDragonFly fly;
  fly.game = &game;
  fly.state = GVDragonFly::kPerched;
  fly.timer = 3000.0;
  fly.targetCell = 8;
  fly.eat = true;
  fly.Update(10.0f);
  EXPECT_EQ(5, game.GameState);
  EXPECT_EQ(GGrid::kRemove, game.grid->GetState());
  EXPECT_EQ(-1, fly.targetCell);
  EXPECT_FALSE(fly.eat);
  const OVector3 at = b->GetPhysical()->position;
  EXPECT_EQ(at + OVector3(0.0f, 0.0f, -1.0f), fly.GetPosition());
}

TEST_F(CreaturesOnGrid, NoMealWhileTheGameIsBusy) {
  Put(8, kBubblePlain);
  game.GameState = 5;
  GVDragonFly fly;
  fly.game = &game;
  fly.state = GVDragonFly::kPerched;
  fly.targetCell = 8;
  fly.eat = true;
  fly.Update(10.0f);
  EXPECT_EQ(5, game.GameState);
  EXPECT_EQ(GGrid::kIdle, game.grid->GetState());
  EXPECT_NE(nullptr, game.grid->CellAt(8));
  EXPECT_EQ(-1, fly.targetCell);  // the chance is lost for this landing
  EXPECT_FALSE(fly.eat);
}

TEST_F(CreaturesOnGrid, AnEmptyTargetCellKeepsTheEatFlag) {
  GVDragonFly fly;
  fly.game = &game;
  fly.state = GVDragonFly::kPerched;
  fly.targetCell = 8;
  fly.eat = true;
  fly.SetPosition(OVector3(1.0f, 2.0f, -1.0f));
  fly.Update(10.0f);
  EXPECT_TRUE(fly.eat);
  EXPECT_EQ(8, fly.targetCell);
  EXPECT_EQ(OVector3(1.0f, 2.0f, -1.0f), fly.GetPosition());
  EXPECT_EQ(4, game.GameState);
}

TEST_F(CreaturesOnGrid, RestingOffTheBubblesItDriftsWithTheField) {
  game.grid->is_arcade_mode = true;
  game.grid->arcade_speed = 0.002;
  GVDragonFly fly;
  fly.game = &game;
  fly.state = GVDragonFly::kPerched;
  fly.SetPosition(OVector3(1.0f, 2.0f, -1.0f));
  fly.Update(100.0f);
  // A row's height (sqrt(3) / 2 cell pitches) in the time the speed takes for a pitch.
  EXPECT_FLOAT_EQ(2.0f + 0.2f * 0.8660254f, fly.GetPosition().y);
}

}  // namespace
