// The screens in sequence, driven frame by frame without a display: logo,
// intro with the once-only load, the first game turned demo under the main
// menu, then play -> game kind -> tutorial -> a new strategy game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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

class StartUpFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    gOptions.SetDefaults();
    gMainWindow.width = 1024;
    gMainWindow.height = 768;
    gLevelConfig = new GLevelConfig;
    gAssetsLoaded = false;
  }
  void TearDown() override {
    gMainWindow.OnClose();
    gOptions.SetDefaults();
  }

  // Frames of 100 ms as the main loop runs them, until the condition holds.
  bool RunFramesUntil(const std::function<bool()>& done, int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (OInterface* root = gMainWindow.GetInterface()) root->Update(100.0f);
      gMainWindow.OnFrame(100.0);
    }
    return done();
  }
  template <class T>
  T* Open() {
    return dynamic_cast<T*>(gCurrentScreen);
  }
  // Clicks a control of the open screen once it is shown.
  template <class T>
  void ClickWhenShown(T* screen, OControl* control) {
    ASSERT_TRUE(RunFramesUntil([&] { return screen->GetScreenState() == 2; }));
    bool handled = true;
    screen->OnChildClick(control, 1, &handled);
    EXPECT_EQ(screen->GetScreenState(), 3);
  }

  ShellFolder folder_{"shell-flow"};
};

TEST_F(StartUpFlow, LogoIntroMenuThenANewStrategyGame) {
  ASSERT_TRUE(gMainWindow.ShowScreen(25));
  auto* logo = Open<GLogoWnd>();
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(gMainWindow.m_fullScreen, logo);
  EXPECT_EQ(logo->GetScreenState(), 2);

  ASSERT_TRUE(RunFramesUntil([] { return dynamic_cast<GIntroWnd*>(gCurrentScreen) != nullptr; }));
  EXPECT_TRUE(gLoadAssetsPending);
  EXPECT_FALSE(gAssetsLoaded);
  ASSERT_TRUE(RunFramesUntil([] { return gAssetsLoaded; }));
  EXPECT_FALSE(gLoadAssetsPending);
  EXPECT_GT(gLevelConfig->NumLevelsOf(0), 0);

  ASSERT_TRUE(RunFramesUntil([] { return gMainWindow.m_menuScreen != nullptr; }));
  auto* menu = Open<GMenuWnd>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(gMainWindow.m_fullScreen, nullptr);
  ASSERT_NE(gMainWindow.m_game, nullptr);
  EXPECT_EQ(gMainWindow.m_game->GetKind(), 1);
  EXPECT_EQ(gMainWindow.m_game->GetIState(), GGame::kDemo);
  EXPECT_EQ(menu->continueButton, nullptr);  // nothing to go back to under the demo
  EXPECT_EQ(gOptions.iUseCounter, 0);        // the automatic first game does not count

  // Esc does nothing over the demo; play leads to the game kind.
  ASSERT_TRUE(RunFramesUntil([&] { return menu->GetScreenState() == 2; }));
  bool handled = true;
  menu->OnDown(27, &handled);
  EXPECT_EQ(menu->GetScreenState(), 2);
  ClickWhenShown(menu, menu->playButton);
  ASSERT_TRUE(RunFramesUntil([] { return dynamic_cast<GPickGameWnd*>(gCurrentScreen) != nullptr; }));

  // Strategy without a saved game on a first use: the tutorial, then the game.
  auto* pick = Open<GPickGameWnd>();
  ClickWhenShown(pick, pick->strategyButton);
  EXPECT_EQ(gOptions.GameKind, 0);
  EXPECT_EQ(pick->GetResult().next, 18);
  ASSERT_TRUE(RunFramesUntil([] { return dynamic_cast<GTutorialWnd*>(gCurrentScreen) != nullptr; }));
  auto* tutorial = Open<GTutorialWnd>();
  ClickWhenShown(tutorial, tutorial->okButton);
  ASSERT_TRUE(RunFramesUntil([] { return gCurrentScreen == nullptr; }));
  EXPECT_EQ(gMainWindow.GetInterface(), nullptr);
  ASSERT_NE(gMainWindow.m_game, nullptr);
  EXPECT_EQ(gMainWindow.m_game->GetKind(), 0);
  EXPECT_EQ(gMainWindow.m_game->GetIState(), GGame::kPlay);
  EXPECT_EQ(gMainWindow.m_menuScreen, nullptr);
  EXPECT_EQ(gOptions.iUseCounter, 1);

  // Esc in play opens the menu again, now with its continue button.
  gMainWindow.OnKeyUp(0x1B, 0);
  auto* again = Open<GMenuWnd>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->continueButton, nullptr);
  EXPECT_TRUE(platform::FileExists("game0.sav"));  // the game was saved on the way
}

}  // namespace
