// The main window's close handler: which game states leave a saved game of
// their kind, the scratch save always going, and the first-run flags cleared
// in the options it writes.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/ggame.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "platform/oplatform.h"
#include "shell/shell_folder.h"

namespace {

// A game that writes a marker in place of its save (no level is needed).
class MarkerGame : public GGame {
 public:
  bool Save(const char* file) override { return platform::WriteFileAtomically(file, "x", 1); }
};

TEST(MainWindowClose, SavesTheGameOfItsKindOnlyInPlayOrPausedAndClearsTheScratchSave) {
  ShellFolder folder("shell-close");
  ASSERT_TRUE(folder.ok());
  const GOptions kept = gOptions;
  struct Case {
    int state;
    bool saves;
  };
  const Case cases[] = {{GGame::kPlay, true}, {GGame::kDemo, false}, {GGame::kPaused, true},
                        {GGame::kFinishedGame, false}};
  for (int kind = 0; kind < 2; ++kind) {
    for (const Case& c : cases) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", state " + std::to_string(c.state));
      const std::string slot = "game" + std::to_string(kind) + ".sav";
      const std::string other = "game" + std::to_string(1 - kind) + ".sav";
      platform::RemoveFile(slot);
      platform::RemoveFile(other);
      ASSERT_TRUE(platform::WriteFileAtomically("tmp.sav", "x", 1));
      auto* game = new MarkerGame;
      game->kind = kind;
      game->SetIState(c.state);
      gMainWindow.m_game = game;
      gOptions.iFirstUse = true;
      gOptions.iFirstStart = true;
      gMainWindow.OnClose();
      EXPECT_EQ(c.saves, platform::FileExists(slot));
      EXPECT_FALSE(platform::FileExists(other));
      EXPECT_FALSE(platform::FileExists("tmp.sav"));
      EXPECT_EQ(nullptr, gMainWindow.m_game);
      EXPECT_FALSE(gOptions.iFirstUse);
      EXPECT_FALSE(gOptions.iFirstStart);
      GOptions read;
      ASSERT_TRUE(read.Load());
      EXPECT_FALSE(read.iFirstUse);
      EXPECT_FALSE(read.iFirstStart);
    }
  }
  gOptions = kept;
}

}  // namespace
