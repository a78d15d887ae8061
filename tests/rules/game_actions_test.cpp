// The game's actions: choosing bubbles, scoring, the arrival of a shot,
// level mapping, input and pausing, and the arcade kind's speeds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "foundation/orandom.h"
#include "game/rules/gbonus.h"
#include "platform/oplatform.h"
#include "rules/game_fixture.h"

namespace game_test {
namespace {

// Drives GGame through the GameTest fixture. Each test builds levels with PlainLevel and calls
// Start, passing kind 0 with the first level list or the arcade kind 1 with the second. It then
// runs frames, input handlers or state changes, and checks the game's fields together with what
// the fakes recorded: options, captions, sounds, screens and turtle calls. Several tests write
// game fields directly between calls to reach one case at a time. Boxes() keeps message-box texts
// in a function-local static, so the handler lambda, which captures nothing, can still reach it;
// BoxCatcher fills it while it lives.
std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Message boxes land in Boxes() for the life of the object.
struct BoxCatcher {
  // The previous FRL_HEADLESS value is saved for the destructor. An unset variable is saved as an
  // empty string, so after the destructor it is set but empty rather than unset.
  BoxCatcher() {
    const char* h = std::getenv("FRL_HEADLESS");
    headless = h ? h : "";
    setenv("FRL_HEADLESS", "0", 1);
    Boxes().clear();
    platform::SetMessageBoxHandler([](const char* text, const char*, int) {
      Boxes().push_back(text);
      return 1;
    });
  }
  ~BoxCatcher() {
    // The handler is removed before FRL_HEADLESS is put back, so later boxes no longer go to this
    // lambda.
    platform::SetMessageBoxHandler(nullptr);
    setenv("FRL_HEADLESS", headless.c_str(), 1);
  }
  std::string headless;
};

const std::vector<std::string> kRow = {"abcabcab"};

TEST(GameMapLevel, LevelsPastTheEndRepeatTheUpperHalf) {
  struct Case {
    int n, levels, played;
  } cases[] = {{0, 10, 0}, {9, 10, 9}, {13, 10, 5}, {-5, 10, 0}, {3, 1, 0}, {0, 1, 0},
               {5, 0, -1}, {0, 0, -1}, {100, 3, 1}, {10, 10, 6}};
  // In range a level maps to itself, below zero it maps to 0, and with no levels it maps to -1.
  // Past the end the cases expect the upper half again: 13 of 10 gives 5, and 100 of 3 gives 1.
  for (const Case& c : cases) EXPECT_EQ(c.played, GGame::MapLevel(c.n, c.levels)) << c.n << " of " << c.levels;
}

TEST(GameEntryAt, ClampedAndZeroWhenEmpty) {
  const std::vector<int> list = {4, 5, 6};
  // The index is clamped to the list, so -1 gives the first entry and 7 the last. An empty list
  // gives the element type's zero.
  EXPECT_EQ(4, GGame::EntryAt(list, -1));
  EXPECT_EQ(5, GGame::EntryAt(list, 1));
  EXPECT_EQ(6, GGame::EntryAt(list, 7));
  EXPECT_EQ(0, GGame::EntryAt(std::vector<int>{}, 0));
  EXPECT_EQ(0.0, GGame::EntryAt(std::vector<double>{}, 2));
}

TEST_F(GameTest, StartLevelPastTheEndKeepsTheAskedNumber) {
  std::vector<Level> levels;
  // Level i gets the single colour i % 6, so the colour list shows which level was really loaded:
  // level 13 of 10 loads level 5, whose list is [5].
  for (int i = 0; i < 10; ++i) {
    Level l = PlainLevel(kRow);
    l["color_list"] = "[" + std::to_string(i % 6) + "]";
    levels.push_back(l);
  }
  Start(0, levels, {});
  game->StartLevel(13);
  EXPECT_EQ(13, game->LevelNumber);
  EXPECT_EQ(5, game->playedLevel);
  EXPECT_EQ((std::deque<int>{5}), game->color_list);
  EXPECT_EQ(13, fakes.shell.options["iLevel"]);
  EXPECT_EQ(5, fakes.shell.options["iMaxLevelStrategy"]);
  // Two frames bring the level caption, which counts from one and uses the asked number, so 13
  // shows as LEVEL 14.
  Frame();
  Frame();
  EXPECT_EQ("LEVEL 14", fakes.scene.captions.back());
  // A demo leaves the options alone.
  game->SetIState(GGame::kDemo);
  game->StartLevel(7);
  EXPECT_EQ(13, fakes.shell.options["iLevel"]);
  EXPECT_EQ(5, fakes.shell.options["iMaxLevelStrategy"]);
}

TEST_F(GameTest, NoLevelsAtAllDoNotCrash) {
  // With empty level lists the game still runs frames and a demo, keeps an empty colour list and
  // falls back to kColorAny for colours.
  Start(0, {}, {});
  for (int i = 0; i < 100; ++i) Frame();
  game->StartDemo();
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_TRUE(game->color_list.empty());
  EXPECT_EQ(kColorAny, game->ChooseBubbleColor(0, nullptr));
}

// ---- choices ----------------------------------------------------------------------------

TEST_F(GameTest, ShootOrdersComeFirstAndTheirIndexRunsOn) {
  Level l = PlainLevel(kRow, "[4 5]");
  l["shoot_order_bonus"] = "[6]";
  Start(0, {l}, {});
  game->grid->FillLevel(0);
  // Both order indices restart at 0. The bonus order [6] yields 6 once, then 0, yet its index goes
  // on to 2. The colour order [4 5] yields 4 and 5 whatever kind is asked, then kColorAny, with
  // its index at 3.
  game->shoot_order_color_index = game->shoot_order_bonus_index = 0;
  EXPECT_EQ(6, game->ChooseBubbleKind());
  EXPECT_EQ(0, game->ChooseBubbleKind());
  EXPECT_EQ(2, game->shoot_order_bonus_index);
  EXPECT_EQ(4, game->ChooseBubbleColor(0, nullptr));
  EXPECT_EQ(5, game->ChooseBubbleColor(10, nullptr));
  EXPECT_EQ(kColorAny, game->ChooseBubbleColor(10, nullptr));  // superman, once the order has run out
  EXPECT_EQ(3, game->shoot_order_color_index);
}

TEST_F(GameTest, BonusDrawsFollowTheWeights) {
  struct Case {
    const char* name;
    int bonusCoeff;
    Level extra;
    bool sniper;
    std::set<int> allowed;
  };
  std::vector<Case> cases = {
      {"no bonuses", 0, {{"timer_bomb_coeff", "50"}}, false, {0}},
      // A draw equal to the sum of the weights gives a plain bubble.
      {"always a bonus", 1001, {{"timer_bomb_coeff", "50"}}, false, {0, 5}},
      {"two kinds", 1001, {{"turtle_coeff", "10"}, {"repaint_coeff", "10"}}, false, {0, 8, 9}},
      {"per colour list", 1001, {{"remove_lines_bonus_coeffs", "[0 0 7]"}}, false, {0, 1}},
      // Sniper mode makes the double-score weight -1; with nothing else the
      // draw is always plain and never divides by zero.
      {"sniper without weights", 1001, {}, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l = PlainLevel(kRow);
    l["bonus_coeff"] = std::to_string(c.bonusCoeff);
    for (const auto& kv : c.extra) l[kv.first] = kv.second;
    Start(0, {l}, {});
    // Sniper mode is set before StartLevel so the level start sees it; the check after it expects
    // the double-score weight at -1.
    game->is_sniper_mode = c.sniper;
    game->StartLevel(0);
    if (c.sniper) {
      EXPECT_EQ(-1, game->DoubleScoreBonusCoeff);
    }
    std::set<int> seen;
    // Each case makes 300 draws. std::includes needs both ranges sorted, which std::set gives, and
    // it holds every kind seen to the allowed ones. The next line wants each allowed bonus kind,
    // but not the plain 0, to be seen at least once.
    for (int i = 0; i < 300; ++i) seen.insert(game->ChooseBubbleKind());
    EXPECT_TRUE(std::includes(c.allowed.begin(), c.allowed.end(), seen.begin(), seen.end()));
    for (int k : c.allowed) EXPECT_TRUE(k == 0 || seen.count(k)) << k;
  }
}

TEST_F(GameTest, ColoursFromTheListOrBlackAndWhite) {
  Level l = PlainLevel(kRow);
  l["black_white_coeff"] = "1001";
  l["black_coeffs"] = "[0 0 1]";
  l["white_coeffs"] = "[0 0 1000]";
  Start(0, {l}, {});
  std::map<int, int> count;
  for (int i = 0; i < 400; ++i) ++count[game->ChooseBubbleColor(0, nullptr)];
  // r in 0..1001: above 1 white, else black.
  EXPECT_GT(count[kColorAny], 380);
  EXPECT_GT(count[kColorBlack], 0);
  // Bonus kinds never turn black or white; the given list is used.
  const std::deque<int> given = {4};
  for (int i = 0; i < 50; ++i) EXPECT_EQ(4, game->ChooseBubbleColor(1, &given));
  const std::deque<int> empty;
  EXPECT_NE(kColorAny, game->ChooseBubbleColor(1, &empty));  // falls back to color_list
  game->color_list.clear();
  EXPECT_EQ(kColorAny, game->ChooseBubbleColor(1, &empty));
}

TEST_F(GameTest, HugeBlackAndWhiteWeightsStayInRange) {
  Level l = PlainLevel(kRow);
  l["black_white_coeff"] = "1001";
  // Each weight list sums to 6000000000, past the range of int, and the draws are still expected
  // to be black or kColorAny.
  l["black_coeffs"] = "[2000000000 2000000000 2000000000]";
  l["white_coeffs"] = "[2000000000 2000000000 2000000000]";
  Start(0, {l}, {});
  for (int i = 0; i < 50; ++i) {
    const int c = game->ChooseBubbleColor(0, nullptr);
    EXPECT_TRUE(c == kColorAny || c == kColorBlack) << c;
  }
}

// ---- score ---------------------------------------------------------------------------------

TEST_F(GameTest, ScoreOfBurstAndFallenBubbles) {
  struct Case {
    const char* name;
    bool burst;
    int n, coeff, state;
    bool sniper, demo;
    int added;
    bool lastScore;
  } cases[] = {
      {"7 burst x2", true, 7, 2, 5, false, false, 6, true},
      {"7 fallen x2", false, 7, 2, 5, false, false, 13, true},
      {"1 burst", true, 1, 1, 5, false, false, 1, true},
      {"3 burst", true, 3, 1, 4, false, false, 2, true},
      {"fallen outside state 5", false, 7, 1, 4, false, false, 0, false},
      {"sniper burst", true, 7, 1, 5, true, false, 0, false},
      {"sniper fallen", false, 7, 1, 5, true, false, 0, false},
      {"demo burst", true, 3, 1, 5, false, true, 2, false},
  };
  Start(0, {PlainLevel(kRow)}, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // score is reset to 100 and gLastGameScore to 0 for each case, so added is the change and
    // lastScore says whether the new total was copied into gLastGameScore. A demo scores without
    // copying, while sniper mode and fallen bubbles outside state 5 add nothing.
    game->score.SetValue(100);
    gLastGameScore = 0;
    game->multiply_score_coeff = c.coeff;
    game->GameState = c.state;
    game->is_sniper_mode = c.sniper;
    game->i_state = c.demo ? GGame::kDemo : GGame::kPlay;
    game->grid->NumDiedBubbles = c.n;
    game->grid->NumBangedBubbles = c.n;
    if (c.burst)
      game->AddScoreForBanged(nullptr);
    else
      game->AddScoreForFallen(nullptr);
    EXPECT_EQ(100 + c.added, game->GetScore());
    EXPECT_EQ(c.lastScore ? 100 + c.added : 0, gLastGameScore);
  }
}

TEST_F(GameTest, AGroupOfThreeScoresFourAndAMultiplierMore) {
  // Two bubbles of colour 0 side by side; a third completes the group.
  for (int coeff : {1, 2}) {
    Start(0, {PlainLevel({"aabbccbb"}, "[0 0 0 0]")}, {});
    ShootAt(-6.0, -8.0);
    game->multiply_score_coeff = coeff;
    // The expected score counts k from 1 to 3. With coeff 1 it is trunc(1.33) + trunc(1.67) +
    // trunc(2) = 1 + 1 + 2 = 4; with coeff 2 it is trunc(2.67) + trunc(3.33) + trunc(4) = 2 + 3 +
    // 4 = 9.
    ASSERT_TRUE(RunToAim());
    // Per burst bubble k of the group: trunc((k / 3 + 1) * coeff).
    EXPECT_EQ(coeff == 1 ? 1 + 1 + 2 : 2 + 3 + 4, game->GetScore());
  }
}

TEST_F(GameTest, SniperShotsCountShots) {
  Start(0, {PlainLevel(kRow, "[0 0 0 0]")}, {});
  // NewGame with its second argument true turns on the sniper score, which the checks below expect
  // to grow by one per shot.
  game->NewGame(0, true);
  EXPECT_TRUE(game->score.sniper);
  ShootAt(6.0, -8.0);
  EXPECT_EQ(1, game->GetScore());
  ShootAt(6.0, -8.0);
  EXPECT_EQ(2, game->GetScore());
}

// ---- the arrival of a shot ----------------------------------------------------------------------

struct ArrivalCase {
  const char* name;
  std::vector<std::string> field;
  int kind, colour, cell;
  bool resultative;
  int gridState;
  int colourAfter;  // of the bubble in the cell, -1 when it left the cell
  bool sound17;
};

TEST_F(GameTest, ArrivalOfAShot) {
  // Cells: row 1 starts at cell 8. Row 1 is shifted right of row 0.
  const std::vector<ArrivalCase> cases = {
      {"group of three", {"aa......"}, 0, 0, 2, true, GGrid::kRemove, 0, false},
      {"two only", {"a......."}, 0, 0, 1, false, GGrid::kFall, 0, true},
      {"any colour joins the bigger group", {"bbb.aaaa"}, 0, kColorAny, 3, true, GGrid::kRemove, 0, false},
      {"any colour: first of equal groups", {"bbb.aaa."}, 0, kColorAny, 3, true, GGrid::kRemove, 1, false},
      // The shot counts in each neighbour's group: one and one are too few.
      {"any colour: groups too small", {"b.a....."}, 0, kColorAny, 1, false, GGrid::kFall, kColorAny, true},
      {"repaint", {"bb.aa..."}, kBonusRepaint, 0, 2, true, GGrid::kRepaint, -1, true},
  };
  // Letters stand for colours, a for 0 and b for 1, and dots for empty cells. The repaint case
  // checks only that the shot no longer sits in its cell.
  for (const ArrivalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(0, {PlainLevel(c.field)}, {});
    ASSERT_TRUE(RunToAim());
    fakes.sound.played.clear();
    // The shot is made directly and given a one-point path ending at the target cell's position,
    // so entering kResolveShot places it there without a flight.
    GBubble* shot = game->grid->MakeBubbleOfKind(c.kind, c.colour);
    game->flyBubble = shot;
    const GPoint at = game->grid->GetCellPosition(c.cell);
    game->physics->path.assign(1, OVector3(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f));
    game->SetGameState(GGame::kResolveShot);
    EXPECT_EQ(GGame::kResolveShot, game->GameState);
    EXPECT_EQ(nullptr, game->flyBubble);
    EXPECT_EQ(-1, game->FlyBubblePos);
    EXPECT_EQ(c.resultative, game->is_shoot_resultative);
    EXPECT_EQ(c.gridState, game->grid->GetState());
    GBubble* in = game->grid->CellAt(c.cell);
    if (c.colourAfter < 0) {
      EXPECT_NE(shot, in);
    } else {
      ASSERT_EQ(shot, in);
      // The colour taken before the group is removed.
      EXPECT_EQ(c.colourAfter, shot->GetColor());
    }
    const bool played17 =
        std::find(fakes.sound.played.begin(), fakes.sound.played.end(), 17) != fakes.sound.played.end();
    EXPECT_EQ(c.sound17, played17);
  }
}

TEST_F(GameTest, SupermanArrivesWithoutACell) {
  Start(0, {PlainLevel(kRow)}, {});
  ASSERT_TRUE(RunToAim());
  GBubble* shot = game->grid->MakeBubbleOfKind(kBonusSuperman, kColorAny);
  shot->AddToScene();
  game->flyBubble = shot;
  // With an empty path no cell is chosen, yet the grid still goes to kFall and the shot counts as
  // resultative.
  game->physics->path.clear();
  game->SetGameState(GGame::kResolveShot);
  EXPECT_EQ(GGame::kResolveShot, game->GameState);
  EXPECT_EQ(shot, game->flyBubble);  // it bursts where it stands
  EXPECT_EQ(GBubble::kStateBursting, shot->GetState());
  EXPECT_TRUE(game->is_shoot_resultative);
  EXPECT_EQ(GGrid::kFall, game->grid->GetState());
  // The game deletes it once its burst has ended.
  ASSERT_TRUE(RunUntil([&] { return game->flyBubble == nullptr; }, 50));
}

TEST_F(GameTest, NoFlyingBubbleRefusesTheArrival) {
  Start(0, {PlainLevel(kRow)}, {});
  ASSERT_TRUE(RunToAim());
  // states is the fixture's record of entered game states; it stays empty because the change is
  // refused without a flying bubble.
  states.clear();
  game->SetGameState(GGame::kResolveShot);
  EXPECT_TRUE(states.empty());
  EXPECT_EQ(GGame::kAim, game->GameState);
}

// ---- input and pausing ---------------------------------------------------------------------------

TEST_F(GameTest, PauseOnlyInTheArcadeKind) {
  Start(0, {PlainLevel(kRow)}, {});
  ASSERT_TRUE(RunToAim());
  game->OnKeyUp(kKeyPause, 0);
  EXPECT_EQ(GGame::kPlay, game->i_state);

  Start(1, {}, {PlainLevel(kRow)});
  ASSERT_TRUE(RunToAim());
  game->OnKeyUp(kKeyPause, 0);
  EXPECT_EQ(GGame::kPaused, game->i_state);
  EXPECT_TRUE(game->grid->paused);
  ASSERT_FALSE(fakes.shell.frameIntervals.empty());
  // Pausing asks the shell for a 30 frame interval with the flag true; ending the pause asks for 5
  // with false.
  EXPECT_EQ(std::make_pair(30.0, true), fakes.shell.frameIntervals.back());
  // Paused: nothing moves.
  const int state = game->GameState;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(state, game->GameState);
  // The Pause key ends the pause and starts it again.
  game->OnKeyUp(kKeyPause, 0);
  EXPECT_EQ(GGame::kPaused, game->i_state);
  // Any other key ends it.
  game->OnKeyUp('A', 0);
  EXPECT_EQ(GGame::kPlay, game->i_state);
  EXPECT_FALSE(game->grid->paused);
  EXPECT_EQ(std::make_pair(5.0, false), fakes.shell.frameIntervals.back());
  // A button ends a pause too.
  game->Pause();
  game->OnMouseUp(0, 0);
  EXPECT_EQ(GGame::kPlay, game->i_state);
}

TEST_F(GameTest, KeysWhileAimingAreNotRemembered) {
  Start(0, {PlainLevel(kRow)}, {});
  ASSERT_TRUE(RunToAim());
  Frame();
  // Key and button presses while aiming leave input_latch at -1, so nothing is carried over to a
  // later state.
  game->OnKeyDown('A', 0);
  game->OnKeyUp('A', 0);
  game->OnMouseUp(0, 0);
  EXPECT_EQ(-1, game->input_latch);
  // The turtle keys.
  for (int key : {kKeyS, kKeyD, kKeyR}) game->OnKeyDown(key, 0);
  // S, D and R, pressed above, send the turtle Leave, Dance and Regret in that order, and T makes
  // it say phrase 43.
  game->OnKeyDown(kKeyT, 0);
  EXPECT_EQ((std::vector<std::string>{"Leave", "Dance", "Regret"}), fakes.scene.turtle.calls);
  EXPECT_EQ(std::vector<int>{43}, fakes.scene.turtle.phrases);
}

TEST_F(GameTest, ACaptionThatIsNotHeldBlocksKeys) {
  Start(0, {PlainLevel(kRow)}, {});
  ASSERT_TRUE(RunToAim());
  keepCaptions = true;
  game->input_latch = 0;
  fakes.scene.captionShown = true;
  fakes.scene.captionHeld = false;
  // While a caption is shown but not held, key presses neither move the latch nor reach the
  // turtle.
  game->OnKeyDown(kKeyS, 0);
  game->OnKeyUp('A', 0);
  EXPECT_EQ(0, game->input_latch);
  EXPECT_TRUE(fakes.scene.turtle.calls.empty());
  // A held caption lets them through and is faded by the key's release.
  fakes.scene.captionHeld = true;
  game->OnKeyDown(kKeyS, 0);
  EXPECT_EQ(1, game->input_latch);
  game->OnKeyUp('A', 0);
  EXPECT_EQ(1, fakes.scene.fades);
}

TEST_F(GameTest, AClickCutsTheArcadeTurtleShort) {
  Start(1, {}, {PlainLevel(kRow), PlainLevel(kRow)});
  ASSERT_TRUE(RunToAim());
  // iLevel is set back to 0, so the click must move both iLevel and iMaxLevelArcade to 1.
  fakes.shell.options["iLevel"] = 0;
  fakes.scene.turtle.leaving = true;
  game->SetGameState(GGame::kTurtleLeaves);
  // Five frames of the leaving turtle open no screen; only the click below cuts it short.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(fakes.shell.screens.empty());
  game->OnMouseDown(0, 0);
  EXPECT_EQ(1, fakes.scene.turtle.state);
  EXPECT_EQ(1, fakes.shell.options["iLevel"]);
  EXPECT_EQ(1, fakes.shell.options["iMaxLevelArcade"]);
  EXPECT_EQ(std::vector<int>{kScreenLevelMap}, fakes.shell.screens);
  // After the last level: the final screen.
  game->OnMouseDown(0, 0);
  EXPECT_EQ(kScreenFinal, fakes.shell.screens.back());
}

// ---- the arcade kind --------------------------------------------------------------------------------

TEST_F(GameTest, ArcadeSpeedRisesWhenAColourVanishes) {
  Level l = PlainLevel({"aaaaaaaa", "bbbbbbbb", "cccccccc"}, "[0 0 0 0 0 0 0]");
  l["color_list"] = "[0 1 2 3]";
  l["min_add_speed"] = "0.000100";
  l["max_add_speed"] = "0.000300";
  l["speed_add_lines"] = "[0.000001 0.000010 0.000100 0.001000]";
  // min_speed starts as min_add_speed plus the speed_add_lines entry for the number of colours,
  // here the fourth entry, 0.001.
  Start(1, {}, {l});
  // Four colours at the start: the entry for four.
  EXPECT_NEAR(0.0001 + 0.001, game->grid->min_speed, 1e-9);
  EXPECT_TRUE(game->grid->is_arcade_mode);
  EXPECT_EQ(nullptr, game->tries);
  EXPECT_TRUE(fakes.scene.turtle.arcLayout);
  ASSERT_TRUE(RunToAim());
  // Colour 3 is not on the field: the first shot's resolution finds three.
  ShootAt(6.0, -8.0);
  ASSERT_TRUE(RunUntil([&] { return Saw({5, 6}); }));
  // After colour 3 vanishes, the entry for three colours, 0.0001, is added on top of the earlier
  // step rather than replacing it, and color_list shrinks to {0, 1, 2}.
  EXPECT_NEAR(0.0001 + 0.001 + 0.0001, game->grid->min_speed, 1e-9);
  EXPECT_EQ((std::deque<int>{0, 1, 2}), game->color_list);
}

TEST_F(GameTest, ArcadeShortSpeedListWarnsAndUsesTheLastEntry) {
  BoxCatcher boxes;
  Level l = PlainLevel(kRow);
  l["speed_add_lines"] = "[0.000200]";
  l["min_add_speed"] = "0.000100";
  l["max_add_speed"] = "0.000100";
  Start(1, {}, {l});
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ("ArcadeSpeed incorrect value !", Boxes().back());
  // The one-entry list is too short for the level's colour count, so a box warns and its last
  // entry is used: 0.0001 + 0.0002 = 0.0003.
  EXPECT_NEAR(0.0003, game->grid->min_speed, 1e-9);
  // No list at all: no step.
  l.erase("speed_add_lines");
  Start(1, {}, {l});
  EXPECT_NEAR(0.0001, game->grid->min_speed, 1e-9);
}

TEST_F(GameTest, TurtleBonusLastsLongerInTheArcade) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    if (kind == 0)
      Start(0, {PlainLevel(kRow)}, {});
    else
      Start(1, {}, {PlainLevel(kRow)});
    ASSERT_TRUE(RunToAim());
    fakes.scene.removedIcons.clear();
    game->ActivateTurtle(0);
    EXPECT_EQ(kind == 0 ? 1.0 : 12000.0, game->turtle_time);
    EXPECT_EQ(kind == 0 ? 0.0 : 1.0, game->grid->turtle_speed);
    // At 16 ms a frame, the arcade kind needs 12000 / 16 + 1 = 751 frames, 12016 ms, to pass
    // 12000, while kind 0's time of 1 ends in one frame. Both end with speed 0 and icon 9 removed.
    const int frames = kind == 0 ? 1 : 12000 / 16 + 1;
    for (int i = 0; i < frames; ++i) Frame();
    EXPECT_EQ(0.0, game->turtle_time);
    EXPECT_EQ(0.0, game->grid->turtle_speed);
    EXPECT_NE(fakes.scene.removedIcons.end(),
              std::find(fakes.scene.removedIcons.begin(), fakes.scene.removedIcons.end(), 9));
  }
}

TEST_F(GameTest, ArcadeAimChecksStopOnceTheLevelHasEnded) {
  struct Case {
    const char* name;
    bool full, clear, colourRemoved;
    int end;
    std::vector<int> stored;
  } cases[] = {
      {"clear field and a vanished colour: won", false, true, true, GGame::kWon, {14}},
      {"vanished colour only", false, false, true, GGame::kAim, {6, 4}},
      {"no free row and a vanished colour: the loss stands", true, false, true, GGame::kLost, {15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(1, {}, {PlainLevel(kRow, "[0 0 0 0 0 0 0 0]")});
    ASSERT_TRUE(RunToAim());
    if (c.clear) game->grid->ClearBubbles();
    // full fills every empty cell with a colour-1 bubble so no row is free; CollectColors then
    // refreshes new_color_list from the field before the tick.
    if (c.full)
      for (int i = 0; i < kW * kH; ++i)
        if (!game->grid->cells[i]) game->grid->cells[i] = game->grid->MakeBubbleOfKind(0, 1);
    game->grid->CollectColors(&game->new_color_list);
    game->is_color_removed = c.colourRemoved;
    states.clear();
    game->TickState();
    // When the first tick enters kColorRemoved, a second tick lets it finish, so states holds the
    // whole path to the end state.
    if (game->GameState == GGame::kColorRemoved) game->TickState();
    EXPECT_EQ(c.stored, states);
    EXPECT_EQ(c.end, game->GameState);
  }
}

TEST_F(GameTest, RussianCaptions) {
  gRussianTexts = true;
  Start(0, {PlainLevel(kRow)}, {});
  Frame();
  Frame();
  // The flag is cleared right after the two frames so other tests get the default texts. The
  // caption is compared as raw bytes ending in the level number 1.
  gRussianTexts = false;
  ASSERT_FALSE(fakes.scene.captions.empty());
  EXPECT_EQ("\xD3\xF0\xEE\xE2\xE5\xED\xFC 1", fakes.scene.captions[0]);
}

TEST_F(GameTest, ArcadeFieldScrolls) {
  Level l = PlainLevel({"aabbccaa"}, "[1 1 1 1 1]");
  l["min_add_speed"] = "0.002000";
  l["max_add_speed"] = "0.004000";
  Start(1, {}, {l});
  ASSERT_TRUE(RunToAim());
  const int lines = game->grid->m_line_count;
  // Two hundred frames at these speeds are expected to bring at least one new row, so the line
  // count grows and cell 0 is filled again.
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_GT(game->grid->m_line_count, lines);
  // New rows came in at the top.
  EXPECT_NE(nullptr, game->grid->cells[0]);
}

// At a fixed speed (no quick add, no turtle) a new row comes every cell pitch
// over the speed, the first one too, while the field moves a row's height in
// that time: no bubble lands on another.
TEST_F(GameTest, ArcadeRowsComeEveryCellPitchOverTheSpeed) {
  Level l = PlainLevel({"abcabcab"});
  l["min_add_speed"] = "0.002000";
  l["max_add_speed"] = "0.002000";
  Start(1, {}, {l});
  GGrid* grid = game->grid;
  // With a cell pitch of 2.1 and a speed of 0.002 per ms, a row should come every 2.1 / 0.002 =
  // 1050 ms. The 16 ms frame bounds the error of each measured gap.
  const double dt = 16.0, period = 2.1 / 0.002;
  const double start = grid->arcade_pos_y;
  double now = 0.0, scrollFrom = -1.0;
  int lines = grid->m_line_count;
  std::vector<double> steps;
  for (int frame = 0; frame < 2000 && steps.size() < 6; ++frame) {
    Frame(dt);
    now += dt;
    // scrollFrom is the start of the first frame in which arcade_pos_y moved, so the first gap is
    // measured from when scrolling began.
    if (scrollFrom < 0.0 && grid->arcade_pos_y != start) scrollFrom = now - dt;
    if (grid->m_line_count != lines) {
      lines = grid->m_line_count;
      steps.push_back(now);
    }
    for (int i = 0; i < kW * kH; ++i) {
      for (int j = i + 1; j < kW * kH; ++j) {
        const GBubble* a = grid->cells[i];
        const GBubble* b = grid->cells[j];
        if (!a || !b) continue;
        // After every frame, each pair of occupied cells must stay at least 0.999 of a pitch
        // apart, about 2.098.
        ASSERT_GT(std::hypot(a->x - b->x, a->y - b->y), 0.999 * 2.1)
            << "cells " << i << " and " << j << " at " << now << " ms";
      }
    }
  }
  ASSERT_GE(scrollFrom, 0.0);
  ASSERT_EQ(6u, steps.size());
  EXPECT_EQ(GGame::kAim, game->GameState);
  EXPECT_NEAR(period, steps[0] - scrollFrom, dt);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(period, steps[i] - steps[i - 1], dt) << "row " << i;
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(GameTest, HintShotsOnlyInsideTheRectangle) {
  Level l = PlainLevel({"abcabcab"}, "[0 0 0 0 0 0]");
  l["hint_numb"] = "2";
  l["hint0.m_pos_x"] = "0";
  l["hint0.m_pos_y"] = "-5";
  l["hint0.m_width"] = "4";
  l["hint0.m_height"] = "4";
  l["hint0.m_model"] = "\"hint.krz\"";
  l["hint1.m_pos_x"] = "0";
  l["hint1.m_pos_y"] = "-5";
  l["hint1.m_width"] = "4";
  l["hint1.m_height"] = "4";
  l["hint1.m_target_pos_x"] = "-1";  // a step without a shot
  l["hint1.m_model"] = "\"hint.krz\"";
  Start(0, {l}, {});
  ASSERT_TRUE(RunToAim());
  Frame();
  ASSERT_TRUE(game->grid->HasShootOrder());
  struct Try {
    double x, y;
    int hintIndex, state;
  } tries[] = {
      {5.0, -5.0, 0, GGame::kAim},  // outside
      {2.0, -5.0, 0, GGame::kAim},  // on the border is outside
      {0.0, -3.0, 0, GGame::kAim},
      {1.0, -4.0, 1, GGame::kFlight},  // inside: the shot leaves
  };
  for (const Try& t : tries) {
    // A refused point leaves hintIndex and kAim as they were; the accepted one advances hintIndex
    // to 1 and starts the flight.
    game->Shoot(t.x, t.y, true);
    EXPECT_EQ(t.hintIndex, game->grid->hintIndex) << t.x << " " << t.y;
    EXPECT_EQ(t.state, game->GameState) << t.x << " " << t.y;
  }
  // A click while the shot flies changes nothing.
  GBubble* flying = game->flyBubble;
  game->Shoot(0.0, -5.0, true);
  EXPECT_EQ(flying, game->flyBubble);
  EXPECT_EQ(1, game->grid->hintIndex);
  ASSERT_TRUE(RunToAim());
  // The second hint is a step without a shot.
  game->Shoot(0.0, -5.0, true);
  // The second hint, whose target x is -1, advances hintIndex to 2 without shooting, and that ends
  // the shoot order.
  EXPECT_EQ(2, game->grid->hintIndex);
  EXPECT_EQ(GGame::kAim, game->GameState);
  EXPECT_FALSE(game->grid->HasShootOrder());
}

TEST_F(GameTest, FogHoldsTheGame) {
  Start(0, {PlainLevel(kRow)}, {});
  fakes.scene.fogShown = true;
  // While fog is shown, Update returns false and the game stays in kStart. The first update after
  // the fog clears returns true and moves to kIntro.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(game->Update(16.0, 16.0));
  EXPECT_EQ(GGame::kStart, game->GameState);
  fakes.scene.fogShown = false;
  EXPECT_TRUE(game->Update(16.0, 16.0));
  EXPECT_EQ(GGame::kIntro, game->GameState);
}

TEST_F(GameTest, ADemoPlaysOnSilently) {
  Start(0, {PlainLevel(kRow), PlainLevel({"aabbccaa"}), PlainLevel({"ccaabb"})}, {});
  ASSERT_TRUE(RunToAim());
  fakes.sound.played.clear();
  const size_t musicCalls = fakes.music.calls.size();
  game->StartDemo();
  int starts = 0, shots = 0;
  // Over 20000 frames, every one of them in kDemo, the demo must bring more than 20 flights and
  // more than one level start, yet no sound, no music call and no screen.
  for (int i = 0; i < 20000; ++i) {
    const int before = game->GameState;
    Frame();
    if (game->GameState == GGame::kStart && before != GGame::kStart) ++starts;
    if (game->GameState == GGame::kFlight && before != GGame::kFlight) ++shots;
    ASSERT_EQ(GGame::kDemo, game->i_state);
  }
  EXPECT_GT(shots, 20);
  EXPECT_GT(starts, 1);  // the demo goes on to further levels
  EXPECT_TRUE(fakes.sound.played.empty());
  EXPECT_EQ(musicCalls, fakes.music.calls.size());
  EXPECT_TRUE(fakes.shell.screens.empty());
}

}  // namespace
}  // namespace game_test
