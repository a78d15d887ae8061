// Raw bytes as each of the player's files, enciphered or not, read by the
// game's own loaders: the options, both hi-score tables and a saved game of
// each kind. Almost nothing passes the checksum, so this mostly proves the
// fallbacks: the defaults, empty tables and a fresh level.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/player_files.h"
#include "game/shell/ghiscoretable.h"
#include "game/shell/goptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_player::Prepare();
  GHeadlessShell shell;  // outlives the games below
  gShellHooks = &shell;
  fuzz_player::WriteFile(kOptionsFileName, data, size);
  fuzz_player::WriteFile(kHiScoreFileName, data, size);
  GOptions options;
  if (!options.Load()) {
    GOptions defaults;
    if (options.GameKind != defaults.GameKind || options.iMusicVolume != defaults.iMusicVolume) std::abort();
  }
  for (int kind = 0; kind < 2; ++kind) {
    GHiScoreTable t;
    if (!t.Load(kind) && (t.score[0] != 0 || std::string(t.name[0]) != "empty")) std::abort();
    auto game = fuzz_player::NewGame(kind);
    fuzz_player::WriteFile(game->SlotPath().c_str(), data, size);
    game->LoadFromSlot();
    fuzz_player::Check(*game, "after the load");
    fuzz_player::PlayOn(game.get(), 100);
  }
  return 0;
}
