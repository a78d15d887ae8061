// The screens' own keys and clicks, each opened through the screen switch.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game/rules/ggame.h"
#include "game/rules/glevelconfig.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "shell/caption_bounds.h"
#include "shell/shell_folder.h"

namespace {

// Fixture for every screen test here. SetUp asserts that the ShellFolder came up and copies
// gOptions, and TearDown clears each global a screen or game can leave behind, so each test starts
// with no screen, no modal root, no game and no level config.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    saved_ = gOptions;
  }
  // The interface is detached from the main window first, and only then are the modal root, the
  // game and the level config deleted and their pointers nulled. Restoring the saved gOptions
  // undoes whatever option a screen wrote during the test.
  void TearDown() override {
    gMainWindow.SetInterface(nullptr);
    delete gModalRoot;
    gModalRoot = nullptr;
    gCurrentScreen = nullptr;
    delete gMainWindow.m_game;
    gMainWindow.m_game = nullptr;
    delete gLevelConfig;
    gLevelConfig = nullptr;
    gOptions = saved_;
  }
  // Opens screen id and lets its zoom-in end.
  template <class T>
  T* OpenShown(int id) {
    EXPECT_TRUE(gMainWindow.ShowScreen(id));
    auto* screen = dynamic_cast<T*>(gCurrentScreen);
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    EXPECT_EQ(screen->GetScreenState(), 1);
    bool early = true;
    screen->OnDown(27, &early);  // keys wait for the zoom-in
    EXPECT_EQ(screen->GetScreenState(), 1);
    screen->Update(700.0f);
    EXPECT_EQ(screen->GetScreenState(), 2);
    return screen;
  }
  // Sends a click on child c with 1 as the second argument, the way each test here presses a
  // button; the handled flag starts true and is not read afterwards.
  static void Click(GInterface* s, OControl* c) {
    bool handled = true;
    s->OnChildClick(c, 1, &handled);
  }
  // Sends a key by its code: 13 Enter, 27 Escape, 32 Space.
  static void Key(GInterface* s, int key) {
    bool handled = true;
    s->OnDown(key, &handled);
  }
  // Loads the level config from the build folder and sets the game kind before showing screen 1.
  // Tests then read gMainWindow.m_game, which TearDown deletes; the ShowScreen result is not
  // checked here.
  void MakeGame(int kind) {
    gLevelConfig = new GLevelConfig;
    gLevelConfig->Load(FRL_BINARY_DIR "/game/DATA/bubbles.cfg");
    gOptions.GameKind = kind;
    gMainWindow.ShowScreen(1);
  }

  ShellFolder folder_{"shell-screens"};
  // The gOptions copy taken in SetUp and written back in TearDown.
  GOptions saved_;
};

// The bonuses button shows page 2, or page 1 if page 2 is already up. The help button shows page 1
// from page 0 and page 0 from any other page. After every click exactly one of the three pages is
// visible, and Enter closes the screen with flag 1.
TEST_F(Screens, HelpPages) {
  auto* help = OpenShown<GHelpWnd>(13);
  ASSERT_NE(help, nullptr);
  struct Step {
    bool bonuses;
    int page;
  };
  // Trace from the opening page: bonuses 2, bonuses 1, bonuses 2, help 0, help 1, bonuses 2, help
  // 0.
  const Step steps[] = {{true, 2}, {true, 1}, {true, 2}, {false, 0}, {false, 1}, {true, 2},
                        {false, 0}};
  for (const Step& s : steps) {
    Click(help, s.bonuses ? help->bonusesButton : help->helpButton);
    EXPECT_EQ(help->page, s.page);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(help->pages[i]);
      EXPECT_EQ(help->pages[i]->visible, i == s.page ? 1 : 0);
    }
  }
  Key(help, 13);
  EXPECT_EQ(help->GetScreenState(), 3);
  EXPECT_EQ(help->GetResult().flag, 1);
}

