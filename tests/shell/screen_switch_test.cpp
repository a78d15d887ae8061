// The main window's screen switch and start-up steps that need no window.
#include <gtest/gtest.h>

#include <string>

#include "game/rules/ggame.h"
#include "game/rules/glevelconfig.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "shell/shell_folder.h"

namespace {

// Writes a one-byte file through the platform's atomic write, and fails the calling test at once
// if that write fails; tests use it to make save files that the shell should then delete or keep.
void Touch(const char* file) { ASSERT_TRUE(platform::WriteFileAtomically(file, "x", 1)); }

// ListItemAt takes the n-th name from the list. An index past the end, an empty list, or a last
// word without the ending all give "". Names are split by their ending, not only by blanks, so
// "a.krzb.krz" still gives "b.krz" at index 1.
TEST(ScreenList, ItemsAndBlanks) {
  struct Case {
    const char* list;
    int n;
    const char* item;
  };
  const Case cases[] = {
      {"a.krz  b.krz", 0, "a.krz"},
      {"a.krz  b.krz", 1, "b.krz"},
      {"a.krz  b.krz", 2, ""},
      {"  one.krz", 0, "one.krz"},
      {"x.krz tail", 1, ""},  // a last name without the ending is no item
      {"", 0, ""},
      {"a.krzb.krz", 1, "b.krz"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListItemAt(c.list, c.n), c.item) << c.list << " " << c.n;
  // TrimSpaces strips only blanks: tabs at either end stay, as the third check shows.
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(" a b "), "a b");
  EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
}

// Saves the global options and restores them in TearDown, so each test may change gOptions freely.
// gLevelConfig is built fresh from the built data's bubbles.cfg for the screens that start a game.
class ScreenSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gOptions;
    ASSERT_TRUE(folder_.ok());
    gLevelConfig = new GLevelConfig;
    gLevelConfig->Load(FRL_BINARY_DIR "/game/DATA/bubbles.cfg");
  }
  // m_menuScreen is only cleared, not deleted: it points at a screen under gModalRoot, which is
  // deleted below with the others.
  void TearDown() override {
    delete gMainWindow.m_game;
    gMainWindow.m_game = nullptr;
    gMainWindow.m_menuScreen = nullptr;
    delete gLevelConfig;
    gLevelConfig = nullptr;
    // A screen a test opened goes with its root.
    gMainWindow.SetInterface(nullptr);
    delete gModalRoot;
    gModalRoot = nullptr;
    gCurrentScreen = nullptr;
    gOptions = saved_;
  }
  ShellFolder folder_{"shell-switch"};
  GOptions saved_;
};

// ShowScreen gives true for 0 and false for 6, 26 and -1, and none of these ids creates a game.
TEST_F(ScreenSwitch, IdsWithoutWork) {
  EXPECT_TRUE(gMainWindow.ShowScreen(0));
  EXPECT_FALSE(gMainWindow.ShowScreen(6));
  EXPECT_FALSE(gMainWindow.ShowScreen(26));
  EXPECT_FALSE(gMainWindow.ShowScreen(-1));
  EXPECT_EQ(gMainWindow.m_game, nullptr);
}

// The list holds two names. Starting at index 1, the screen opens and the index moves on to 2. At
// 2, past the list's end, no screen opens and ShowScreen gives false, yet the index still moves
// on, to 3.
TEST_F(ScreenSwitch, NextBonusInfoWalksTheList) {
  gOptions.iBonusInfoList = "help.krz  final.krz";
  gOptions.iBonusInfoIndex = 1;
  EXPECT_TRUE(gMainWindow.ShowScreen(14));
  EXPECT_NE(dynamic_cast<GBonusInfoWnd*>(gCurrentScreen), nullptr);
  EXPECT_EQ(gOptions.iBonusInfoIndex, 2);
  EXPECT_FALSE(gMainWindow.ShowScreen(14));
  EXPECT_EQ(gOptions.iBonusInfoIndex, 3);
}

// A score of 0 does not qualify, so iLevel is reset to 0 and the menu opens and becomes
// m_menuScreen.
TEST_F(ScreenSwitch, HiScoreEntryWithoutQualifyingScoreGoesToTheMenu) {
  gOptions.GameKind = 1;
  gOptions.iLevel = 4;
  gOptions.iScore = 0;
  EXPECT_TRUE(gMainWindow.ShowScreen(5));
  EXPECT_EQ(gOptions.iLevel, 0);
  EXPECT_NE(dynamic_cast<GMenuWnd*>(gCurrentScreen), nullptr);
  EXPECT_EQ(gMainWindow.m_menuScreen, gCurrentScreen);
  // An unknown game kind has no table and does not reach past the two.
  gOptions.GameKind = 7;
  gOptions.iScore = 100;
  EXPECT_TRUE(gMainWindow.ShowScreen(5));
  EXPECT_NE(dynamic_cast<GMenuWnd*>(gCurrentScreen), nullptr);
}

