// The level configuration: loading, typed reads, rocks, hints, the level
// settings the game takes from it, and the game's own level set.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "game/rules/gbonus.h"
#include "platform/oplatform.h"
#include "rules/game_fixture.h"

namespace game_test {
namespace {

// Thrown by the test exit handler, so a fatal path unwinds back to the test with its code instead
// of ending the process.
struct ExitCalled {
  int code;
};

// A function-local static, so the handler lambdas can reach it without capturing anything.
std::vector<std::string>& Boxes() {
  static std::vector<std::string> boxes;
  return boxes;
}

// Message boxes land in Boxes(), ending the process throws ExitCalled.
struct FatalCatcher {
  // Saves FRL_HEADLESS (empty when unset) and sets it to "0" for the catcher's lifetime.
  // Message-box texts are collected and answered with 1, and exit throws, so no code after a fatal
  // call runs.
  FatalCatcher() {
    const char* h = std::getenv("FRL_HEADLESS");
    headless = h ? h : "";
    setenv("FRL_HEADLESS", "0", 1);
    Boxes().clear();
    platform::SetMessageBoxHandler([](const char* text, const char*, int) {
      Boxes().push_back(text);
      return 1;
    });
    platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
  }
  // Resets both handlers to null and restores FRL_HEADLESS, so later tests see the platform
  // defaults again.
  ~FatalCatcher() {
    platform::SetMessageBoxHandler(nullptr);
    platform::SetExitHandler(nullptr);
    setenv("FRL_HEADLESS", headless.c_str(), 1);
  }
  std::string headless;
};

// The path is relative to the working directory; each test that writes it creates game_test_saves
// first.
const char* kPath = "game_test_saves/bubbles.cfg";

// Builds a first mode with two levels (this one and a bonus level) and a second mode with the
// first level alone. The values exercise the typed reads: a quoted string, bracketed lists, "2.9"
// read as an int, and -1 for is_bonus_level.
std::string SmallConfig() {
  Level l;
  l["level_title"] = "\"Start\"";
  l["color_list"] = "[0 1 2]";
  l["speed_add_lines"] = "[0.5 0.25]";
  l["bonus_coeff"] = "40";
  l["m_lines_to_change_color_set"] = "2.9";
  l["is_bonus_level"] = "-1";
  l["bonus_info"] = "\"a.krz b.krz\"";
  Level bonus;
  bonus["is_bonus_level"] = "1";
  return ConfigText({l, bonus}, {l});
}

TEST_F(GameTest, ConfigReadsBackWhatWasStored) {
  mkdir("game_test_saves", 0755);
  ASSERT_TRUE(SaveEncryptedFile(kPath, SmallConfig(), kLevelConfigKey, kFileKeyLength));
  GLevelConfig c;
  c.Load(kPath);
  // The grid distance 2.1 and the 8 by 12 field come from ConfigText, not from the levels above.
  EXPECT_FLOAT_EQ(2.1f, c.GetGridDistance());
  EXPECT_EQ(8, c.GetFieldW(0));
  EXPECT_EQ(12, c.GetFieldH(1));
  c.SelectLevel(0, 0);
  EXPECT_EQ(2, c.GetNumLevels());
  EXPECT_EQ("Start", c.GetTitle());
  EXPECT_EQ(40, c.LevelInt(".bonus_coeff", 0));
  EXPECT_EQ("a.krz b.krz", c.LevelString(".bonus_info", ""));
  EXPECT_FALSE(c.IsBonusLevel());  // -1
  // The lists are pre-filled with 9 to show that a read replaces their contents rather than
  // appending to them.
  std::vector<double> speeds = {9.0};
  c.LevelFloatList(".speed_add_lines", &speeds);
  EXPECT_EQ((std::vector<double>{0.5, 0.25}), speeds);
  std::vector<int> ints = {9};
  c.LevelIntList(".color_list", &ints);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), ints);
  // Missing keys: their defaults, and empty lists.
  c.LevelIntList(".try_left", &ints);
  EXPECT_TRUE(ints.empty());
  EXPECT_EQ(-1, c.LevelInt(".max_level_lines", -1));
  EXPECT_EQ(-1.0f, c.LevelFloat(".m_color_set_coef", -1.0f));
  EXPECT_EQ("", c.LevelString(".level_titlex", ""));
  c.SelectLevel(0, 1);
  EXPECT_TRUE(c.IsBonusLevel());
  EXPECT_EQ("", c.GetTitle());
  c.SelectLevel(1, 0);
  EXPECT_EQ(1, c.GetNumLevels());
  // A mode past the configured ones reads as having 0 levels rather than failing.
  c.SelectLevel(3, 0);
  EXPECT_EQ(0, c.GetNumLevels());

