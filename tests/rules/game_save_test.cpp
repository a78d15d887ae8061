// Saved games: round trips, the key set, hostile files, the slots and the
// demo's temporary save.
#include <set>

#include "foundation/orandom.h"
#include "game/rules/gautoplay.h"
#include "game/rules/gpbubble.h"
#include "platform/oplatform.h"
#include "rules/game_fixture.h"

namespace game_test {
namespace {

// Four full rows of colours 0..2; MaskEx fills rows 4..11 with empty cells, so shots have room to
// land and score.
const std::vector<std::string> kField = {"aabbccaa", "bbccaabb", "ccaabbcc", "abcabcab"};

Level OpenLevel() {
  Level l = PlainLevel(kField);
  l.erase("shoot_order_color");
  // Non-zero add-line speeds, unlike PlainLevel's zeros, let an arcade field scroll between shots;
  // the mid-scroll check in the round-trip test depends on it.
  l["speed_add_lines"] = "[0.000010 0.000020 0.000030]";
  l["min_add_speed"] = "0.000300";
  l["max_add_speed"] = "0.000900";
  return l;
}

// The entries of a save, bubble places left out (the loaded bubbles sit
// exactly on their cells).
std::map<std::string, std::string> Entries(const std::string& text, bool withPlaces = false) {
  // Parsing keys every entry by its full dotted path, such as "Game.Grid.bubbles.Bubble3.x", and
  // that path is what the returned map uses as its key.
  OPropertySet set;
  set.Parse(text.c_str());
  std::map<std::string, std::string> out;
  for (const auto& kv : set.entries) {
    const std::string& k = kv.first;
    // A place is a key under ".Grid.bubbles." ending in ".x" or ".y":
    // "Game.Grid.bubbles.Bubble3.x" counts, "Game.Grid.bubbles.Bubble3.Color" does not. The size
    // check keeps compare inside the key.
    const bool place = k.find(".Grid.bubbles.") != std::string::npos &&
                       (k.size() > 2 && (k.compare(k.size() - 2, 2, ".x") == 0 || k.compare(k.size() - 2, 2, ".y") == 0));
    // Places are dropped by default; SaveHoldsExactlyTheGameKeys passes true so that it sees every
    // key.
    if (place && !withPlaces) continue;
    out[k] = kv.second.value;
  }
  return out;
}

// One frame of a game played by the demo player's aim, as a line of text.
class Player {
 public:
  explicit Player(GameTest* t) : t_(t) {}
  // Each call is one frame of play, and the returned line lets two runs be compared frame by
  // frame.
  std::string Step() {
    GGame& g = *t_->game;
    // Because of short-circuiting, wait_ only counts frames where the gun is ready in aim; on the
    // fourth such frame it is 4 > 3 and a shot is fired at the demo target, then the count starts
    // over.
    if (g.GameState == GGame::kAim && g.gun->IsReady() && ++wait_ > 3) {
      const GPoint p = g.ChooseDemoTarget();
      g.Shoot(p.x, p.y, true);
      wait_ = 0;
    }
    t_->Frame();
    // State, score, then both gun colours with no space between, then one character per cell:
    // state 9, score 30, colours 0 and 2 give "9 30 02 " and the field follows.
    std::string line = std::to_string(g.GameState) + " " + std::to_string(g.GetScore()) + " " +
                       std::to_string(g.gun->current_color) + std::to_string(g.gun->next_color) + " ";
    // An empty cell gives '.', a bubble 'a' plus its colour, so 'a'..'c' for this level's colours
    // 0..2.
    for (GBubble* b : g.grid->cells) line += b ? static_cast<char>('a' + b->GetColor()) : '.';
    return line;
  }

