// What the fuzz targets of the player's files share: the real level set and
// a game played on for a while with its invariants checked at every frame.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/oencryptedfile.h"
#include "foundation/orandom.h"
#include "game/rules/gautoplay.h"
#include "game/rules/ggame.h"
#include "game/rules/ggamearcade.h"
#include "game/rules/ggrid.h"
#include "game/rules/gbubble.h"
#include "game/rules/ggun.h"
#include "game/rules/gpbubble.h"
#include "game/rules/glevelconfig.h"
#include "game/rules/gsounds.h"

namespace fuzz_player {

// The level set the game ships, read from its text once.
inline GLevelConfig* Config() {
  static GLevelConfig* config = [] {
    auto* c = new GLevelConfig;
    std::ifstream in(FRL_SOURCE_DIR "/game/rules/data/bubbles.cfg.txt");
    std::stringstream text;
    text << in.rdbuf();
    if (!c->LoadFromText(text.str())) std::abort();
    return c;
  }();
  return config;
}

// The files go to the working folder, which the fuzz runs give each target
// of its own; the game runs without scene, sound or music.
inline void Prepare() {
  gSceneHooks = nullptr;
  gVisualFactory = nullptr;
  gSoundOutput = nullptr;
  gMusicOutput = nullptr;
}

inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Dies with the broken invariant, so that the fuzzer keeps the input.
inline void Check(const GGame& game, const char* when) {
  const std::string wrong = GCheckGameInvariants(game);
  if (!wrong.empty()) {
    std::fprintf(stderr, "%s: %s\n", when, wrong.c_str());
    std::abort();
  }
}

// A fresh game of a kind as the shell makes one.
inline std::unique_ptr<GGame> NewGame(int kind) {
  OSeedRandom(1);
  ResetGridCounters();
  ResetPhysicalFactors();
  SetFallingBubbleCount(0);
  gDemoActive = false;
  std::unique_ptr<GGame> game(kind == 1 ? new GGameArcade : new GGame);
  game->Init(Config());
  game->NewGame(0, false);
  return game;
}

// Plays on as the demo player does, checking the rules after every frame:
// a loaded game must go on as any other.
inline void PlayOn(GGame* game, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (game->GameState == GGame::kAim && game->gun->IsReady() && i % 20 == 19) {
      const GPoint t = game->ChooseDemoTarget();
      game->Shoot(t.x, t.y, true);
    }
    if (game->GameState == GGame::kGameOver && game->input_latch == 0) game->OnMouseUp(0.0, 0.0);
    game->Update(16.0, 16.0);
    Check(*game, "after a frame");
    if (game->i_state == GGame::kFinishedGame) break;
  }
}

}  // namespace fuzz_player