  // The grid reads the colour-set rows truncated.
  config.Load(kPath);
  game = MakeGame(0);
  game->NewGame(0, false);
  Frame();
  EXPECT_EQ(2, game->grid->m_lines_to_change_color_set);
}

// Each breaker leaves a different bad file: a missing file, one saved with the saved-game key, one
// with a single flipped bit, one without GridDistance, and one with FieldH 5. Every case must end
// with code 255 and exactly one message box.
TEST(LevelConfigFailure, BrokenFilesEndTheProcessWith255) {
  mkdir("game_test_saves", 0755);
  const std::vector<std::function<void()>> breakers = {
      [] { platform::RemoveFile(kPath); },
      [] { ASSERT_TRUE(SaveEncryptedFile(kPath, SmallConfig(), kSavedGameKey, 8)); },
      [] {
        ASSERT_TRUE(SaveEncryptedFile(kPath, SmallConfig(), kLevelConfigKey, 8));
        std::vector<unsigned char> b;
        ASSERT_TRUE(platform::ReadWholeFile(kPath, &b));
        // Flipping one bit of byte 3 is enough to make the file fail to load; the file must hold
        // at least four bytes.
        b[3] ^= 1;
        ASSERT_TRUE(platform::WriteFileAtomically(kPath, b.data(), b.size()));
      },
      // Parses, but has no cell pitch.
      [] { ASSERT_TRUE(SaveEncryptedFile(kPath, "mode0 = {\n\tnum_levels=1\n}\n", kLevelConfigKey, 8)); },
      // A mode with levels and a field too small.
      [] {
        ASSERT_TRUE(SaveEncryptedFile(kPath, "GridDistance=2.1\nmode1 = {\n\tnum_levels=1\n\tFieldW=8\n\tFieldH=5\n}\n",
                                      kLevelConfigKey, 8));
      },
  };
  for (size_t i = 0; i < breakers.size(); ++i) {
    SCOPED_TRACE(i);
    breakers[i]();
    // The catcher is built after the breaker runs, so it clears Boxes for every case.
    FatalCatcher fatal;
    GLevelConfig c;
    int code = -1;
    try {
      c.Load(kPath);
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(255, code);
    EXPECT_EQ(std::vector<std::string>{"Can not open file bubbles.cfg!"}, Boxes());
  }
}

// Four levels are tested: two fixed rocks with only rock0 given, so rock1 lands at 0; forty random
// rocks; a negative count, giving none; and 2000000000, which yields 96 rocks. The caller owns the
// rocks and deletes them.
TEST_F(GameTest, RocksFixedRandomAndNone) {
  Level l;
  l["n_rocks"] = "2";
  l["rock0.x"] = "2";
  l["rock0.y"] = "-3";
  Level r;
  r["n_rocks"] = "40";
  r["random_rocks"] = "1";
  Level n;
  n["n_rocks"] = "-5";
  Level huge;
  huge["n_rocks"] = "2000000000";
  ASSERT_TRUE(config.LoadFromText(ConfigText({l, r, n, huge}, {})));
  GGrid grid;
  std::vector<GBubble*> rocks;
  config.SelectLevel(0, 0);
  config.ReadRocks(&rocks, &grid);
  ASSERT_EQ(2u, rocks.size());
  EXPECT_EQ(2.0, rocks[0]->x);  // field units, not cells
  EXPECT_EQ(-3.0, rocks[0]->y);
  EXPECT_EQ(0.0, rocks[1]->x);
  for (GBubble* b : rocks) {
    EXPECT_TRUE(b->IsRock());
    EXPECT_EQ(kColorBlack, b->GetColor());
    delete b;
  }
  rocks.clear();
  config.SelectLevel(0, 1);
  config.ReadRocks(&rocks, &grid);
  ASSERT_EQ(40u, rocks.size());
  // hw = (8 - 6) / 2 = 1 and hh = (12 - 6) / 2 = 3. So x lies within ±2.1, and y lies between
  // trunc(-4) * 2.1 = -8.4 and trunc(2) * 2.1 = 4.2.
  const double D = 2.1, hw = (8 - 6) / 2.0, hh = (12 - 6) / 2.0;
  for (GBubble* b : rocks) {
    EXPECT_LE(std::abs(b->x), hw * D + 1e-6);
    EXPECT_GE(b->y, std::trunc(-hh - 1.0) * D - 1e-6);
    EXPECT_LE(b->y, std::trunc(hh - 1.0) * D + 1e-6);
    delete b;
  }
  rocks.clear();
  config.SelectLevel(0, 2);
  config.ReadRocks(&rocks, &grid);
  EXPECT_TRUE(rocks.empty());
  config.SelectLevel(0, 3);
  config.ReadRocks(&rocks, &grid);
  EXPECT_EQ(96u, rocks.size());
  for (GBubble* b : rocks) delete b;
}

TEST_F(GameTest, HintsAndTheirModels) {
  Level l;
  l["hint_numb"] = "1";
  l["hint0.m_pos_x"] = "1.5";
  l["hint0.m_pos_y"] = "-2";
  l["hint0.m_width"] = "3";
  l["hint0.m_height"] = "4";
  l["hint0.m_target_pos_x"] = "-1";
  l["hint0.m_model_pos_z"] = "0.5";
  l["hint0.m_model"] = "\"hints/first.krz\"";
  Level bad = l;
  bad["hint0.m_model"] = "\"../../etc/passwd\"";
  ASSERT_TRUE(config.LoadFromText(ConfigText({l, bad}, {})));
  std::vector<GHint*> hints;
  config.SelectLevel(0, 0);
  config.ReadHints(&hints);
  ASSERT_EQ(1u, hints.size());
  // The factory makes FakeHint objects, so the cast can read the fields; the caller deletes each
  // hint.
  auto* h = static_cast<rules_fakes::FakeHint*>(hints[0]);
  EXPECT_EQ(1.5, h->m_pos_x);
  EXPECT_EQ(-2.0, h->m_pos_y);
  EXPECT_EQ(3.0, h->m_width);
  EXPECT_EQ(4.0, h->m_height);
  EXPECT_EQ(-1.0f, h->m_target_pos[0]);
  EXPECT_EQ(0.5f, h->m_model_pos[2]);
  EXPECT_EQ("hints/first.krz", h->modelFile);
  delete h;

  // Level 0 fails because the factory refuses hint models; level 1 fails on its "../" model path.
  // Both end with code 255 and the same message, and neither appends a hint.
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    fakes.factory.failHintModels = level == 0;
    FatalCatcher fatal;
    std::vector<GHint*> none;
    config.SelectLevel(0, level);
    int code = -1;
    try {
      config.ReadHints(&none);
    } catch (const ExitCalled& e) {
      code = e.code;
    }
    EXPECT_EQ(255, code);
    EXPECT_EQ(std::vector<std::string>{"Some files are corrupted! Please reinstall the game!"}, Boxes());
    EXPECT_TRUE(none.empty());
  }
}