 private:
  GameTest* t_;
  int wait_ = 0;
};

std::vector<std::string> Play(GameTest* t, int frames, uint32_t seed) {
  // Seeding the game's random source first means two games in the same state draw the same numbers
  // and so should produce identical traces.
  GameRandom().Seed(seed);
  Player p(t);
  std::vector<std::string> trace;
  for (int i = 0; i < frames; ++i) trace.push_back(p.Step());
  return trace;
}

// The parameter is the kind passed to Start and MakeGame: 0 builds a GGame, 1 a GGameArcade.
class SaveTest : public GameTest, public ::testing::WithParamInterface<int> {};

// Mid-level, idle: save, load into a new game, both go on alike.
TEST_P(SaveTest, LoadedGameContinuesIdentically) {
  const int kind = GetParam();
  if (kind == 0)
    Start(0, {OpenLevel()}, {});
  else
    Start(1, {}, {OpenLevel()});
  // Play a few shots first (not so many that the level is won).
  Play(this, 150, 7);
  ASSERT_TRUE(RunToAim());
  // Saving only when the grid is idle and the game aims keeps grid animations out of the first
  // save.
  ASSERT_TRUE(RunUntil([&] { return game->grid->GetState() == GGrid::kIdle && game->GameState == GGame::kAim; }));
  if (kind == 1) {
    // The arcade scroll offset must differ from -GridDistance, so the saved state holds a field
    // between scroll positions.
    EXPECT_NE(0.0, game->grid->arcade_pos_y + GridDistance);  // mid-scroll
  }
  const std::string file = "game_test_saves/a.sav";
  ASSERT_TRUE(game->Save(file.c_str()));
  const std::string textA = SaveText(file);

  // The original is kept alive so it can later be replayed against a loaded copy from the same
  // point.
  std::unique_ptr<GGame> original = std::move(game);
  game = MakeGame(kind);
  ASSERT_TRUE(game->Load(file.c_str()));
  ASSERT_TRUE(game->Save("game_test_saves/b.sav"));
  const std::string textB = SaveText("game_test_saves/b.sav");
  // The first save and the save of the loaded game are compared without bubble places; the next
  // save of a loaded game must match the text exactly.
  EXPECT_EQ(Entries(textA), Entries(textB));
  // Loading again changes nothing at all.
  std::unique_ptr<GGame> loaded = std::move(game);
  game = MakeGame(kind);
  ASSERT_TRUE(game->Load("game_test_saves/b.sav"));
  ASSERT_TRUE(game->Save("game_test_saves/c.sav"));
  EXPECT_EQ(textB, SaveText("game_test_saves/c.sav"));
  // Both games have tries or neither does; only the strategy kind saves TryLeft keys.
  EXPECT_EQ(original->tries != nullptr, game->tries != nullptr);
  if (game->tries) {
    EXPECT_EQ(original->tries->TryLeft, game->tries->TryLeft);
  }

  // The same seed: the same next frames.
  game = std::move(loaded);
  // The loaded copy plays first, then the original, both from seed 99; game is swapped because
  // Frame and Player act on the fixture's game.
  const std::vector<std::string> fromLoad = Play(this, 400, 99);
  game = std::move(original);
  const std::vector<std::string> fromOriginal = Play(this, 400, 99);
  ASSERT_EQ(fromOriginal.size(), fromLoad.size());
  // Shots were fired and scored in the frames compared.
  int flying = 0;
  // Frames whose line starts with state 9, the flight state, count as frames with a bubble flying.
  for (const std::string& f : fromLoad) flying += f.compare(0, 2, "9 ") == 0;
  EXPECT_GT(flying, 10);
  // The first six characters hold the state and score; a difference shows that the compared frames
  // really changed the game.
  EXPECT_NE(fromLoad.front().substr(0, 6), fromLoad.back().substr(0, 6));
  // The first frame where the runs differ stops the test and is named by its index.
  for (size_t i = 0; i < fromLoad.size(); ++i) ASSERT_EQ(fromOriginal[i], fromLoad[i]) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Game, SaveTest, ::testing::Values(0, 1));

TEST_F(GameTest, ShotInFlightIsFiredAgainAfterALoad) {
  Level l = OpenLevel();
  l["shoot_order_color"] = "[0 0 0 0]";
  // Every shot is colour 0 carrying bonus 2, which the loaded flying bubble must report as
  // kBonusMultiplyScore.
  l["shoot_order_bonus"] = "[2 2 2 2]";  // a multiplier bonus in flight
  Start(0, {l}, {});
  ShootAt(3.0, -6.0);
  // Three frames after firing the bubble is still in the air when the save is taken.
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(GGame::kFlight, game->GameState);
  ASSERT_TRUE(game->Save("game_test_saves/f.sav"));
  const std::string text = SaveText("game_test_saves/f.sav");
  EXPECT_NE(std::string::npos, text.find("FlyBubble"));
  // The original finishes its shot first; the kind of every cell then becomes the reference for
  // the loaded game.
  RunUntil([&] { return game->GameState != GGame::kFlight; });
  std::vector<std::string> cellsOriginal;
  // An empty cell is recorded as "." and a full one by its kind, so both where the shot landed and
  // its bonus are compared.
  for (GBubble* b : game->grid->cells) cellsOriginal.push_back(b ? std::to_string(b->GetKind()) : ".");

  game = MakeGame(0);
  ASSERT_TRUE(game->Load("game_test_saves/f.sav"));
  ASSERT_NE(nullptr, game->flyBubble);
  EXPECT_EQ(kBonusMultiplyScore, game->flyBubble->GetKind());
  EXPECT_EQ(GGame::kFlight, game->GameState);
  ASSERT_TRUE(RunUntil([&] { return game->GameState != GGame::kFlight; }));
  std::vector<std::string> cellsLoaded;
  for (GBubble* b : game->grid->cells) cellsLoaded.push_back(b ? std::to_string(b->GetKind()) : ".");
  // Re-firing the saved shot must leave the same cells as the original flight did.
  EXPECT_EQ(cellsOriginal, cellsLoaded);
}

TEST_F(GameTest, SaveHoldsExactlyTheGameKeys) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    // Each kind starts afresh, since Start reloads the config and replaces the game.
    if (kind == 0)
      Start(0, {OpenLevel()}, {});
    else
      Start(1, {}, {OpenLevel()});
    ASSERT_TRUE(RunToAim());
    ASSERT_TRUE(game->Save("game_test_saves/k.sav"));
    const std::string text = SaveText("game_test_saves/k.sav");
    std::set<std::string> keys;
    for (const auto& kv : Entries(text, true))
      if (kv.first.find(".Grid.") == std::string::npos) keys.insert(kv.first);
    std::set<std::string> expected = {
        "Game.Gun.current_color", "Game.Gun.next_color", "Game.Gun.recharge_color",
        "Game.Gun.current_bonus", "Game.Gun.next_bonus", "Game.Gun.recharge_bonus",
        "Game.LevelNumber", "Game.i_state", "Game.GameState", "Game.FlyBubblePos",
        "Game.multiply_score_coeff", "Game.multiply_score_turns", "Game.show_path_bonus_turns",
        "Game.lines_to_appear", "Game.ShowPathBonusCoeff", "Game.DoubleScoreBonusCoeff",
        "Game.is_shoot_resultative", "Game.turtle_time", "Game.is_ok_game", "Game.game_over",
        "Game.is_sniper_mode", "Game.finish_level_bonus_activated", "Game.Score", "Game.is_color_removed",
        "Game.color_list", "Game.new_color_list"};
    // Only the strategy kind saves tries, matching the tries check in the round-trip test.
    if (kind == 0) {
      expected.insert("Game.TryLeft.TryLeft");
      expected.insert("Game.TryLeft.MaxTryLeft");
      expected.insert("Game.TryLeft.OriginalMaxTryLeft");
    }
    EXPECT_EQ(expected, keys);
    const auto e = Entries(text, true);
    EXPECT_EQ("0", e.at("Game.game_over"));
    // Floats are written with six decimals and colour lists as bracketed numbers separated by
    // spaces.
    EXPECT_EQ("0.000000", e.at("Game.turtle_time"));
    EXPECT_EQ("[0 1 2]", e.at("Game.color_list"));
    EXPECT_EQ("[]", e.at("Game.new_color_list"));
    EXPECT_EQ(std::string::npos, text.find("//"));
  }
}