// A new game of kind 0 resets iLevel to 0, sets iLastHiScoreRow to -1 and adds one to iUseCounter.
TEST_F(ScreenSwitch, NewGameOfEachKind) {
  gOptions.GameKind = 0;
  gOptions.iLevel = 3;
  gOptions.iKeepLevel = false;
  gOptions.iLastHiScoreRow = 4;
  gOptions.iUseCounter = 0;
  ASSERT_TRUE(gMainWindow.ShowScreen(1));
  ASSERT_NE(gMainWindow.m_game, nullptr);
  EXPECT_EQ(gMainWindow.m_game->GetKind(), 0);
  EXPECT_EQ(gOptions.iLevel, 0);
  EXPECT_EQ(gOptions.iLastHiScoreRow, -1);
  EXPECT_EQ(gOptions.iUseCounter, 1);

  // Going to a level with a game of the other kind makes a new game at 0.
  gOptions.GameKind = 1;
  gOptions.iLevel = 2;
  gOptions.iKeepLevel = true;
  // Screen 22 gives false here, yet it still replaces the kind-0 game with one of kind 1. It also
  // clears iKeepLevel and sets iLevel to 0, though 2 was asked for.
  EXPECT_FALSE(gMainWindow.ShowScreen(22));
  ASSERT_NE(gMainWindow.m_game, nullptr);
  EXPECT_EQ(gMainWindow.m_game->GetKind(), 1);
  EXPECT_FALSE(gOptions.iKeepLevel);
  EXPECT_EQ(gOptions.iLevel, 0);

  // Of the same kind it stays the same game.
  GGame* game = gMainWindow.m_game;
  gOptions.iLevel = 1;
  EXPECT_FALSE(gMainWindow.ShowScreen(22));
  EXPECT_EQ(gMainWindow.m_game, game);

  // An unknown kind makes no game and keeps the running one.
  gOptions.GameKind = 5;
  EXPECT_TRUE(gMainWindow.ShowScreen(1));
  EXPECT_EQ(gMainWindow.m_game, game);
}

// Once the game is marked finished, screen 9 deletes game0.sav and puts the same game into kDemo.
TEST_F(ScreenSwitch, MenuAfterALostGameDropsItsSaveAndStartsTheDemo) {
  gOptions.GameKind = 0;
  ASSERT_TRUE(gMainWindow.ShowScreen(1));
  GGame* game = gMainWindow.m_game;
  game->SetIState(GGame::kFinishedGame);
  Touch("game0.sav");
  EXPECT_TRUE(gMainWindow.ShowScreen(9));
  EXPECT_FALSE(platform::FileExists("game0.sav"));
  EXPECT_EQ(game->GetIState(), GGame::kDemo);
}

TEST_F(ScreenSwitch, MapInStrategyGoesStraightToTheLevel) {
  gOptions.GameKind = 0;
  ASSERT_TRUE(gMainWindow.ShowScreen(1));
  GGame* game = gMainWindow.m_game;
  // Screen 2 leaves the game in kDemo, as asserted; screen 20 below must end that demo itself.
  ASSERT_TRUE(gMainWindow.ShowScreen(2));
  ASSERT_EQ(game->GetIState(), GGame::kDemo);
  gOptions.iKeepLevel = true;
  gOptions.iLevel = 1;
  EXPECT_TRUE(gMainWindow.ShowScreen(20));
  EXPECT_FALSE(gOptions.iKeepLevel);
  EXPECT_EQ(gMainWindow.m_game, game);
  EXPECT_EQ(gMainWindow.GetInterface(), nullptr);  // no map in this kind
  EXPECT_EQ(game->GetIState(), GGame::kPlay);      // the demo ended
  EXPECT_EQ(game->LevelNumber, 1);
  EXPECT_EQ(game->GameState, GGame::kStart);
}

TEST_F(ScreenSwitch, HistoryInStrategyLeadsToTutorialOrGame) {
  gOptions.GameKind = 0;
  gOptions.iFirstUse = false;
  EXPECT_TRUE(gMainWindow.ShowScreen(18));
  ASSERT_NE(gMainWindow.m_game, nullptr);  // straight to a new game
  EXPECT_FALSE(gOptions.iKeepLevel);
}

