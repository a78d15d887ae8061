// What the rules hand the shell: the last game's score for the hi-scores,
// the final page's variant, and a demo that plays on under the main menu.
#include <algorithm>

#include "rules/game_fixture.h"

namespace game_test {
namespace {

// Row 0 full of colour 0: a shot of colour 0 up the middle clears it.
const std::vector<std::string> kOneRow = {"aaaaaaaa"};
// No group anywhere: shots of colour 0 miss.
const std::vector<std::string> kMixedRow = {"abcbcbcb"};

TEST_F(GameTest, TheScoreOfAPlayersGameReachesTheOptions) {
  Start(0, {PlainLevel(kOneRow, "[0 0 0 0]")}, {});
  fakes.shell.options["iScore"] = 99;
  game->NewGame(0, false);
  EXPECT_EQ(0, fakes.shell.options["iScore"]);  // a new game starts from 0
  ShootUp();
  ASSERT_TRUE(RunUntil([&] { return game->GetScore() > 0; }));
  const int score = game->GetScore();
  EXPECT_EQ(score, fakes.shell.options["iScore"]);
  EXPECT_EQ(score, gLastGameScore);

  // The demo's score is not the player's.
  game->StartDemo();
  game->score.SetValue(500);
  game->AddScoreForBanged(nullptr);
  EXPECT_EQ(score, fakes.shell.options["iScore"]);
  game->EndDemo();
  EXPECT_EQ(score, fakes.shell.options["iScore"]);
}

struct FinalCase {
  const char* name;
  int kind;
  bool win;
};

void PrintTo(const FinalCase& c, std::ostream* os) { *os << c.name; }

class FinalPage : public GameTest, public ::testing::WithParamInterface<FinalCase> {};

// The only level won, or the game lost: the variant is written, then the
// final screen is asked for.
TEST_P(FinalPage, VariantIsWrittenBeforeTheFinalScreen) {
  const FinalCase c = GetParam();
  SCOPED_TRACE(c.name);
  Level l = PlainLevel(c.win ? kOneRow : kMixedRow, "[0 0 0 0]");
  l["try_left"] = "[0 0 0]";
  l["num_add_lines"] = "[20]";
  if (c.kind == 1 && !c.win) l["level_mask_ex"] = MaskEx(std::vector<std::string>(kH, "abcbcbcb"));
  if (c.kind == 0)
    Start(0, {l}, {});
  else
    Start(1, {}, {l});
  fakes.shell.options["iFinalVariant"] = c.win ? 0 : 1;
  if (!(c.kind == 1 && !c.win)) ShootUp();
  if (!c.win) {
    ASSERT_TRUE(RunUntil([&] { return game->GameState == GGame::kGameOver; }));
    Frame();
    game->OnMouseUp(0, 0);
  }
  ASSERT_TRUE(RunUntil([&] { return !fakes.shell.screens.empty(); }));
  ASSERT_EQ(kScreenFinal, fakes.shell.screens.back());
  const std::vector<std::string>& log = fakes.shell.log;
  const auto screen = std::find(log.begin(), log.end(), "screen 24");
  const std::string variant = std::string("iFinalVariant=") + (c.win ? "1" : "0");
  const auto written = std::find(log.begin(), screen, variant);
  EXPECT_NE(written, screen) << "the variant comes before the screen";
}

INSTANTIATE_TEST_SUITE_P(Game, FinalPage,
                         ::testing::Values(FinalCase{"strategy won", 0, true},
                                           FinalCase{"strategy lost", 0, false},
                                           FinalCase{"arcade won", 1, true},
                                           FinalCase{"arcade lost", 1, false}));

// Shots the game fires in `frames` frames of 16 ms.
int ShotsIn(GameTest* t, int frames) {
  int shots = 0;
  for (int i = 0; i < frames; ++i) {
    const int before = t->game->GameState;
    t->Frame();
    shots += before != GGame::kFlight && t->game->GameState == GGame::kFlight;
  }
  return shots;
}

TEST_F(GameTest, TheDemoPlaysOnUnderAScreenAndAPlayersGameStandsStill) {
  Level l = PlainLevel({"aabbccaa", "bbccaabb", "ccaabbcc", "abcabcab"});
  l.erase("shoot_order_color");
  Start(0, {l, l}, {});
  ASSERT_TRUE(RunToAim());
  game->StartDemo();
  fakes.shell.screenOpen = true;  // the main menu over the demo
  EXPECT_GT(ShotsIn(this, 3000), 10);

  fakes.shell.screenOpen = false;
  game->EndDemo();
  ShootUp();
  fakes.shell.screenOpen = true;  // a screen over the player's game
  const double y = game->flyBubble->y;
  for (int i = 0; i < 100; ++i) Frame();
  ASSERT_EQ(GGame::kFlight, game->GameState);
  EXPECT_EQ(y, game->flyBubble->y);
}

TEST(DemoPlayer, AimsAtThirtySixAngles) {
  const std::vector<double>& a = GGame::DemoAngles();
  ASSERT_EQ(36u, a.size());
  EXPECT_NEAR(0.6283185482025146, a.front(), 1e-9);  // 36 degrees
  EXPECT_NEAR(2.4609143, a.back(), 1e-6);            // 141 degrees
}

}  // namespace
}  // namespace game_test
