// Score publishing end to end. This program lies in a folder of its own
// beside "publish_dll.dll", a fake score-service library the build makes:
// the loader never looks in a program's folder for a bare name, the game
// does, first. The top-ten screen loads it, the publish button calls it and
// the address it builds is opened (headless: written to stderr).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "game/shell/gedition.h"
#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "shell/shell_folder.h"

namespace {

const std::string& Beside() {
  static const std::string path = platform::ExecutableFolder() + "/publish_dll.dll";
  return path;
}

class Publishing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    saved_ = gOptions;
    platform::RemoveFile("top.dat");
    gOptions.GameKind = 1;
    GHiScoreTable t;
    char name[] = "Ann Lee";
    t.Insert(name, 4321, 1);
    t.Save(1);
  }
  void TearDown() override {
    gMainWindow.SetInterface(nullptr);
    delete gModalRoot;  // the screen with it, and its library
    gModalRoot = nullptr;
    gCurrentScreen = nullptr;
    gOptions = saved_;
    platform::RemoveFile("top.dat");
    SetUpEdition(GEdition::kEnglish);
  }
  GTop10Wnd* OpenTopTen() {
    EXPECT_TRUE(gMainWindow.ShowScreen(11));
    return dynamic_cast<GTop10Wnd*>(gCurrentScreen);
  }

  ShellFolder folder_{"publish"};
  GOptions saved_;
};

// First, while nothing has loaded the library into this process yet.
TEST_F(Publishing, TheRussianEditionNeverLoadsTheLibrary) {
  ASSERT_TRUE(platform::FileExists(Beside()));
  SetUpEdition(GEdition::kRussian);
  GTop10Wnd* top = OpenTopTen();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->library, nullptr);
  EXPECT_EQ(top->publishButton, nullptr);
  EXPECT_EQ(dlopen(Beside().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(Publishing, TheLibraryBesideTheProgramBuildsTheAddressThatIsOpened) {
  SetUpEdition(GEdition::kEnglish);
  GTop10Wnd* top = OpenTopTen();
  ASSERT_NE(top, nullptr);
  ASSERT_NE(top->library, nullptr);
  ASSERT_NE(top->publishButton, nullptr);
  testing::internal::CaptureStderr();
  bool handled = true;
  top->OnChildClick(top->publishButton, 1, &handled);
  const std::string opened = testing::internal::GetCapturedStderr();
  EXPECT_NE(opened.find("[open] " + gPublishBaseAddress +
                        "4321&kind=2&id=pomKRLE%09juv&name=Ann%20Lee&key=" + gPublishKey + "\n"),
            std::string::npos)
      << opened;
}

}  // namespace