// With arcade kind (1), opening the history sets iKeepLevel. The start button is hidden on page 0
// and appears on page 1. A second Next stays on page 1, so page 1 is the last page, and Space
// leaves for screen 19.
TEST_F(Screens, HistoryNextOnceThenTutorial) {
  gOptions.GameKind = 1;
  auto* history = OpenShown<GHistoryWnd>(18);
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(gOptions.iKeepLevel);
  EXPECT_FALSE(history->startButton->GetState() & kStateVisible);
  Click(history, history->nextButton);
  EXPECT_EQ(history->page, 1);
  EXPECT_TRUE(history->startButton->GetState() & kStateVisible);
  Click(history, history->nextButton);
  EXPECT_EQ(history->page, 1);
  Key(history, 32);
  EXPECT_EQ(history->GetResult().next, 19);
  EXPECT_EQ(history->GetScreenState(), 3);
}

// The same final screen is opened three times during one game. Escape goes to screen 5 but leaves
// the game in kPlay. The menu button also goes to 5 but puts the game in kFinishedGame. Try again
// goes to screen 1, sets iKeepLevel again and leaves the game in kPlay.
TEST_F(Screens, FinalKeyLeavesTheGameButMenuButtonEndsIt) {
  MakeGame(0);
  GGame* game = gMainWindow.m_game;
  ASSERT_NE(game, nullptr);
  auto* fin = OpenShown<GFinalOkWnd>(24);
  ASSERT_NE(fin, nullptr);
  Key(fin, 27);
  EXPECT_EQ(fin->GetResult().next, 5);
  EXPECT_EQ(game->GetIState(), GGame::kPlay);

  auto* again = OpenShown<GFinalOkWnd>(24);
  Click(again, again->menuButton);
  EXPECT_EQ(again->GetResult().next, 5);
  EXPECT_EQ(game->GetIState(), GGame::kFinishedGame);

  auto* retry = OpenShown<GFinalOkWnd>(24);
  gOptions.iKeepLevel = false;
  Click(retry, retry->tryAgainButton);
  EXPECT_EQ(retry->GetResult().next, 1);
  EXPECT_TRUE(gOptions.iKeepLevel);
  EXPECT_EQ(game->GetIState(), GGame::kPlay);
}

// A ticked checkbox means the hint should stop showing. An ordinary key ('A') closes with flag 1
// and leaves iShowBonusInfo set. OK closes with flag 0 and next 0 and stores the tick, so
// iShowBonusInfo becomes false. iBonusInfoIndex is set to 0 before each opening.
TEST_F(Screens, BonusHintKeyKeepsTheOptionOkStoresIt) {
  gOptions.iShowBonusInfo = true;
  gOptions.iBonusInfoList = "final.krz";
  gOptions.iBonusInfoIndex = 0;
  auto* hint = OpenShown<GBonusInfoWnd>(14);
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->checkbox->GetSelected(), 0);
  hint->checkbox->Select(1);
  Key(hint, 'A');
  EXPECT_EQ(hint->GetResult().flag, 1);
  EXPECT_TRUE(gOptions.iShowBonusInfo);

  gOptions.iBonusInfoIndex = 0;
  hint = OpenShown<GBonusInfoWnd>(14);
  hint->checkbox->Select(1);
  Click(hint, hint->okButton);
  EXPECT_EQ(hint->GetResult().flag, 0);
  EXPECT_EQ(hint->GetResult().next, 0);
  EXPECT_FALSE(gOptions.iShowBonusInfo);
}

// In kDemo, Enter answers yes: next 1, with iLoadSavedGame set. In kPaused the yes button gives
// flag 0 and next 0. Escape answers no: it goes to the map (20), sets iLevel back to 0 and clears
// iLoadSavedGame. On the quit screen, Escape gives flag 1 and yes goes to screen 3.
TEST_F(Screens, ContinueAndQuitChoices) {
  MakeGame(1);
  GGame* game = gMainWindow.m_game;
  game->SetIState(GGame::kDemo);
  auto* cont = OpenShown<GContinueWnd>(21);
  Key(cont, 13);  // Enter is yes
  EXPECT_EQ(cont->GetResult().next, 1);
  EXPECT_TRUE(gOptions.iLoadSavedGame);

  game->SetIState(GGame::kPaused);
  cont = OpenShown<GContinueWnd>(21);
  Click(cont, cont->yesButton);
  EXPECT_EQ(cont->GetResult().flag, 0);
  EXPECT_EQ(cont->GetResult().next, 0);

  gOptions.iMaxLevelArcade = 3;
  gOptions.iLevel = 2;
  cont = OpenShown<GContinueWnd>(21);
  Key(cont, 27);  // Esc is no
  EXPECT_EQ(cont->GetResult().next, 20);
  EXPECT_EQ(gOptions.iLevel, 0);
  EXPECT_FALSE(gOptions.iLoadSavedGame);

  auto* quit = OpenShown<GQuitTheGameWnd>(4);
  Key(quit, 27);
  EXPECT_EQ(quit->GetResult().flag, 1);
  quit = OpenShown<GQuitTheGameWnd>(4);
  Click(quit, quit->yesButton);
  EXPECT_EQ(quit->GetResult().next, 3);
}

