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
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/gglobals.h"
#include "game/shell/omainwindow.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"
#include "shell/shell_folder.h"

extern char** environ;

namespace {

// Each edition's program lies in its own game folder.
std::string ProgramPath(const std::string& program) {
  return std::string(FRL_BINARY_DIR) + (program == "frelloons-ru" ? "/game-ru/" : "/game/") + program;
}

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
    GOptions windowed;
    windowed.iFullscreen = false;
    windowed.iResolution = 1;
    windowed.Save();
    gOptions.SetDefaults();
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
    const std::string path = ProgramPath(program);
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
// the message, no main loop, the options saved, exit code 1. Only the
// English edition writes the failed switch into its log.
TEST(GameWithoutDisplayMode, WindowCreationFailsWithExitCodeOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  ShellFolder folder("shell-nomode");
  ASSERT_TRUE(folder.ok());
  const struct {
    const char* program;
    bool logsTheFailure;
  } editions[] = {{"frelloons", true}, {"frelloons-ru", false}};
  for (const auto& e : editions) {
    platform::RemoveFile("options.dat");
    ASSERT_TRUE(platform::WriteFileAtomically("game1.sav", "x", 1));
    const std::string path = ProgramPath(e.program);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const std::string lsan = std::string("suppressions=") + FRL_SOURCE_DIR +
                             "/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    const std::string log = std::string("Report-") + e.program + ".html";
    const std::string previousLog = std::getenv("FRL_LOG_FILE") ? std::getenv("FRL_LOG_FILE") : "";
    setenv("FRL_LOG_FILE", log.c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (previousLog.empty()) unsetenv("FRL_LOG_FILE");
    else setenv("FRL_LOG_FILE", previousLog.c_str(), 1);
    ASSERT_EQ(spawned, 0) << e.program;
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
    ASSERT_TRUE(WIFEXITED(status)) << e.program;
    EXPECT_EQ(WEXITSTATUS(status), 1) << e.program;
    EXPECT_TRUE(platform::FileExists("options.dat")) << e.program;
    EXPECT_FALSE(platform::FileExists("game1.sav")) << e.program;  // unreadable options drop the saves
    std::vector<unsigned char> text;
    ASSERT_TRUE(platform::ReadWholeFile(log, &text)) << e.program;
    const std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("Current screen mode is"), std::string::npos) << e.program;
    EXPECT_EQ(report.find("Screen mode change failed") != std::string::npos, e.logsTheFailure) << e.program;
  }
}

}  // namespace
