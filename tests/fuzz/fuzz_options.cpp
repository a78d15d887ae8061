// The options file's deciphered text, stored as "options.dat" and read by
// GOptions::Load at start-up, then used the way the shell uses each key:
// a game of the stored kind made at the stored level and sniper mode, a
// saved game loaded when asked for, play with the rules reading the options
// through the shell, and the options written back at close and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/ofilekeys.h"
#include "fuzz/player_files.h"
#include "game/rules/gseams.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreenresult.h"
#include "game/shell/goptions.h"
#include "game/shell/omainwindow.h"

namespace {

// The shell's options as the rules see them; no screens.
class Shell : public GShellHooks {
 public:
  void ShowScreen(int) override {}
  bool IsScreenOpen() override { return false; }
  void SetFrameInterval(double, bool) override {}
  int GetOption(const char* name) override { return gOptions.GetByName(name); }
  void SetOption(const char* name, int value) override { gOptions.SetByName(name, value); }
  void SetBonusInfo(const std::string& list, int index) override {
    gOptions.iBonusInfoList = list;
    gOptions.iBonusInfoIndex = index;
  }
};

const char* const kKeys[] = {"GameKind", "iLevel", "iGameMode", "iSound", "iMusic", "iMusicVolume",
                             "iSoundVolume", "iAutosave", "iScore", "iFirstUse", "iGameStarted",
                             "iFullscreen", "iControlsShow", "iReklamaShow", "iSpeed", "iResolution",
                             "iShowBonusInfo", "iMaxLevelArcade", "iMaxLevelStrategy", "iUseCounter"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_player::Prepare();
  static Shell shell;
  gShellHooks = &shell;
  gLevelConfig = fuzz_player::Config();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!SaveEncryptedFile(kOptionsFileName, text, kOptionsKey, kFileKeyLength)) return 0;
  gOptions.SetDefaults();
  gOptions.Load();

  // A new game from the menu keeps the stored level, as the level map does.
  gOptions.iKeepLevel = true;
  gOptions.iLoadSavedGame = (size & 1) != 0;
  gMainWindow.ShowScreen(kShowNewGame);
  if (GGame* game = gMainWindow.m_game) {
    fuzz_player::Check(*game, "after the game was made");
    fuzz_player::PlayOn(game, 100);
  }

  // Written back at close and read again: every keyed field comes back.
  GOptions before = gOptions;
  gOptions.Save();
  gOptions.SetDefaults();
  if (!gOptions.Load()) std::abort();
  for (const char* key : kKeys)
    if (gOptions.GetByName(key) != before.GetByName(key)) {
      std::fprintf(stderr, "%s did not come back\n", key);
      std::abort();
    }
  delete gMainWindow.m_game;
  gMainWindow.m_game = nullptr;
  gShellHooks = nullptr;
  return 0;
}