// The game kind's routes: a saved game is offered only when its file can be
// read; a folder by the save's name is no saved game.
TEST_F(Screens, PickGameRoutes) {
  // How each case prepares the save path: absent, a one-byte file, or a directory of the same
  // name.
  enum Save { kNone, kFile, kFolder };
  // Routes: 18 is the history, 20 the level map, 21 the continue screen. Arcade with no save goes
  // to the map once iMaxLevelArcade is 1 or more, otherwise to the history. Strategy ignores that
  // level (5 still gives 18). A folder routes the same as no save.
  struct Case {
    bool arcade;
    Save save;
    int maxLevelArcade;
    int next;
  } cases[] = {
      {true, kNone, 0, 18},   {true, kNone, 1, 20},   {true, kFile, 0, 21},   {true, kFolder, 1, 20},
      {true, kFolder, 0, 18}, {false, kNone, 5, 18},  {false, kFile, 0, 21},  {false, kFolder, 0, 18},
  };
  for (const Case& c : cases) {
    // The arcade kind (GameKind 1) uses game1.sav and strategy (0) uses game0.sav.
    const char* file = c.arcade ? "game1.sav" : "game0.sav";
    SCOPED_TRACE(std::string(file) + (c.save == kFile ? " a file" : c.save == kFolder ? " a folder" : " absent") +
                 ", best arcade level " + std::to_string(c.maxLevelArcade));
    if (c.save == kFile) {
      ASSERT_TRUE(platform::WriteFileAtomically(file, "x", 1));
    }
    if (c.save == kFolder) {
      ASSERT_EQ(mkdir(file, 0755), 0);
    }
    gOptions.iMaxLevelArcade = c.maxLevelArcade;
    auto* pick = OpenShown<GPickGameWnd>(12);
    ASSERT_NE(pick, nullptr);
    Click(pick, c.arcade ? pick->arcadeButton : pick->strategyButton);
    EXPECT_EQ(pick->GetResult().flag, 0);
    EXPECT_EQ(pick->GetResult().next, c.next);
    EXPECT_EQ(gOptions.GameKind, c.arcade ? 1 : 0);
    // The file or folder is removed at the end of each case so the next case starts with nothing
    // at that path.
    if (c.save == kFile) platform::RemoveFile(file);
    if (c.save == kFolder) rmdir(file);
  }
}

}  // namespace