enum class Expect { kNewGameAtZero, kFreshLevel, kLoadedAim };

struct HostileCase {
  const char* name;
  // Each case uses exactly one of the two: change edits the parsed save and writes it back,
  // breakFile damages the enciphered file itself.
  std::function<void(OPropertySet&)> change;  // null: the file itself is broken
  std::function<void(const std::string&)> breakFile;
  Expect expect;
};

// Rewrites the edited set under the save key, so a hostile case differs from a real save only in
// the values it changed.
void WriteSet(OPropertySet& set, const std::string& path) {
  std::string text;
  set.Write(&text);
  ASSERT_TRUE(SaveEncryptedFile(path.c_str(), text, kSavedGameKey, kFileKeyLength));
}

TEST_F(GameTest, HostileSavesReachADefinedState) {
  std::vector<Level> levels = {OpenLevel(), OpenLevel(), OpenLevel()};
  const std::vector<HostileCase> cases = {
      {"missing file", nullptr, [](const std::string& p) { platform::RemoveFile(p); }, Expect::kNewGameAtZero},
      {"wrong key", nullptr,
       [](const std::string& p) {
         std::string text;
         ASSERT_TRUE(LoadEncryptedFile(p.c_str(), &text, kSavedGameKey, 8));
         // The text is enciphered again under the options key, so only the key is wrong.
         ASSERT_TRUE(SaveEncryptedFile(p.c_str(), text, kOptionsKey, 8));
       },
       Expect::kNewGameAtZero},
      {"flipped bit", nullptr,
       [](const std::string& p) {
         std::vector<unsigned char> bytes;
         ASSERT_TRUE(platform::ReadWholeFile(p, &bytes));
         // Flipping one bit of the middle byte damages the file while keeping its length.
         bytes[bytes.size() / 2] ^= 0x10;
         ASSERT_TRUE(platform::WriteFileAtomically(p, bytes.data(), bytes.size()));
       },
       Expect::kNewGameAtZero},
      {"state 16", [](OPropertySet& s) { s.SetInt("Game.GameState", 16); }, nullptr, Expect::kFreshLevel},
      {"state -3", [](OPropertySet& s) { s.SetInt("Game.GameState", -3); }, nullptr, Expect::kFreshLevel},
      {"other field width", [](OPropertySet& s) { s.SetInt("Game.Grid.Field_W", 9); }, nullptr, Expect::kFreshLevel},
      {"field bubble of colour 99", [](OPropertySet& s) { s.SetInt("Game.Grid.bubbles.Bubble0.Color", 99); },
       nullptr, Expect::kFreshLevel},
      {"flight without a bubble", [](OPropertySet& s) { s.SetInt("Game.GameState", 9); }, nullptr, Expect::kLoadedAim},
      {"flying bubble of kind 12",
       [](OPropertySet& s) {
         s.SetInt("Game.GameState", 9);
         s.SetInt("Game.FlyBubble.Bubble0.BonusID", 12);
         s.SetInt("Game.FlyBubble.Bubble0.Color", 0);
         s.SetFloat("Game.FlyBubble.Bubble0.x", 0.0f);
         s.SetFloat("Game.FlyBubble.Bubble0.y", 5.0f);
         s.SetInt("Game.FlyBubble.Bubble0.state", 4);
       },
       nullptr, Expect::kLoadedAim},
      {"colour 99",
       [](OPropertySet& s) {
         // A colour outside the level's list together with an out-of-range fly position; the load
         // must drop 99 and reset the position to -1.
         const int bad[] = {0, 99, 1};
         s.SetIntArray("Game.color_list", bad, 3);
         s.SetInt("Game.FlyBubblePos", 100000);
       },
       nullptr, Expect::kLoadedAim},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts at level 1 of three, so a failed load that restarts level 1 can be told
    // apart from a new game at level 0.
    Start(0, levels, {}, 1);
    ASSERT_TRUE(RunToAim());
    const std::string path = "game_test_saves/h.sav";
    ASSERT_TRUE(game->Save(path.c_str()));
    if (c.change) {
      std::string text = SaveText(path);
      OPropertySet set;
      set.Parse(text.c_str());
      c.change(set);
      WriteSet(set, path);
    } else {
      c.breakFile(path);
    }
    // The fresh game goes straight to Load with no NewGame, so every outcome comes from Load
    // alone.
    game = MakeGame(0);
    const bool loaded = game->Load(path.c_str());
    switch (c.expect) {
      case Expect::kNewGameAtZero:
        EXPECT_FALSE(loaded);
        EXPECT_EQ(0, game->LevelNumber);
        EXPECT_EQ(GGame::kStart, game->GameState);
        break;
      case Expect::kFreshLevel:
        EXPECT_FALSE(loaded);
        EXPECT_EQ(1, game->LevelNumber);
        EXPECT_EQ(GGame::kStart, game->GameState);
        break;
      case Expect::kLoadedAim:
        EXPECT_TRUE(loaded);
        EXPECT_EQ(GGame::kAim, game->GameState);
        EXPECT_EQ(nullptr, game->flyBubble);
        // c.name is a const char*, so it is wrapped in std::string to compare the text.
        if (c.name == std::string("colour 99")) {
          EXPECT_EQ((std::deque<int>{0, 1}), game->color_list);
        }
        EXPECT_EQ(-1, game->FlyBubblePos);
        break;
    }
    // Plays on without hanging.
    for (int i = 0; i < 200; ++i) Frame();
    // After 200 more frames the state must still be one of 0..15.
    EXPECT_GE(game->GameState, 0);
    EXPECT_LE(game->GameState, 15);
  }
}

