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
#include <memory>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/olog.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"
#include "shell/shell_folder.h"

extern char** environ;

namespace {

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Windowed options in a folder of its own (the test display has no
// 1024 x 768 full-screen mode).
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    folder_ = std::make_unique<ShellFolder>("shell-game");
    ASSERT_TRUE(folder_->ok());
    SaveWindowedOptions();
  }
  void TearDown() override { folder_.reset(); }
  std::unique_ptr<ShellFolder> folder_;
};

// No input, then the quit message while the logo is still up.
class QuitSoon : public platform::EventSource {
 public:
  bool Poll(platform::Event* out) override {
    const double now = platform::HighResMilliseconds();
    if (start_ < 0) start_ = now;
    if (now - start_ < 1500.0) return false;
    out->kind = platform::EventKind::Quit;
    return true;
  }
  bool WaitForInput(int) override { return false; }

 private:
  double start_ = -1.0;
};

TEST_F(GameFolder, EntryOpensTheWindowAndClosesSavingTheOptions) {
  QuitSoon events;
  EXPECT_EQ(RunGame(events), 0);
  EXPECT_EQ(gMainWindow.m_game, nullptr);
  EXPECT_EQ(gModalRoot, nullptr);  // the logo went with the close
  EXPECT_FALSE(platform::FileExists("tmp.sav"));
  std::string text;
  ASSERT_TRUE(LoadEncryptedFile("options.dat", &text, kOptionsKey, kFileKeyLength));
  OPropertySet set;
  set.Parse(text.c_str());
  EXPECT_EQ(set.GetInt("iFirstUse", -1), 0);
  EXPECT_EQ(set.GetInt("iFullscreen", -1), 0);
  // The report of the display, once the context existed: the video card and
  // a real screen resolution (the report at start, before any display, had
  // none). The renderer closes the log once it is made; the lines after that
  // go to the log of this folder.
  std::vector<unsigned char> log;
  ASSERT_TRUE(platform::ReadWholeFile(gLog->FileName(), &log)) << gLog->FileName();
  const std::string report(log.begin(), log.end());
  EXPECT_NE(report.find("Video card"), std::string::npos);
  const size_t last = report.rfind("Screen resolution = (");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(report.compare(last, 25, "Screen resolution = (0,0)"), 0);
}

// Ends the child: the terminate signal becomes the window's quit message.
// A signal that arrives in a bad moment is sent again; a child that never
// ends is killed and fails the test.
int Terminate(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 40; ++i) {
    if (i % 8 == 0) kill(pid, SIGTERM);
    usleep(250 * 1000);
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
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
    const int status = Terminate(pid);
    ASSERT_NE(status, -1) << program << " did not end";
    ASSERT_TRUE(WIFEXITED(status)) << program;
    EXPECT_EQ(WEXITSTATUS(status), 0) << program;
    EXPECT_TRUE(platform::FileExists("options.dat"));
    EXPECT_FALSE(platform::FileExists("tmp.sav"));
  }
}

}  // namespace

namespace {

// Without options the game asks for full screen at 1024 x 768; a display
// that has no such mode (the test display) makes the window creation fail:
// the message, no main loop, the options saved, exit code 1.
TEST(GameWithoutDisplayMode, WindowCreationFailsWithExitCodeOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  ShellFolder folder("shell-nomode");
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(platform::WriteFileAtomically("game1.sav", "x", 1));
  const std::string path = std::string(FRL_BINARY_DIR) + "/game/frelloons";
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  const std::string lsan = std::string("suppressions=") + FRL_SOURCE_DIR +
                           "/tests/lsan.supp:print_suppressions=0";
  setenv("LSAN_OPTIONS", lsan.c_str(), 1);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 60 && !ended; ++i) {
    usleep(250 * 1000);
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    Terminate(pid);
    GTEST_SKIP() << "this display has the mode";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(platform::FileExists("options.dat"));
  EXPECT_FALSE(platform::FileExists("game1.sav"));  // unreadable options drop the saves
}

}  // namespace