namespace {

// Opens the arcade hi-score entry (screen 5) for a given score. TypeName sets nameUntouched to
// false and then puts the text in the name field.
class EntryScreen : public Screens {
 protected:
  GHiScoreWnd* OpenEntry(int score) {
    gOptions.GameKind = 1;
    gOptions.iScore = score;
    return OpenShown<GHiScoreWnd>(5);
  }
  static void TypeName(GHiScoreWnd* s, const char* name) {
    s->nameUntouched = false;
    s->nameField->SetText(name);
  }
};

// Each score is 100 higher than the last, so each entry gets a row of its own, and iLastHiScoreRow
// names the row that was written. OK then goes to screen 15.
TEST_F(EntryScreen, NamesWithoutACharacterAreAnonymous) {
  // Removing top.dat gives an empty table, so 5000 below lands in row 0.
  platform::RemoveFile("top.dat");
  const char* const names[] = {"", "   ", "Enter your name here"};
  int score = 100;
  for (const char* name : names) {
    auto* entry = OpenEntry(score);
    ASSERT_NE(entry, nullptr) << name;
    TypeName(entry, name);
    Click(entry, entry->okButton);
    EXPECT_EQ(entry->GetResult().next, 15);
    ASSERT_GE(gOptions.iLastHiScoreRow, 0);
    EXPECT_STREQ(gHiScoreTables[1].name[gOptions.iLastHiScoreRow], "Anonymous") << name;
    score += 100;
  }
  // Leading blanks stay as typed.
  auto* entry = OpenEntry(5000);
  TypeName(entry, "  Ann");
  Key(entry, 13);
  EXPECT_EQ(gOptions.iLastHiScoreRow, 0);
  EXPECT_STREQ(gHiScoreTables[1].name[0], "  Ann");
  EXPECT_STREQ(gOptions.iPlayerName, "  Ann");
  // The second Enter arrives after the screen left state 2: stored once.
  Key(entry, 13);
  GHiScoreTable file;
  ASSERT_TRUE(file.Load(1));
  EXPECT_EQ(file.score[0], 5000);
  EXPECT_NE(file.score[1], 5000);
  platform::RemoveFile("top.dat");
}

// Escape goes to screen 9, leaves iLastHiScoreRow at -1 and writes no top.dat, so the table file
// is only created when a name is confirmed.
TEST_F(EntryScreen, CancelLeavesTheTableAlone) {
  platform::RemoveFile("top.dat");
  auto* entry = OpenEntry(700);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->scoreField->GetState() & 0x8, 0u);          // never hit
  // The score field cannot be edited, only the name.
  EXPECT_EQ(entry->scoreField->GetState() & kStateEditable, 0u);
  TypeName(entry, "Bob");
  Key(entry, 27);
  EXPECT_EQ(entry->GetResult().next, 9);
  EXPECT_EQ(gOptions.iLastHiScoreRow, -1);
  EXPECT_FALSE(platform::FileExists("top.dat"));
}

// The options screen applies changes live: Update turns a slider value of 0.25 into a sound volume
// of 2500, and clicking the ticked music box turns music off at once. The resolution boxes take
// effect on Update and act as a pair. Escape goes to screen 9 and puts music, both volumes and the
// resolution back to their values from before the screen opened.
TEST_F(Screens, OptionsBackRestoresTheLiveChanges) {
  gOptions.iMusic = true;
  gOptions.iSound = true;
  gOptions.iMusicVolume = 8000;
  gOptions.iSoundVolume = 4000;
  gOptions.iResolution = 1;
  gOptions.iFullscreen = false;
  auto* opt = OpenShown<GOptionsWnd>(10);
  ASSERT_NE(opt, nullptr);
  opt->soundSlider->SetValue(0.25f);
  opt->Update(10.0f);
  EXPECT_EQ(gOptions.iSoundVolume, 2500);
  Click(opt, opt->musicBox);  // ticked: the music goes off
  EXPECT_FALSE(gOptions.iMusic);
  Click(opt, opt->smallBox);
  opt->Update(10.0f);
  EXPECT_EQ(opt->smallBox->GetSelected(), 1);
  EXPECT_EQ(opt->largeBox->GetSelected(), 0);
  Key(opt, 27);
  EXPECT_EQ(opt->GetResult().next, 9);
  EXPECT_TRUE(gOptions.iMusic);
  EXPECT_EQ(gOptions.iSoundVolume, 4000);
  EXPECT_EQ(gOptions.iMusicVolume, 8000);
  EXPECT_EQ(gOptions.iResolution, 1);  // only OK commits it
}

// Enter commits: smallBox gives resolution 0, and the unticked hints box clears iShowBonusInfo.
// With the applied mode set to resolution 0, windowed, the commit leaves fullscreen off.
TEST_F(Screens, OptionsOkCommitsResolutionAndHints) {
  gOptions.iResolution = 1;
  gOptions.iFullscreen = false;
  gOptions.iShowBonusInfo = true;
  auto* opt = OpenShown<GOptionsWnd>(10);
  ASSERT_NE(opt, nullptr);
  Click(opt, opt->smallBox);
  opt->hintsBox->Select(0);
  gMainWindow.m_appliedResolution = 0;  // as if 800 x 600 were in force already
  gMainWindow.m_appliedFullscreen = false;
  Key(opt, 13);
  EXPECT_EQ(gOptions.iResolution, 0);
  EXPECT_FALSE(gOptions.iShowBonusInfo);
  EXPECT_FALSE(gOptions.iFullscreen);
}

}  // namespace

