// The game starts with the data set on a display and quits cleanly: in this
// process through the entry the editions share, and as the edition program.
// Skipped without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/oencryptedfile.h"
#include "foundation/olog.h"
#include "foundation/ofilekeys.h"
#include "foundation/opropertyset.h"
#include "game/shell/gglobals.h"
#include "game/shell/gshelllinks.h"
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
// ends is killed and fails the test. The bound is generous: a sanitizer build
// drawing in software on a busy machine can take seconds for its last frame.
int Terminate(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 240; ++i) {
    if (i % 8 == 0) kill(pid, SIGTERM);
    usleep(250 * 1000);
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Waits (at most two minutes) for the child's log to report the video card,
// which it does once its window and GL context are made. False when the child
// ended first or never got there.
// The child's log: the name the test run gives the logs, or the game's own.
std::string ChildLogName() {
  const char* name = std::getenv("FRL_LOG_FILE");
  return name && *name ? name : "Report.html";
}

bool WaitForDisplayReport(pid_t pid) {
  for (int i = 0; i < 1200; ++i) {
    std::vector<unsigned char> log;
    if (platform::ReadWholeFile(ChildLogName(), &log) &&
        std::string(log.begin(), log.end()).find("Video card") != std::string::npos)
      return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    usleep(100 * 1000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return false;
}

TEST_F(GameFolder, EditionProgramStartsAndQuitsOnTerminate) {
  for (const char* program : {"frelloons", "frelloons-ru"}) {
    const std::string path = ProgramPath(program);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // The system's display libraries keep a little memory to the end.
    const std::string lsan = std::string("suppressions=") + FRL_SOURCE_DIR +
                             "/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    unlink(ChildLogName().c_str());  // the previous program's
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0) << program;
    // Until the window and its context exist (the log's report of the video
    // card): the system's quit request only becomes the window's quit
    // message from then on; before it, it ends the program outright. A
    // sanitizer build on a busy machine can take many seconds to get there.
    ASSERT_TRUE(WaitForDisplayReport(pid)) << program << " made no window";
    // Then a little longer to start the demo and run frames.
    sleep(1);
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

// Without options the game asks for full screen at 1024 x 768. A display
// without that mode (the test display) still gets the game: full screen on
// the desktop's mode with the picture scaled (or a window); the game runs
// until it is ended and exits with 0. Only the English edition writes a
// failed switch into its log.
TEST(GameOnAnyDisplay, StartsWithoutTheExactModeAndRuns) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  ShellFolder folder("shell-anymode");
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
    // The child's log of its own, in this folder.
    const std::string logName = std::string("Report-") + e.program + ".html";
    const char* parentLog = std::getenv("FRL_LOG_FILE");
    const std::string keptLog = parentLog ? parentLog : "";
    setenv("FRL_LOG_FILE", logName.c_str(), 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (parentLog) setenv("FRL_LOG_FILE", keptLog.c_str(), 1); else unsetenv("FRL_LOG_FILE");
    ASSERT_EQ(spawned, 0) << e.program;
    // Until the log says how the display was set (the log closes its file
    // after the window's creation), or the game ended.
    std::string log;
    bool ended = false;
    int status = 0;
    for (int i = 0; i < 240 && !ended; ++i) {
      usleep(250 * 1000);
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::vector<unsigned char> bytes;
      if (platform::ReadWholeFile(logName, &bytes)) log.assign(bytes.begin(), bytes.end());
      if (log.find("OnCreate Ok") != std::string::npos || log.find("> Ok") != std::string::npos) break;
    }
    ASSERT_FALSE(ended) << e.program << " ended at start with status " << status;
    const bool exact = log.find("fullscreen=1 freq=") != std::string::npos;
    const bool scaled = log.find("picture scaled to fit.") != std::string::npos;
    const bool window = log.find("Full screen cannot be had: a window of res=1024x768.") != std::string::npos;
    EXPECT_TRUE(exact || scaled || window) << e.program << "\n" << log;
    EXPECT_EQ(std::string::npos, log.find("Your current video driver does not support")) << e.program;
    if (!exact) {
      EXPECT_EQ(log.find("Screen mode change failed") != std::string::npos, e.logsTheFailure)
          << e.program;
    }
    status = Terminate(pid);
    ASSERT_NE(status, -1) << e.program << " did not end";
    ASSERT_TRUE(WIFEXITED(status)) << e.program;
    EXPECT_EQ(WEXITSTATUS(status), 0) << e.program;
    EXPECT_TRUE(platform::FileExists("options.dat")) << e.program;
    EXPECT_FALSE(platform::FileExists("game1.sav")) << e.program;  // unreadable options drop the saves
  }
}

// No display mode can be set (a switch that always fails stands in for the
// display): the message, no main loop, the close handler still runs (options
// saved, scene gone), the entry returns 1, and the log counts the error.
bool NoModeSwitch(int, int, int, int, bool) { return false; }

class CountingEvents : public platform::EventSource {
 public:
  bool Poll(platform::Event* out) override {
    ++polls;
    out->kind = platform::EventKind::Quit;
    return true;
  }
  bool WaitForInput(int) override { return false; }
  int polls = 0;
};

std::string FileText(const char* path) {
  std::string text;
  if (FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// A switch that counts and succeeds.
int gSwitches = 0;
bool CountingSwitch(int, int, int, int, bool) {
  ++gSwitches;
  return true;
}

TEST(ApplyVideoMode, SwitchesOnlyWhenTheOptionsAskForAnotherMode) {
  const ScreenModeSwitch real = gScreenModeSwitch;
  gScreenModeSwitch = CountingSwitch;
  const GOptions kept = gOptions;
  gSwitches = 0;
  gOptions.iResolution = 1;
  gOptions.iFullscreen = false;
  gMainWindow.m_appliedResolution = 1;
  gMainWindow.m_appliedFullscreen = false;
  gMainWindow.ApplyVideoMode();
  EXPECT_EQ(0, gSwitches);  // nothing changed
  gOptions.iResolution = 0;
  gMainWindow.ApplyVideoMode();
  EXPECT_EQ(1, gSwitches);
  EXPECT_EQ(0, gMainWindow.m_appliedResolution);
  gMainWindow.ApplyVideoMode();
  EXPECT_EQ(1, gSwitches);
  gOptions.iFullscreen = true;
  gMainWindow.ApplyVideoMode();
  EXPECT_EQ(2, gSwitches);
  EXPECT_TRUE(gMainWindow.m_appliedFullscreen);
  gOptions = kept;
  gScreenModeSwitch = real;
}

TEST(GameWithoutDisplayMode, WindowCreationFailsWithExitCodeOne) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  ShellFolder folder("shell-nomode");
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(platform::WriteFileAtomically("game1.sav", "x", 1));
  const ScreenModeSwitch real = gScreenModeSwitch;
  gScreenModeSwitch = NoModeSwitch;
  const int errorsBefore = gLog.ErrorCount();
  CountingEvents events;
  const int rc = RunGame(events);
  gScreenModeSwitch = real;

  EXPECT_EQ(1, rc);
  EXPECT_EQ(0, events.polls);  // the main loop never ran
  EXPECT_FALSE(SceneExists());
  EXPECT_EQ(nullptr, gMainWindow.m_game);
  std::string text;
  ASSERT_TRUE(LoadEncryptedFile("options.dat", &text, kOptionsKey, kFileKeyLength));
  OPropertySet set;
  set.Parse(text.c_str());
  EXPECT_EQ(0, set.GetInt("iFirstUse", -1));
  EXPECT_FALSE(platform::FileExists("game1.sav"));  // unreadable options drop the saves
  EXPECT_FALSE(platform::FileExists("tmp.sav"));

  EXPECT_EQ(errorsBefore + 1, gLog.ErrorCount());
  gLog->Finish();
  const std::string log = FileText(gLog->FileName());
  EXPECT_NE(std::string::npos, log.find("does not support 1024x768 and 800x600")) << "the message is logged";
  EXPECT_NE(std::string::npos, log.find("Total Errors = " + std::to_string(gLog.ErrorCount()))) << log;
}

}  // namespace