TEST_F(GameTest, SlotsAndLevelsBeyondTheConfiguration) {
  Start(0, {OpenLevel(), OpenLevel(), OpenLevel(), OpenLevel()}, {});
  // The slot path is the fixture's save folder followed by game0.sav.
  EXPECT_EQ("game_test_saves/game0.sav", game->SlotPath());
  // Deleting first keeps a slot left over from an earlier test from counting.
  game->DeleteSave();
  EXPECT_FALSE(game->HasSave());
  ASSERT_TRUE(RunToAim());
  // A score of 77 goes into the slot and must come back as gLastGameScore on loading it.
  game->score.SetValue(77);
  game->SaveToSlot();
  EXPECT_TRUE(game->HasSave());

  // A level number past the end loads the level it maps to and keeps it.
  OPropertySet set;
  set.Parse(SaveText(game->SlotPath()).c_str());
  // 13 lies past the four configured levels.
  set.SetInt("Game.LevelNumber", 13);
  WriteSet(set, game->SlotPath());
  game = MakeGame(0);
  gLastGameScore = 0;
  ASSERT_TRUE(game->LoadFromSlot());
  EXPECT_EQ(77, gLastGameScore);
  // 4 levels: h = 1, s = 1, 1 + 13 % 1 = 1.
  EXPECT_EQ(1, game->LevelNumber);
  // The option keeps the saved level number 13, while LevelNumber holds the level it maps to.
  EXPECT_EQ(13, fakes.shell.options["iLevel"]);
  game->DeleteSave();
  EXPECT_FALSE(game->HasSave());
  // A second delete finds no file and must not fail.
  game->DeleteSave();  // a missing file is no error
}