namespace {

TEST_F(Screens, TopTenFromTheMenuAndAfterANewEntry) {
  platform::RemoveFile("top.dat");
  gOptions.GameKind = 0;
  GHiScoreTable t;
  // The '%' checks that the name is shown exactly as stored.
  char ann[] = "100% Ann";
  t.Insert(ann, 1234, 1);
  t.Save(0);

  // From the menu: read from the file, first row in violet, OK shows nothing.
  ASSERT_TRUE(gMainWindow.ShowScreen(11));
  auto* top = dynamic_cast<GTop10Wnd*>(gCurrentScreen);
  ASSERT_NE(top, nullptr);
  EXPECT_STREQ(top->nameFields[0]->caption->GetText(), "100% Ann");
  EXPECT_STREQ(top->scoreFields[0]->caption->GetText(), "1234 ");
  EXPECT_EQ(top->scoreFields[0]->caption->alignment, 2);
  EXPECT_STREQ(top->nameFields[1]->caption->GetText(), "empty");
  EXPECT_STREQ(top->scoreFields[1]->caption->GetText(), "0 ");
  EXPECT_FLOAT_EQ(top->nameFields[0]->caption->textMaterial.ambient.r, 0.9f);
  EXPECT_EQ(top->publishButton, nullptr);  // no publishing library here
  EXPECT_NE(top->clearButton, nullptr);
  Key(top, 27);  // already during the zoom-in
  EXPECT_EQ(top->GetResult().flag, 0);
  EXPECT_EQ(top->GetResult().next, 0);

  // After a new entry in row 3: that row in red, OK starts a game.
  gOptions.iLastHiScoreRow = 3;
  ASSERT_TRUE(gMainWindow.ShowScreen(15));
  top = dynamic_cast<GTop10Wnd*>(gCurrentScreen);
  ASSERT_NE(top, nullptr);
  EXPECT_FLOAT_EQ(top->nameFields[3]->caption->textMaterial.ambient.g, 0.4f);
  EXPECT_FLOAT_EQ(top->scoreFields[3]->caption->textMaterial.ambient.r, 1.0f);
  // The highlighted row is opaque, the others keep their see-through look.
  for (O3DEdit* f : {top->nameFields[3], top->scoreFields[3]}) {
    EXPECT_FLOAT_EQ(f->caption->textMaterial.ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(f->caption->textMaterial.diffuse.a, 1.0f);
  }
  EXPECT_FLOAT_EQ(top->nameFields[4]->caption->textMaterial.ambient.a, 0.7f);
  Click(top, top->okButton);
  EXPECT_EQ(top->GetResult().next, 1);
  EXPECT_EQ(gOptions.iLastHiScoreRow, -1);
  platform::RemoveFile("top.dat");
}

// Every caption of the hi-score screens lies inside its field's box once
// the screen is shown, whatever the length of the name or the score (the
// display test looks at the window too).
TEST_F(Screens, HiScoreCaptionsLieInsideTheirBoxes) {
  // The window size is set before the screen opens so its layout uses these dimensions.
  gMainWindow.width = 1024;
  gMainWindow.height = 768;
  platform::RemoveFile("top.dat");
  gOptions.GameKind = 0;
  GHiScoreTable t;
  // A twenty-letter name with an eight-digit score and a one-letter name with a one-digit score
  // cover both ends of the caption widths.
  char longest[] = "Abcdefghijklmnopqrst";
  t.Insert(longest, 99999999, 1);
  char shortest[] = "A";
  t.Insert(shortest, 7, 1);
  t.Save(0);
  // (Keys close the top ten at once: no key is tried during its zoom-in.)
  ASSERT_TRUE(gMainWindow.ShowScreen(11));
  GInterface* top = gCurrentScreen;
  ASSERT_NE(top, nullptr);
  top->Update(700.0f);
  ASSERT_EQ(top->GetScreenState(), 2);
  ExpectCaptionsInsideTheirBoxes(top, 0, 0, "top ten");
  gOptions.iScore = 1234567;
  ExpectCaptionsInsideTheirBoxes(OpenShown<GHiScoreWnd>(5), 0, 0, "hi-score entry");
  platform::RemoveFile("top.dat");
}

// With no top.dat, the arcade table is empty, and neither a clear button nor a publish button is
// created.
TEST_F(Screens, TopTenOfAnEmptyTableHasNoClearButton) {
  platform::RemoveFile("top.dat");
  gOptions.GameKind = 1;
  ASSERT_TRUE(gMainWindow.ShowScreen(11));
  auto* top = dynamic_cast<GTop10Wnd*>(gCurrentScreen);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->clearButton, nullptr);
  EXPECT_EQ(top->publishButton, nullptr);
}

}  // namespace

