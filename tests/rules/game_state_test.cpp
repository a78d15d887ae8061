// The game's state machine on fixture levels with scripted shots.
#include <algorithm>

#include "rules/game_fixture.h"

namespace game_test {
namespace {

// Row 0 full of colour 0: any shot of colour 0 up the middle clears it.
const std::vector<std::string> kOneRow = {"aaaaaaaa"};
// Every colour of the level, no group: shots of colour 0 miss.
const std::vector<std::string> kMixedRow = {"abcbcbcb"};

using Script = std::function<void(GameTest&)>;

struct StateCase {
  const char* name;
  int kind;
  Level level;
  Script play;
  std::vector<int> expected;  // states seen in this order
  std::vector<std::string> captions;
  int screen;  // the last screen asked for, -1 none
};

class StateMachine : public GameTest, public ::testing::WithParamInterface<int> {};

std::vector<StateCase> Cases() {
  std::vector<StateCase> cases;
  {
    // A shot of the right colour clears the field: won, the level map next.
    Level l = PlainLevel(kOneRow, "[0 0 0 0]");
    l["level_title"] = "\"Fixture\"";
    cases.push_back({"strategy won", 0, l,
                     [](GameTest& t) {
                       t.ShootUp();
                       t.RunUntil([&] { return !t.fakes.shell.screens.empty(); });
                     },
                     {0, 1, 4, 9, 5, 14, 2, 12},
                     {"Fixture", "Level completed!"},
                     kScreenLevelMap});
  }
  {
    // Two misses with one try: lines come in, too many for the field: lost.
    Level l = PlainLevel(kMixedRow, "[0 0 0 0]");
    l["try_left"] = "[1 1 1]";
    l["num_add_lines"] = "[20]";
    cases.push_back({"strategy lost after the tries", 0, l,
                     [](GameTest& t) {
                       t.ShootAt(6.0, -8.0);
                       t.ShootAt(6.0, -8.0);
                       t.RunUntil([&] { return t.game->GameState == GGame::kGameOver; });
                       t.Frame();
                       t.game->OnKeyDown('A', 0);
                       t.Frame();
                     },
                     {0, 1, 4, 9, 5, 7, 4, 9, 5, 7, 10, 15, 2, 13, 3},
                     {"LEVEL 1", "GAME OVER!"},
                     kScreenFinal});
  }
  {
    // The lines fit: after the tries the field moves down and aiming goes on.
    Level l = PlainLevel(kMixedRow, "[0 0 0 0]");
    l["try_left"] = "[0 0 0]";
    l["num_add_lines"] = "[1]";
    cases.push_back({"strategy lines added", 0, l,
                     [](GameTest& t) {
                       t.ShootAt(6.0, -8.0);
                       t.RunToAim();
                     },
                     {0, 1, 4, 9, 5, 7, 10, 4},
                     {"LEVEL 1"},
                     -1});
  }
  {
    // A bonus level ends won when its time runs out while aiming.
    Level l = PlainLevel(kOneRow, "[1 1 1 1]");
    l["is_bonus_level"] = "1";
    l["max_level_time"] = "1";
    cases.push_back({"strategy bonus level times out", 0, l,
                     [](GameTest& t) {
                       t.RunUntil([&] { return t.game->GameState == GGame::kLevelEnd; }, 400);
                       t.RunUntil([&] { return !t.fakes.shell.screens.empty(); });
                     },
                     {0, 1, 4, 14, 2, 12},
                     {"LEVEL 1", "Good job! Let's keep going!"},
                     kScreenLevelMap});
  }
  {
    // Arcade: a miss goes straight back to aiming; a clear field wins, and
    // the turtle leaves before the level map.
    Level l = PlainLevel(kOneRow, "[1 0 0 0 0]");
    cases.push_back({"arcade miss then won", 1, l,
                     [](GameTest& t) {
                       t.ShootUp();
                       t.RunToAim();
                       t.ShootUp();
                       t.RunUntil([&] { return !t.fakes.shell.screens.empty(); });
                     },
                     {0, 1, 4, 9, 5, 4, 9, 5, 14, 2, 11},
                     {"LEVEL 1", "Level completed!"},
                     kScreenLevelMap});
  }
  {
    // Arcade: the field full down to the bottom row leaves no free row: lost.
    std::vector<std::string> rows(kH, "aaaaaaaa");
    Level l = PlainLevel(rows, "[1 1 1 1]");
    cases.push_back({"arcade no free row", 1, l,
                     [](GameTest& t) {
                       t.RunUntil([&] { return t.game->GameState == GGame::kGameOver; });
                     },
                     {0, 1, 15, 2, 13, 3},
                     {"LEVEL 1", "GAME OVER!"},
                     -1});
  }
  {
    // Arcade bonus level: the time runs out while aiming.
    Level l = PlainLevel(kOneRow, "[1 1 1 1]");
    l["is_bonus_level"] = "1";
    l["max_level_time"] = "1";
    cases.push_back({"arcade bonus level times out", 1, l,
                     [](GameTest& t) {
                       t.RunUntil([&] { return !t.fakes.shell.screens.empty(); });
                     },
                     {0, 1, 4, 14, 2, 11},
                     {"LEVEL 1", "Good job! Let's keep going!"},
                     kScreenLevelMap});
  }
  return cases;
}

TEST_P(StateMachine, FollowsTheTable) {
  const StateCase c = Cases()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  std::vector<Level> one = {c.level, c.level};
  if (c.kind == 0)
    Start(0, one, {});
  else
    Start(1, {}, one);
  c.play(*this);
  std::string seen;
  for (int s : states) seen += std::to_string(s) + " ";
  EXPECT_TRUE(Saw(c.expected)) << seen;
  // Never more states than the script asks for at the start.
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(0, states[0]);
  EXPECT_EQ(1, states[1]);
  EXPECT_EQ(c.captions, fakes.scene.captions);
  const int lastScreen = fakes.shell.screens.empty() ? -1 : fakes.shell.screens.back();
  if (c.screen == kScreenFinal) {
    // The finished game asks for the final screen at every update.
    EXPECT_EQ(GGame::kFinishedGame, game->i_state);
    Frame();
    EXPECT_EQ(kScreenFinal, fakes.shell.screens.back());
  } else {
    EXPECT_EQ(c.screen, lastScreen) << seen;
  }
}

INSTANTIATE_TEST_SUITE_P(Game, StateMachine, ::testing::Range(0, 7));

TEST_F(GameTest, WonLevelSoundsMusicAndOptions) {
  Level l = PlainLevel(kOneRow, "[0 0 0 0]");
  Start(0, {l, l}, {});
  fakes.shell.options["iLevel"] = 0;
  ShootUp();
  ASSERT_TRUE(RunUntil([&] { return !fakes.shell.screens.empty(); }));
  EXPECT_TRUE(gLastLevelWon);
  const std::vector<int>& played = fakes.sound.played;
  EXPECT_NE(played.end(), std::find(played.begin(), played.end(), 42));  // intro
  EXPECT_NE(played.end(), std::find(played.begin(), played.end(), 40));  // won
  // Not the last level: music 1 (piece 0).
  EXPECT_EQ(0, fakes.music.current);
  EXPECT_EQ(1, fakes.shell.options["iLevel"]);
  EXPECT_EQ(1, fakes.shell.options["iMaxLevelStrategy"]);
  EXPECT_EQ(kScreenLevelMap, fakes.shell.screens.back());
  EXPECT_EQ(1, static_cast<int>(std::count(fakes.scene.turtle.calls.begin(), fakes.scene.turtle.calls.end(), "Dance")));
}

TEST_F(GameTest, LostGameDeletesItsSaveAfterAKey) {
  Level l = PlainLevel(kOneRow, "[1 1 1 1]");
  l["try_left"] = "[0 0 0]";
  l["num_add_lines"] = "[20]";
  Start(0, {l}, {});
  ASSERT_TRUE(game->Save(game->SlotPath().c_str()));
  ASSERT_TRUE(game->HasSave());
  ShootUp();
  ASSERT_TRUE(RunUntil([&] { return game->GameState == GGame::kGameOver; }));
  EXPECT_FALSE(gLastLevelWon);
  // Waits for a key; a key in game over does not change game_over.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(GGame::kGameOver, game->GameState);
  EXPECT_TRUE(game->game_over);
  game->OnMouseUp(0, 0);
  Frame();
  EXPECT_TRUE(game->game_over);
  EXPECT_EQ(GGame::kFinishedGame, game->i_state);
  EXPECT_FALSE(game->HasSave());
  // A finished game is never saved.
  game->SaveToSlot();
  EXPECT_FALSE(game->HasSave());
  // Music 3 (piece 2) for the lost level.
  EXPECT_EQ(2, fakes.music.current);
}

TEST_F(GameTest, IntroWaitsForTheFieldThenThirtyFrames) {
  Level l = PlainLevel(kOneRow, "[0 0 0 0]");
  Start(0, {l}, {});
  int frames = 0;
  while (game->GameState != GGame::kAim && frames < 200) {
    Frame();
    ++frames;
  }
  // Frame 1: 0 -> 1; then the filled field stops; then 30 frames of intro.
  EXPECT_GE(frames, 31);
  EXPECT_LE(frames, 35);
}

// The game comes to the scene with its gun hidden, in either kind, even when
// the gun was shown before.
TEST_F(GameTest, AttachingToTheSceneHidesTheGun) {
  Level l = PlainLevel(kOneRow, "[0 0 0 0]");
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    Start(kind, {l}, {l});
    ASSERT_TRUE(RunToAim());
    auto* gun = static_cast<rules_fakes::FakeGunVisual*>(game->gun->visual);
    ASSERT_TRUE(gun->visible);
    gun->calls.clear();
    game->AttachToScene();
    EXPECT_FALSE(gun->visible);
    const auto hide = std::find(gun->calls.begin(), gun->calls.end(), "SetVisible 0");
    const auto attach = std::find(gun->calls.begin(), gun->calls.end(), "AttachToScene");
    EXPECT_TRUE(hide < attach && attach != gun->calls.end());
  }
}

TEST_F(GameTest, DemoIntroWaitsAtMostTheCountdown) {
  Level l = PlainLevel(kOneRow, "[0 0 0 0]");
  Start(0, {l}, {});
  game->SetIState(GGame::kDemo);
  // A field that never stops: the countdown ends the wait.
  game->StartLevel(0);
  gDemoCountdown = 100;
  int frames = 0;
  while (game->GameState != GGame::kAim && frames < 300) {
    game->grid->GridState = GGrid::kAppear;  // never idle
    game->grid->vBornBubbles.assign(1, 70);
    game->grid->AppearTime = 1000;
    Frame();
    ++frames;
  }
  EXPECT_GE(frames, 100 + 30);
  EXPECT_LE(frames, 100 + 30 + 3);
}

TEST_F(GameTest, MissWithATryLeftAimsAgainInTheSameFrame) {
  Level l = PlainLevel(kMixedRow, "[0 0 0 0]");
  Start(0, {l}, {});
  ShootAt(6.0, -8.0);
  ASSERT_TRUE(RunUntil([&] { return game->GameState != GGame::kFlight; }));
  ASSERT_TRUE(RunUntil([&] { return game->GameState != GGame::kResolveShot; }));
  EXPECT_EQ(GGame::kMiss, game->GameState);
  // The next frame uses a try, aims again and runs the aim tick.
  game->input_latch = 5;
  Frame();
  EXPECT_EQ(GGame::kAim, game->GameState);
  EXPECT_EQ(-1, game->input_latch);
  EXPECT_EQ(4, game->tries->TryLeft);
}

TEST_F(GameTest, AimWithoutAFreeRowIsNeverEntered) {
  Level l = PlainLevel(kOneRow, "[1 1 1 1]");
  Start(0, {l}, {});
  ASSERT_TRUE(RunToAim());
  for (int i = 0; i < kW * kH; ++i)
    if (!game->grid->cells[i]) game->grid->cells[i] = game->grid->MakeBubbleOfKind(0, 1);
  states.clear();
  game->SetGameState(GGame::kAim);
  EXPECT_EQ((std::vector<int>{GGame::kLost}), states);
  EXPECT_EQ(GGame::kLost, game->GameState);

  game->is_bonus_level = true;
  states.clear();
  game->SetGameState(GGame::kAim);
  EXPECT_EQ((std::vector<int>{GGame::kWon}), states);
}

TEST_F(GameTest, ARefusedPlacementEndsTheLevel) {
  Level l = PlainLevel(kOneRow, "[1 1 1 1]");
  Start(0, {l}, {});
  ShootUp();
  // The field fills up while the shot flies: no cell takes it.
  for (int i = 0; i < kW * kH; ++i)
    if (!game->grid->cells[i]) game->grid->cells[i] = game->grid->MakeBubbleOfKind(0, 2);
  ASSERT_TRUE(RunUntil([&] { return game->GameState != GGame::kFlight; }, 600));
  std::string seen;
  for (int s : states) seen += std::to_string(s) + " ";
  EXPECT_TRUE(game->game_over) << seen;
  EXPECT_TRUE(Saw({9, 15})) << seen;
  ASSERT_TRUE(RunUntil([&] { return game->GameState == GGame::kGameOver; }));
}

TEST_F(GameTest, UnknownStatesDoNotHang) {
  Level l = PlainLevel(kOneRow, "[1 1 1 1]");
  Start(0, {l}, {});
  ASSERT_TRUE(RunToAim());
  for (int bad : {16, -1, 1000}) {
    game->GameState = bad;
    EXPECT_TRUE(game->Update(16.0, 16.0));
    EXPECT_GE(game->GameState, 0);
    EXPECT_LE(game->GameState, 15);
  }
}

TEST_F(GameTest, ColourRemovedRefillsTheColoursAndPushesLines) {
  // Colour 2 is not on the field: after the first shot it is gone.
  Level l = PlainLevel({"aaaaaaab", "bbbbbbbb"}, "[0 0 0 0 0]");
  l["try_left"] = "[3 4 5]";
  Start(0, {l}, {});
  ShootUp();
  ASSERT_TRUE(RunToAim());
  EXPECT_TRUE(Saw({9, 5, 6, 10, 4}));
  EXPECT_EQ((std::deque<int>{0, 1}), game->color_list);
  EXPECT_EQ(4, game->tries->OriginalMaxTryLeft);
  const std::vector<int>& played = fakes.sound.played;
  EXPECT_NE(played.end(), std::find(played.begin(), played.end(), 12));
}

}  // namespace
}  // namespace game_test