// With the field height of 12, the gun stands at (-D / 4, 0.46 * 12 * D), and the preview starts
// at the gun's x. max_level_time 7 reaches the game as 7000.
TEST_F(GameTest, LevelSettingsReachGameAndScene) {
  Level l = PlainLevel({"abc"});
  l["is_bonus_level"] = "1";
  l["max_level_time"] = "7";
  l["max_level_lines"] = "9";
  l["lines_to_appear"] = "4";
  Start(0, {l}, {});
  const double D = 2.1;
  EXPECT_NEAR(-D / 4, game->gun->position.x, 1e-6);
  EXPECT_NEAR(0.46 * 12 * D, game->gun->position.y, 1e-6);
  EXPECT_NEAR(-D / 4, fakes.factory.lastPreview->originX, 1e-6);
  EXPECT_EQ(7000, game->level_time);
  EXPECT_TRUE(game->is_bonus_level);
  EXPECT_EQ(9, game->max_level_lines);
  EXPECT_EQ(9, fakes.scene.maxLevelLines);
  EXPECT_EQ(3, fakes.scene.fishCount);
  EXPECT_EQ(4, game->lines_to_appear);
  EXPECT_EQ(5, game->tries->TryLeft);
}

// ---- the game's level set ------------------------------------------------------------------