namespace {

// With iMaxLevelArcade 7, levels 0 to 7 count as reached. Indices that are multiples of 5 are
// checkpoints, shown selected once reached. The other indices are level buttons, visible up to 7
// and hidden beyond. Checkpoint 5 has bit 0x8 set; checkpoint 10 is neither selected nor flagged.
TEST_F(Screens, LevelMapShowsTheReachedLevels) {
  MakeGame(0);  // a running game of the other kind
  gOptions.GameKind = 1;
  gOptions.iMaxLevelArcade = 7;
  gOptions.iLevel = 0;
  auto* map = OpenShown<GMapWnd>(20);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(gOptions.iKeepLevel);
  ASSERT_GT(map->LevelCount(), 11);
  for (int i = 0; i < 8; ++i) {
    if (i % 5 == 0) {
      ASSERT_NE(map->checkpoints[i], nullptr);
      EXPECT_EQ(map->checkpoints[i]->GetSelected(), 1);
    } else {
      ASSERT_NE(map->levelButtons[i], nullptr);
      EXPECT_TRUE(map->levelButtons[i]->GetState() & kStateVisible) << i;
    }
  }
  EXPECT_TRUE(map->checkpoints[5]->GetState() & 0x8);
  EXPECT_EQ(map->checkpoints[10]->GetSelected(), 0);
  EXPECT_FALSE(map->checkpoints[10]->GetState() & 0x8);
  for (int i : {8, 9, 11}) EXPECT_FALSE(map->levelButtons[i]->GetState() & kStateVisible) << i;

  // No running game of this kind: from marker 01, shifted, to marker 01.
  OVector3 first;
  ASSERT_TRUE(map->MarkerPoint(1, &first));
  EXPECT_FLOAT_EQ(map->startPoint.x, first.x - 40.0f);
  EXPECT_FLOAT_EQ(map->startPoint.y, first.y + 15.0f);
  EXPECT_FLOAT_EQ(map->endPoint.x, first.x);
  EXPECT_EQ(gOptions.iLevel, 0);

  // A reached level moves the turtle there; start opens the next passed in.
  Click(map, map->levelButtons[3]);
  EXPECT_EQ(gOptions.iLevel, 3);
  OVector3 fourth;
  ASSERT_TRUE(map->MarkerPoint(4, &fourth));
  EXPECT_FLOAT_EQ(map->turtle->GetPosition().x, fourth.x);
  Key(map, 32);
  EXPECT_EQ(map->GetResult().flag, 0);
  EXPECT_EQ(map->GetResult().next, 1);  // iLevel was 0 when the map opened
}

// With an arcade game running, Escape gives flag 0, goes to screen 23 and sets iLevel back to 0.
TEST_F(Screens, LevelMapCancelGoesToTheQuietMenu) {
  MakeGame(1);
  gOptions.iMaxLevelArcade = 2;
  gOptions.iLevel = 2;
  auto* map = OpenShown<GMapWnd>(20);
  ASSERT_NE(map, nullptr);
  Key(map, 27);
  EXPECT_EQ(map->GetResult().flag, 0);
  EXPECT_EQ(map->GetResult().next, 23);
  EXPECT_EQ(gOptions.iLevel, 0);
}

}  // namespace