TEST_F(GameTest, APausedArcadeGameLoadsPaused) {
  Level l = OpenLevel();
  Start(1, {}, {l});
  ASSERT_TRUE(RunToAim());
  game->Pause();
  ASSERT_TRUE(game->Save("game_test_saves/p.sav"));
  game = MakeGame(1);
  ASSERT_TRUE(game->Load("game_test_saves/p.sav"));
  // Both the game's paused state and the grid's paused flag come back from the save.
  EXPECT_EQ(GGame::kPaused, game->i_state);
  EXPECT_TRUE(game->grid->paused);
  const double y = game->grid->arcade_pos_y;
  for (int i = 0; i < 50; ++i) Frame();
  // While paused, the arcade field must not scroll; after a mouse-up unpauses it, the scroll must
  // move again.
  EXPECT_EQ(y, game->grid->arcade_pos_y);
  game->OnMouseUp(0, 0);
  EXPECT_FALSE(game->grid->paused);
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_NE(y, game->grid->arcade_pos_y);
}

TEST_F(GameTest, DemoRoundTripRestoresThePlayersGame) {
  Start(0, {OpenLevel(), OpenLevel()}, {});
  Play(this, 200, 3);
  ASSERT_TRUE(RunUntil([&] { return game->GameState == GGame::kAim && game->grid->GetState() == GGrid::kIdle; }));
  // The same score in the game and in gLastGameScore lets the test see whether the demo touches
  // either.
  game->score.SetValue(41);
  gLastGameScore = 41;
  // This save is compared with one taken after the demo ends; the two must match entry for entry.
  ASSERT_TRUE(game->Save("game_test_saves/before.sav"));
  game->StartDemo();
  EXPECT_TRUE(gDemoActive);
  EXPECT_EQ(GGame::kDemo, game->i_state);
  // The demo starts its own score at 0.
  EXPECT_EQ(0, game->GetScore());
  // The demo plays by itself: its first shot leaves at count 41.
  int frames = 0;
  // The demo gets at most 600 frames to fire its first shot on its own.
  while (game->GameState != GGame::kFlight && frames < 600) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(GGame::kFlight, game->GameState);
  EXPECT_EQ(41, gLastGameScore);  // the demo's score is not the player's
  // A key ends the demo.
  game->OnKeyDown('A', 0);
  EXPECT_FALSE(gDemoActive);
  EXPECT_EQ(GGame::kPlay, game->i_state);
  EXPECT_EQ(41, gLastGameScore);
  ASSERT_TRUE(game->Save("game_test_saves/after.sav"));
  // Apart from bubble places, the player's game after the demo equals the game saved before it.
  EXPECT_EQ(Entries(SaveText("game_test_saves/before.sav")), Entries(SaveText("game_test_saves/after.sav")));
}