std::string LevelSetText() {
  std::ifstream in(std::string(FRL_SOURCE_DIR) + "/game/rules/data/bubbles.cfg.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LevelSet, EveryLevelIsComplete) {
  GLevelConfig c;
  ASSERT_TRUE(c.LoadFromText(LevelSetText()));
  EXPECT_FLOAT_EQ(2.1f, c.GetGridDistance());
  std::set<std::string> suffixes;
  for (const auto& kv : c.Store().entries) {
    const std::string& k = kv.first;
    // For "mode0.level3.rock0.x" the search starts after ".level", finds the dot after "level3",
    // and keeps ".rock0.x". When ".level" is absent, npos + 1 wraps to 0, so the condition on the
    // next line must check both finds.
    const size_t dot = k.find('.', k.find(".level") + 1);
    if (k.find(".level") != std::string::npos && dot != std::string::npos) suffixes.insert(k.substr(dot));
  }
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ASSERT_GE(c.NumLevelsOf(mode), 30);
    EXPECT_GE(c.GetFieldH(mode), 6);
    int previousColours = 0, bonusLevels = 0;
    for (int level = 0; level < c.NumLevelsOf(mode); ++level) {
      SCOPED_TRACE(level);
      c.SelectLevel(mode, level);
      EXPECT_FALSE(c.GetTitle().empty());
      std::vector<int> colours;
      c.LevelIntList(".color_list", &colours);
      const size_t n = colours.size();
      EXPECT_GE(n, 3u);
      EXPECT_LE(n, 6u);
      // Colour counts may only stay the same or grow from level to level within a mode.
      EXPECT_GE(static_cast<int>(n), previousColours);  // never fewer colours later
      previousColours = static_cast<int>(n);
      for (int colour : colours) EXPECT_TRUE(colour >= 0 && colour <= 5);
      // The last per-colour list differs by mode: .try_left in mode 0 and .speed_add_lines in mode
      // 1. Each list needs an entry for every colour.
      const char* perColour[] = {".black_coeffs", ".white_coeffs", ".remove_lines_bonus_coeffs",
                                 ".finish_level_bonus_coeffs", mode == 0 ? ".try_left" : ".speed_add_lines"};
      for (const char* key : perColour) {
        std::vector<double> list;
        c.LevelFloatList(key, &list);
        EXPECT_GE(list.size(), n) << key;
      }
      std::vector<int> add;
      c.LevelIntList(".num_add_lines", &add);
      EXPECT_FALSE(add.empty());
      EXPECT_EQ(0, c.LevelInt(".hint_numb", -1));
      // Bonus levels may only sit at indices ending in 9, such as 9, 19 and 29, and must have a
      // time limit; each mode has exactly three.
      if (c.IsBonusLevel()) {
        ++bonusLevels;
        EXPECT_EQ(9, level % 10);
        EXPECT_GT(c.LevelInt(".max_level_time", 0), 0);
      }
      std::vector<int> mask;
      c.LevelIntList(".level_mask_ex", &mask);
      // A mask is either absent or holds 96 entries.
      EXPECT_TRUE(mask.empty() || mask.size() == 96u);
      c.LevelIntList(".level_mask", &mask);
      EXPECT_TRUE(mask.empty() || mask.size() == 96u);
    }
    EXPECT_EQ(3, bonusLevels);
  }
  const char* every[] = {
      ".level_title", ".color_list", ".try_left", ".num_add_lines", ".speed_add_lines", ".black_coeffs",
      ".white_coeffs", ".remove_lines_bonus_coeffs", ".finish_level_bonus_coeffs", ".double_score_bonus_coeff",
      ".show_path_bonus_coeff", ".timer_bomb_coeff", ".destroy_color_bonus_coeff", ".explode_bombs_bonus_coeff",
      ".repaint_coeff", ".turtle_coeff", ".superman_coeff", ".bonus_coeff", ".black_white_coeff",
      ".lines_to_appear", ".num_quick_add", ".min_add_speed", ".max_add_speed", ".bonus_info", ".level_mask",
      ".level_mask_ex", ".n_rocks", ".random_rocks", ".rock0.x", ".rock0.y", ".is_bonus_level",
      ".max_level_time", ".max_level_lines", ".hint_numb", ".hint0.m_pos_x", ".hint0.m_pos_y", ".hint0.m_width",
      ".hint0.m_height", ".hint0.m_model_pos_x", ".hint0.m_model_pos_y", ".hint0.m_model_pos_z",
      ".hint0.m_target_pos_x", ".hint0.m_target_pos_y", ".hint0.m_target_pos_z", ".hint0.m_model",
      ".shoot_order_color", ".shoot_order_bonus", ".m_line_limit", ".m_color_set_coef",
      ".m_lines_to_change_color_set"};
  for (const char* key : every) EXPECT_TRUE(suffixes.count(key)) << key;
}

