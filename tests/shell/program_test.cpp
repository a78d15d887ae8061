// The game starts with the data set on a display and quits cleanly: in this
// process through the entry the editions share, and as the edition program.
// Skipped without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "foundation/oencryptedfile.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"

extern char** environ;

namespace {

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// A folder of its own with the data set's DATA folder linked in and
// windowed options (the test display has no 1024 x 768 full-screen mode).
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    folder_ = std::string(previous_) + "/shell-game-" + std::to_string(getpid());
    mkdir(folder_.c_str(), 0755);
    const std::string data = std::string(FRL_BINARY_DIR) + "/game/DATA";
    symlink(data.c_str(), (folder_ + "/DATA").c_str());
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    GOptions windowed;
    windowed.iFullscreen = false;
    windowed.iResolution = 1;
    windowed.Save();
    gOptions.SetDefaults();
  }
  void TearDown() override {
    if (folder_.empty()) return;
    ASSERT_EQ(chdir(previous_), 0);
    for (const char* f : {"DATA", "options.dat", "game0.sav", "game1.sav", "tmp.sav", "top.dat",
                          "Report.html"})
      platform::RemoveFile(folder_ + "/" + f);
    rmdir(folder_.c_str());
  }
  char previous_[4096] = {};
  std::string folder_;
};

// No input at all, then the quit message once some frames have passed.
class QuitLater : public platform::EventSource {
 public:
  bool Poll(platform::Event* out) override {
    if (start_ < 0) start_ = platform::HighResMilliseconds();
    if (platform::HighResMilliseconds() - start_ < 1500.0) return false;
    out->kind = platform::EventKind::Quit;
    return true;
  }
  bool WaitForInput(int) override { return false; }

 private:
  double start_ = -1.0;
};

TEST_F(GameFolder, EntryStartsTheDemoAndClosesSavingTheOptions) {
  QuitLater events;
  EXPECT_EQ(RunGame(events), 0);
  EXPECT_EQ(gMainWindow.m_game, nullptr);  // deleted on close
  EXPECT_TRUE(gAssetsLoaded);
  EXPECT_FALSE(platform::FileExists("tmp.sav"));
  // The demo game ran at close: no saved game was written.
  EXPECT_FALSE(platform::FileExists("game1.sav"));
  std::string text;
  ASSERT_TRUE(LoadEncryptedFile("options.dat", &text, kOptionsKey, kFileKeyLength));
  OPropertySet set;
  set.Parse(text.c_str());
  EXPECT_EQ(set.GetInt("iFirstUse", -1), 0);
  EXPECT_EQ(set.GetInt("iFullscreen", -1), 0);
}

TEST_F(GameFolder, EditionProgramStartsAndQuitsOnTerminate) {
  for (const char* program : {"frelloons", "frelloons-ru"}) {
    const std::string path = std::string(FRL_BINARY_DIR) + "/game/" + program;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // The system's display libraries keep a little memory to the end.
    const std::string lsan = std::string("suppressions=") + FRL_SOURCE_DIR +
                             "/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0) << program;
    // Long enough to build the window, start the demo and run frames.
    sleep(3);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program;
    EXPECT_TRUE(platform::FileExists("options.dat"));
    EXPECT_FALSE(platform::FileExists("tmp.sav"));
  }
}

}  // namespace