// The timer-bomb, colour-destroy and explode-bombs weights are the level's,
// not the save's: they come back after a load and after a demo.
TEST_F(GameTest, BonusWeightsOfTheLevelComeBackAfterALoadAndAfterADemo) {
  Level bonuses = OpenLevel();
  bonuses["timer_bomb_coeff"] = "111";
  bonuses["destroy_color_bonus_coeff"] = "222";
  bonuses["explode_bombs_bonus_coeff"] = "333";
  // Only the second level sets the three weights, and play starts on it.
  Start(0, {OpenLevel(), bonuses}, {}, 1);
  ASSERT_TRUE(RunToAim());
  // The lambda reads the grid's three weights at the moment it is called, not once.
  auto weights = [&] {
    const GGrid& g = *game->grid;
    return std::vector<int>{g.coeff_timer_bomb, g.coeff_destroy_color, g.coeff_explode_bombs};
  };
  const std::vector<int> level = {111, 222, 333};
  ASSERT_EQ(level, weights());
  ASSERT_TRUE(game->Save("game_test_saves/w.sav"));

  // As the shell does it: a new game at level 0, then the saved one.
  game = MakeGame(0);
  // Level 0 sets no weights, so they read 0 before the load must bring back 111, 222 and 333.
  game->NewGame(0, false);
  ASSERT_EQ((std::vector<int>{0, 0, 0}), weights());
  ASSERT_TRUE(game->Load("game_test_saves/w.sav"));
  EXPECT_EQ(level, weights());

  // A demo on a level without them, then the player's game again.
  game->StartDemo();
  // A demo level without the weights zeroes them; EndDemo must return to level 1 with its weights.
  game->StartLevel(0);
  ASSERT_EQ((std::vector<int>{0, 0, 0}), weights());
  game->EndDemo();
  EXPECT_EQ(1, game->LevelNumber);
  EXPECT_EQ(level, weights());
}