// For each weight key in the listed order, this finds the first of mode 0's first 30 levels where
// that weight and bonus_coeff are both positive. Each kind must first appear strictly later than
// the one before it; a kind that never appears gives -1 and fails.
TEST(LevelSet, EachBonusKindArrivesInTurn) {
  GLevelConfig c;
  ASSERT_TRUE(c.LoadFromText(LevelSetText()));
  const char* weights[] = {".remove_lines_bonus_coeffs", ".double_score_bonus_coeff", ".finish_level_bonus_coeffs",
                           ".show_path_bonus_coeff",     ".timer_bomb_coeff",         ".destroy_color_bonus_coeff",
                           ".explode_bombs_bonus_coeff", ".turtle_coeff",             ".repaint_coeff",
                           ".superman_coeff"};
  int previousFirst = -1;
  for (const char* w : weights) {
    int first = -1;
    for (int level = 0; level < 30 && first < 0; ++level) {
      c.SelectLevel(0, level);
      std::vector<int> list;
      c.LevelIntList(w, &list);
      // The weight is taken as the larger of the scalar read and any list entry, so keys stored
      // either way count.
      int v = c.LevelInt(w, 0);
      for (int x : list) v = std::max(v, x);
      if (v > 0 && c.LevelInt(".bonus_coeff", 0) > 0) first = level;
    }
    EXPECT_GT(first, previousFirst) << w;
    previousFirst = first;
  }
}

}  // namespace
}  // namespace game_test