// With options.dat missing, LoadOptionsAtStart returns false, sets GameKind to 1 and removes all
// three save files. This test has no fixture, so it restores the defaults itself at the end.
TEST(StartOptions, UnreadableOptionsDeleteTheSavedGames) {
  ShellFolder folder("shell-options");
  for (const char* f : {"game0.sav", "game1.sav", "tmp.sav"}) Touch(f);
  platform::RemoveFile("options.dat");
  gOptions.GameKind = 0;
  EXPECT_FALSE(LoadOptionsAtStart());
  EXPECT_EQ(gOptions.GameKind, 1);
  for (const char* f : {"game0.sav", "game1.sav", "tmp.sav"}) EXPECT_FALSE(platform::FileExists(f));

  // Readable options leave them alone.
  gOptions.Save();
  Touch("game0.sav");
  EXPECT_TRUE(LoadOptionsAtStart());
  EXPECT_TRUE(platform::FileExists("game0.sav"));
  platform::RemoveFile("game0.sav");
  platform::RemoveFile("options.dat");
  gOptions.SetDefaults();
}

}  // namespace

namespace {

// Right button down starts typing (gTypingLevel), each key-up adds a character, and right button
// up ends it. iLevel becomes the typed number minus one, but only when that is at most
// iMaxLevelStrategy: with best 11, "12" gives 11, while with best 10 it stays 0. In every case the
// typing state and gTypedLevel are cleared.
TEST_F(ScreenSwitch, TypedLevelNumberGoesOnlyToAReachedLevel) {
  gOptions.GameKind = 0;
  ASSERT_TRUE(gMainWindow.ShowScreen(1));
  GGame* game = gMainWindow.m_game;
  // Level 12 must exist, or the "12" cases could fail for want of the level rather than for
  // typing.
  ASSERT_GE(gLevelConfig->NumLevelsOf(0), 12);
  struct Case {
    int best;
    const char* keys;
    int level;  // iLevel afterwards (it starts at 0)
  };
  const Case cases[] = {
      {11, "12", 11},
      {10, "12", 0},      // not reached yet
      {11, "\x61\x62", 0},  // keypad codes are no digits
      {11, "0", 0},
      {11, " 12", 0},   // a blank before the digits
      {11, "\t12", 0},  // a tab likewise
      {11, "3 4", 2},   // the digits at the start count
  };
  for (const Case& c : cases) {
    gOptions.iMaxLevelStrategy = c.best;
    gOptions.iLevel = 0;
    gMainWindow.OnRMouseDown(10, 10);
    ASSERT_TRUE(gTypingLevel);
    for (const char* k = c.keys; *k; ++k) gMainWindow.OnKeyUp(*k, 0);
    gMainWindow.OnRMouseUp(10, 10);
    EXPECT_EQ(gOptions.iLevel, c.level) << c.keys;
    EXPECT_FALSE(gTypingLevel);
    EXPECT_EQ(gTypedLevel, "");
  }
  // No typing in the demo game.
  game->SetIState(GGame::kDemo);
  gMainWindow.OnRMouseDown(10, 10);
  EXPECT_FALSE(gTypingLevel);
}

// The key opens no interface for GameState 2, 3 or 15, nor for 4 while the game is finished. Only
// state 4 in kPlay brings up the menu.
TEST_F(ScreenSwitch, EscOpensTheMenuOnlyInPlay) {
  gOptions.GameKind = 0;
  ASSERT_TRUE(gMainWindow.ShowScreen(1));
  GGame* game = gMainWindow.m_game;
  for (int state : {2, 3, 15}) {
    game->GameState = state;
    gMainWindow.OnKeyUp(0x1B, 0);
    EXPECT_EQ(gMainWindow.GetInterface(), nullptr) << state;
  }
  game->GameState = 4;
  game->SetIState(GGame::kFinishedGame);
  gMainWindow.OnKeyUp(0x1B, 0);
  EXPECT_EQ(gMainWindow.GetInterface(), nullptr);
  game->SetIState(GGame::kPlay);
  gMainWindow.OnKeyUp(0x1B, 0);
  EXPECT_NE(dynamic_cast<GMenuWnd*>(gCurrentScreen), nullptr);
}

// With no game running, the input handlers, a frame and ShowMenu leave no interface and start no
// level typing.
TEST_F(ScreenSwitch, HandlersWithoutAGameDoNothing) {
  gMainWindow.OnKeyDown('A', 0);
  gMainWindow.OnLMouseDown(1, 1);
  gMainWindow.OnLMouseUp(1, 1);
  gMainWindow.OnRMouseDown(1, 1);
  gMainWindow.OnRMouseUp(1, 1);
  gMainWindow.OnFrame(250.0);
  gMainWindow.ShowMenu();
  EXPECT_EQ(gMainWindow.GetInterface(), nullptr);
  EXPECT_FALSE(gTypingLevel);
}

}  // namespace
