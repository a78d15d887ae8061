// A saved game's deciphered text, stored as "game0.sav" or "game1.sav" and
// restored through GGame::Load into a running game of that kind: whatever
// the text holds, the game that results is one the rules can reach (or a
// fresh level), and it plays on. The first byte picks the kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/ofilekeys.h"
#include "fuzz/player_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz_player::Prepare();
  GHeadlessShell shell;  // outlives the games below
  gShellHooks = &shell;
  const int kind = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto game = fuzz_player::NewGame(kind);
  if (!SaveEncryptedFile(game->SlotPath().c_str(), text, kSavedGameKey, kFileKeyLength)) return 0;
  game->LoadFromSlot();
  fuzz_player::Check(*game, "after the load");
  fuzz_player::PlayOn(game.get(), 150);
  return 0;
}
