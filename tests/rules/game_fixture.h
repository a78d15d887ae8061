// Games on small fixture levels, with the recording fakes around them.
//
// A fixture level is a map of level keys (without the leading dot) to their
// text values; ConfigText puts the levels of both kinds into one property-set
// text of 8 x 12 fields with the cell pitch 2.1. Fields are drawn as rows of
// letters for ".level_mask_ex": a..f plain bubbles of colour 0..5, '#' rock,
// 'K' black, 'W' white, '.' empty.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggame.h"
#include "game/rules/ggamearcade.h"
#include "game/rules/ggrid.h"
#include "game/rules/ggun.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gtryleft.h"
#include "support/rules_fakes.h"

namespace game_test {

constexpr int kW = 8, kH = 12;

using Level = std::map<std::string, std::string>;

inline std::string MaskEx(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (int r = 0; r < kH; ++r) {
    for (int c = 0; c < kW; ++c) {
      const char ch = r < static_cast<int>(rows.size()) && c < static_cast<int>(rows[r].size()) ? rows[r][c] : '.';
      int v = 0;
      if (ch >= 'a' && ch <= 'f') v = (ch - 'a') * 100 + 1;
      if (ch == '#') v = 10;
      if (ch == 'K') v = 11;
      if (ch == 'W') v = 12;
      out += (r || c ? " " : "") + std::to_string(v);
    }
  }
  return out + "]";
}

// A plain level: colours 0..2, no bonuses, plenty of tries, the field given.
inline Level PlainLevel(const std::vector<std::string>& rows, const std::string& shootOrder = "") {
  Level l;
  l["color_list"] = "[0 1 2]";
  l["try_left"] = "[5 5 5]";
  l["num_add_lines"] = "[1]";
  l["bonus_coeff"] = "0";
  l["black_white_coeff"] = "0";
  l["speed_add_lines"] = "[0.000000 0.000000 0.000000]";
  l["level_mask_ex"] = MaskEx(rows);
  if (!shootOrder.empty()) l["shoot_order_color"] = shootOrder;
  return l;
}

inline std::string ConfigText(const std::vector<Level>& strategy, const std::vector<Level>& arcade) {
  std::string t = "GridDistance=2.1\n";
  const std::vector<Level>* modes[2] = {&strategy, &arcade};
  for (int m = 0; m < 2; ++m) {
    t += "mode" + std::to_string(m) + " = {\n\tFieldW=8\n\tFieldH=12\n\tnum_levels=" +
         std::to_string(modes[m]->size()) + "\n";
    for (size_t i = 0; i < modes[m]->size(); ++i) {
      t += "\tlevel" + std::to_string(i) + " = {\n";
      for (const auto& kv : (*modes[m])[i]) t += "\t\t" + kv.first + "=" + kv.second + "\n";
      t += "\t}\n";
    }
    t += "}\n";
  }
  return t;
}

// What a save file holds, deciphered.
inline std::string SaveText(const std::string& path) {
  std::string text;
  EXPECT_TRUE(LoadEncryptedFile(path.c_str(), &text, kSavedGameKey, kFileKeyLength)) << path;
  return text;
}

class GameTest : public ::testing::Test {
 public:
  GameTest() {
    mkdir("game_test_saves", 0755);
    GGame::saveFolder = "game_test_saves/";
    gDemoCountdown = 100;
    gLastGameScore = 0;
    gLastLevelWon = false;
    ResetGridCounters();
  }
  ~GameTest() override {
    game.reset();
    GGame::saveFolder.clear();
  }

  // Loads the levels and starts a game of the kind at the level.
  void Start(int kind, const std::vector<Level>& strategy, const std::vector<Level>& arcade, int level = 0) {
    ASSERT_TRUE(config.LoadFromText(ConfigText(strategy, arcade)));
    game = MakeGame(kind);
    game->NewGame(level, false);
  }

  std::unique_ptr<GGame> MakeGame(int kind) {
    std::unique_ptr<GGame> g(kind == 1 ? static_cast<GGame*>(new GGameArcade) : new GGame);
    g->Init(&config);
    g->stateObserver = [this](int s) { states.push_back(s); };
    return g;
  }

  // One frame; captions vanish at once unless kept.
  void Frame(double dt = 16.0) {
    if (!keepCaptions) {
      fakes.scene.captionShown = false;
      fakes.scene.captionHeld = false;
    }
    game->Update(dt, dt);
  }

  // Frames until the predicate holds; false when it did not within max.
  bool RunUntil(const std::function<bool()>& done, int max = 2000) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  bool RunToAim(int max = 2000) {
    return RunUntil([this] { return game->GameState == GGame::kAim && game->gun->IsReady(); }, max);
  }

  // Fires straight up from the gun at the field point (x, y).
  void ShootAt(double x, double y) {
    // The latch is -1 after an aim tick; a colour check may leave aiming
    // for a moment.
    for (int tries = 0; tries < 20; ++tries) {
      ASSERT_TRUE(RunToAim()) << "state " << game->GameState;
      Frame();
      if (game->GameState == GGame::kAim && game->gun->IsReady()) break;
    }
    ASSERT_EQ(GGame::kAim, game->GameState);
    game->Shoot(x, y, true);
    ASSERT_EQ(GGame::kFlight, game->GameState);
  }
  void ShootUp() { ShootAt(game->gun->position.x, -20.0); }

  bool Saw(std::vector<int> sequence) const {
    // sequence appears in states in order (not necessarily adjacent).
    size_t k = 0;
    for (int s : states)
      if (k < sequence.size() && s == sequence[k]) ++k;
    return k == sequence.size();
  }

  rules_fakes::RulesFakes fakes;
  GLevelConfig config;
  std::unique_ptr<GGame> game;
  std::vector<int> states;
  bool keepCaptions = false;
};

}  // namespace game_test