TEST_F(GameTest, DemoTargetsTheLargestGroup) {
  // Colour 0 lies in one big group on the right; the gun holds colour 0.
  Level l = PlainLevel({"bbbbaaaa", "bbbaaaa.", "c.......", "c......."}, "[0 0 0 0 0]");
  Start(0, {l}, {});
  ASSERT_TRUE(RunToAim());
  ASSERT_EQ(0, game->gun->current_color);
  const GPoint p = game->ChooseDemoTarget();
  // The shot toward it (straight or off a wall) joins the group of 0s: no
  // 0 is left once it has landed.
  game->Shoot(p.x, p.y, false);
  ASSERT_TRUE(RunUntil([&] { return game->GameState != GGame::kFlight && game->grid->GetState() == GGrid::kIdle; }));
  int zeros = 0;
  // Counts colour-0 bubbles left; none means the shot joined the group and it popped.
  for (GBubble* b : game->grid->cells) zeros += b && b->GetColor() == 0;
  EXPECT_EQ(0, zeros);
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

TEST_F(GameTest, SavedInTheMiddleOfAnAnimationGoesOn) {
  // Six rows appear batch by batch at the level's start.
  Level l = PlainLevel({});
  // With no mask, the field is built only by the six lines that appear one batch after another.
  l.erase("level_mask_ex");
  // Six lines to appear, so the appear animation is long enough to catch halfway.
  l["lines_to_appear"] = "6";
  Start(0, {l}, {});
  // Waits until the appear animation is running with more than ten bubbles still queued and more
  // than ten already on the field, so the save falls in the middle.
  ASSERT_TRUE(RunUntil([&] {
    return game->grid->GetState() == GGrid::kAppear && game->grid->vBornBubbles.size() > 10 &&
           game->grid->CountBubbles() > 10;
  }));
  ASSERT_TRUE(game->Save("game_test_saves/m.sav"));
  // The queue of bubbles still to appear is copied so it can be compared with the loaded one.
  const std::deque<int> work = game->grid->vBornBubbles;
  const int gridState = game->grid->GetState();
  const int gameState = game->GameState;
  game = MakeGame(0);
  ASSERT_TRUE(game->Load("game_test_saves/m.sav"));
  EXPECT_EQ(gridState, game->grid->GetState());
  EXPECT_EQ(gameState, game->GameState);
  EXPECT_EQ(work, game->grid->vBornBubbles);
  // Every field bubble sits on its cell.
  for (int i = 0; i < game->grid->GetCellCount(); ++i) {
    GBubble* b = game->grid->cells[i];
    if (!b) continue;
    const GPoint p = game->grid->GetCellPosition(i);
    EXPECT_DOUBLE_EQ(p.x, b->x);
    EXPECT_DOUBLE_EQ(p.y, b->y);
  }
  // The resumed animation must end in aiming.
  EXPECT_TRUE(RunToAim());
}

TEST_F(GameTest, TheDemoShotLeavesAtCountFortyOne) {
  Start(0, {PlainLevel({"aabbccaa"})}, {});
  ASSERT_TRUE(RunToAim());
  // Demo mode with the counter at 0; TickAim is called directly, without frames.
  game->SetIState(GGame::kDemo);
  game->demo_counter = 0;
  for (int call = 1; call <= 36; ++call) {
    game->TickAim();
    ASSERT_EQ(GGame::kAim, game->GameState) << call;
  }
  // After 36 calls the counter reads 40 and the game still aims; the next call passes 41, fires
  // and sets the counter back to 0.
  EXPECT_EQ(40, game->demo_counter);
  game->TickAim();
  EXPECT_EQ(GGame::kFlight, game->GameState);
  EXPECT_EQ(0, game->demo_counter);
}

}  // namespace
}  // namespace game_test
