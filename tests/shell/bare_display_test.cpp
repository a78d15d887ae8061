// The display-mode switches of the options screen on an X display of
// 1024 x 768 without a window manager, as a new player goes through them:
// Options -> 800 x 600, Full screen off -> OK (a window of 800 x 600), then
// Options -> 1024 x 768, Full screen on -> OK. The window must then cover
// the screen at 1024 x 768, a button must show on the screen where the game
// draws it, and a click there must reach it.
//
// The test starts an X server of its own of that size (no window manager
// ever joins it) on the first free display from FRL_BARE_DISPLAY_FIRST (191
// by default) and runs its steps in a copy of this program on it; the
// pointer is moved and clicked by xdotool, as a player's would be. Skipped
// where Xvfb or xdotool is missing.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/gglobals.h"
#include "game/shell/gscreens.h"
#include "game/shell/omainwindow.h"
#include "game/visuals/gvisualspace.h"
#include "gui/ointerface.h"
#include "platform/oplatform.h"
#include "platform/sdl/osdlevents.h"
#include "platform/sdl/osdlplatform.h"
#include "platform/sdl/osdlwindow.h"
#include "render/oscreenmode.h"
#include "shell/shell_folder.h"
#include "shell/x_screen.h"

extern char** environ;

namespace {

// Set in the copy of the program that runs the steps on the new server.
constexpr char kStepsVariable[] = "FRL_BARE_DISPLAY_STEPS";

// ---- processes -------------------------------------------------------------

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::string();
}

// Starts a program; its output goes to /dev/null when quiet, and `fd3` and
// `fd4`, when given (both above 4), become its file descriptors 3 and 4.
// -1 on failure.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, bool quiet,
            int fd3 = -1, int fd4 = -1) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  if (fd4 >= 0) posix_spawn_file_actions_adddup2(&actions, fd4, 4);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits at most timeoutMs for the process to end; false when it has not.
// True too when it is no child to wait for (any more).
bool WaitFor(pid_t pid, int timeoutMs, int* status) {
  for (int waited = 0;; waited += 20) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || waited >= timeoutMs) return false;
    usleep(20 * 1000);
  }
}

// Stops a child that has not been waited for: until then its process id
// cannot go to another process.
void Stop(pid_t pid) {
  int status = 0;
  kill(pid, SIGTERM);
  if (!WaitFor(pid, 5000, &status)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

std::vector<std::string> Environment(const std::vector<std::string>& replace) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& r : replace)
      if (entry.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0) replaced = true;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), replace.begin(), replace.end());
  return out;
}

// The descriptor moved to 10 or above (closed on exec), so that it can be
// handed to a program as a low number by a copy that stays open for it.
int MovedAbove(int fd) {
  if (fd < 0 || fd >= 10) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  close(fd);
  return moved;
}

// An X server of 1024 x 768 on the first free display from FRL_BARE_DISPLAY_FIRST
// (191 by default, past the ones the test scripts take); stopped when it goes.
// The server tells when it takes connections: it writes its display number
// to the pipe it is given (-displayfd) once it listens, and ends without
// writing it when another server holds the display. A display that another
// run takes at the same moment is so never taken for ours.
// A server told to write its display makes no lock file, and a second server
// started on its display while it starts or ends replaces or removes its
// socket file (SDL then cannot use the display). Each display is therefore
// locked (flock on /tmp/.frl-xvfb-N.lock, as the test scripts do) by the
// server itself, which holds the locked file open until it ends.
// It runs with -noreset: a server that resets when its last client leaves
// now and then drops a connection that comes in meanwhile.
class OwnServer {
 public:
  OwnServer() {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) return;
    const char* first = std::getenv("FRL_BARE_DISPLAY_FIRST");
    const int from = first && *first ? std::atoi(first) : 191;
    for (int n = from; n < from + 50 && pid_ < 0; ++n) {
      // Another X server's display, or a socket left there.
      struct stat st;
      if (stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0 ||
          stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0)
        continue;
      const std::string lockName = "/tmp/.frl-xvfb-" + std::to_string(n) + ".lock";
      int lock = open(lockName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
      if (lock < 0) lock = open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
      if (lock < 0) continue;
      if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        close(lock);
        continue;
      }
      lock = MovedAbove(lock);
      int fds[2];
      if (pipe2(fds, O_CLOEXEC) != 0) {
        close(lock);
        return;
      }
      fds[1] = MovedAbove(fds[1]);
      // The server's descriptor 4 holds the lock for as long as it runs.
      const pid_t pid = Spawn({xvfb, ":" + std::to_string(n), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                               "-noreset", "-displayfd", "3"},
                              Environment({}), true, fds[1], lock);
      close(fds[1]);
      close(lock);
      if (pid < 0) {
        close(fds[0]);
        continue;
      }
      const std::string said = ReadLine(fds[0], kUpWithinMs);
      close(fds[0]);
      // Without its number it ends (another server holds the display): on
      // to the next one, once it has. A server waited for is not signalled.
      int status = 0;
      if (WaitFor(pid, said.empty() ? 5000 : 0, &status)) continue;
      if (said != std::to_string(n)) {
        Stop(pid);
        return;  // it does not come up: no display
      }
      pid_ = pid;
      display_ = ":" + std::to_string(n);
    }
  }
  ~OwnServer() {
    if (pid_ > 0) Stop(pid_);
  }
  const std::string& display() const { return display_; }

 private:
  // Long enough for a busy machine of two cores.
  static constexpr int kUpWithinMs = 60000;

  // The first line the pipe brings, without its end; empty when it closes
  // first or nothing comes within timeoutMs.
  static std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    for (int waited = 0; waited < timeoutMs;) {
      pollfd p{fd, POLLIN, 0};
      const int r = poll(&p, 1, 100);
      if (r < 0 && errno != EINTR) break;
      if (r <= 0) {
        waited += 100;
        continue;
      }
      char c;
      const ssize_t got = read(fd, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::string();
      if (c == '\n') return line;
      line += c;
    }
    return std::string();
  }

  pid_t pid_ = -1;
  std::string display_;
};

// ---- the steps, on the server of their own ----------------------------------

using ScreenRect = xscreen::Rect;

class Steps {
 public:
  // Where the main window lies on the screen, as the server has it.
  static ScreenRect WindowOnScreen() {
    ScreenRect r;
    SDL_PumpEvents();
    xscreen::WindowOnScreen(platform::SdlWindowOf(gMainWindow.NativeWindow()), &r);
    return r;
  }

  // A frame as the main loop runs it, after the input that has arrived.
  // True when a left button release was among that input.
  bool Frame(double ms) {
    bool released = false;
    platform::Event ev;
    while (platform::SystemEvents().Poll(&ev)) {
      if (ev.kind == platform::EventKind::ButtonUp && ev.button == 1) released = true;
      gMainWindow.HandleEvent(ev);
    }
    if (OInterface* root = gMainWindow.GetInterface()) root->Update(static_cast<float>(ms));
    gMainWindow.OnFrame(ms);
    return released;
  }

  // Opens a screen and runs frames until its zoom-in is over.
  GInterface* Open(int id) {
    gMainWindow.ShowScreen(id);
    if (gAssetsLoaded) gLoadAssetsPending = false;
    GInterface* screen = gCurrentScreen;
    for (int i = 0; i < 20 && screen && screen->GetScreenState() < 2; ++i) Frame(250.0);
    // The game scene shows no screen while its fog still shows.
    for (int i = 0; i < 100 && gVisualSpace && gVisualSpace->IsFogShown(); ++i) Frame(100.0);
    Frame(0.0);
    return screen;
  }

  // Runs frames until the screen is no longer the one shown.
  bool Closes(GInterface* screen) {
    for (int i = 0; i < 40; ++i) {
      if (gCurrentScreen != screen) return true;
      Frame(250.0);
    }
    return gCurrentScreen != screen;
  }

  // The control's middle in the game's window pixels (y down).
  static void Middle(OControl* c, int* wx, int* wy) {
    const int iy = static_cast<int>((c->y0 + c->y1) / 2);
    *wx = static_cast<int>((c->x0 + c->x1) / 2);
    *wy = gMainWindow.height - 1 - iy;
  }

  // The pointer to (sx, sy) of the screen and a left click there, by the
  // server; true once the game has taken the release.
  bool ClickScreen(int sx, int sy) {
    const std::string xdotool = FindProgram("xdotool");
    const pid_t pid = Spawn({xdotool, "mousemove", std::to_string(sx), std::to_string(sy), "click", "1"},
                            Environment({}), true);
    int status = 0;
    if (pid < 0) return false;
    if (!WaitFor(pid, 10000, &status)) {
      Stop(pid);
      return false;
    }
    for (int i = 0; i < 200; ++i) {
      if (Frame(0.0)) return true;
      usleep(10 * 1000);
    }
    return false;
  }

  // A click on a control where the window shows it on the screen now.
  bool ClickControl(OControl* c) {
    if (!c || c->shape != 1 || c->x1 <= c->x0) return false;
    int wx = 0, wy = 0;
    Middle(c, &wx, &wy);
    const ScreenRect w = WindowOnScreen();
    return ClickScreen(w.x + wx, w.y + wy);
  }

  // The picture the game drew last, in its pixels (rows from the top).
  static std::vector<unsigned char> ReadPicture(const ScreenRect& r) {
    std::vector<unsigned char> rows(static_cast<size_t>(r.width) * r.height * 3);
    glFinish();
    glReadBuffer(GL_BACK);  // the software renderer's swap keeps it
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, gMainWindow.height - r.y - r.height, r.width, r.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    std::vector<unsigned char> out;
    for (int y = r.height - 1; y >= 0; --y)
      out.insert(out.end(), rows.begin() + static_cast<long>(y) * r.width * 3,
                 rows.begin() + static_cast<long>(y + 1) * r.width * 3);
    return out;
  }
};

void RunSteps() {
  ShellFolder folder("shell-bare-display");
  ASSERT_TRUE(folder.ok());
  Steps steps;
  // A new player: no options yet, so full screen at 1024 x 768.
  gOptions.SetDefaults();
  gAssetsLoaded = false;
  ForgetScreenModes();
  ASSERT_TRUE(platform::InitVideo());
  ASSERT_TRUE(gMainWindow.Create("Frelloon Voyage", "Frelloon Voyage", 1024, 768, 1));
  ASSERT_TRUE(gScreenMode.fullscreen);
  // The once-only load under the intro, then the game behind the menu.
  steps.Open(kShowIntro);
  ASSERT_TRUE(gAssetsLoaded);
  gMainWindow.ShowScreen(kShowIntroEnd);

  // Options -> 800 x 600, Full screen off -> OK.
  auto* options = dynamic_cast<GOptionsWnd*>(steps.Open(kShowOptions));
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(steps.ClickControl(options->smallBox));
  ASSERT_TRUE(steps.ClickControl(options->fullScreenBox));
  EXPECT_EQ(0, options->pendingResolution);
  EXPECT_EQ(0, options->fullScreenBox->GetSelected());
  ASSERT_TRUE(steps.ClickControl(options->okButton));
  ASSERT_TRUE(steps.Closes(options));
  EXPECT_EQ(0, gOptions.iResolution);
  EXPECT_FALSE(gOptions.iFullscreen);
  ScreenRect w = steps.WindowOnScreen();
  EXPECT_EQ(800, w.width);
  EXPECT_EQ(600, w.height);
  EXPECT_EQ(112, w.x);
  EXPECT_EQ(84, w.y);

  // Options -> 1024 x 768, Full screen on -> OK.
  options = dynamic_cast<GOptionsWnd*>(steps.Open(kShowOptions));
  ASSERT_NE(options, nullptr);
  ASSERT_TRUE(steps.ClickControl(options->largeBox));
  ASSERT_TRUE(steps.ClickControl(options->fullScreenBox));
  EXPECT_EQ(1, options->pendingResolution);
  EXPECT_EQ(1, options->fullScreenBox->GetSelected());
  ASSERT_TRUE(steps.ClickControl(options->okButton));
  ASSERT_TRUE(steps.Closes(options));
  EXPECT_EQ(1, gOptions.iResolution);
  EXPECT_TRUE(gOptions.iFullscreen);
  EXPECT_TRUE(gScreenMode.fullscreen);
  ASSERT_EQ(1024, gMainWindow.width);
  ASSERT_EQ(768, gMainWindow.height);
  // The window covers the screen at the picture's size.
  w = steps.WindowOnScreen();
  EXPECT_EQ(0, w.x);
  EXPECT_EQ(0, w.y);
  EXPECT_EQ(1024, w.width);
  EXPECT_EQ(768, w.height);

  // The options once more: their Back button shows on the screen where the
  // game draws it (the picture fills the screen), and a click there takes it.
  options = dynamic_cast<GOptionsWnd*>(steps.Open(kShowOptions));
  ASSERT_NE(options, nullptr);
  OControl* back = options->backButton;
  ASSERT_TRUE(back->shape == 1 && back->x1 > back->x0 && back->y1 > back->y0);
  ScreenRect button;
  button.x = static_cast<int>(back->x0) + 4;
  button.width = static_cast<int>(back->x1 - back->x0) - 8;
  button.height = static_cast<int>(back->y1 - back->y0) - 8;
  button.y = 768 - static_cast<int>(back->y1) + 4;
  ASSERT_GT(button.width, 20);
  ASSERT_GT(button.height, 10);
  steps.Frame(0.0);
  const std::vector<unsigned char> picture = Steps::ReadPicture(button);
  const std::vector<unsigned char> screen = xscreen::Read(button);
  ASSERT_EQ(picture.size(), screen.size());
  size_t same = 0, ink = 0;
  for (size_t i = 0; i + 2 < picture.size(); i += 3) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(picture[i + c] - screen[i + c]);
    same += d <= 24 ? 1 : 0;
    // The button's caption: pixels far from its first pixel's colour.
    int e = 0;
    for (int c = 0; c < 3; ++c) e += std::abs(picture[i + c] - picture[c]);
    ink += e > 120 ? 1 : 0;
  }
  const size_t pixels = picture.size() / 3;
  EXPECT_GT(ink, pixels / 50) << "the button has a caption to see";
  EXPECT_GE(same, pixels * 95 / 100) << "the screen shows the button where the game draws it";
  int mx = 0, my = 0;
  Steps::Middle(back, &mx, &my);
  ASSERT_TRUE(steps.ClickScreen(mx, my));
  EXPECT_TRUE(steps.Closes(options)) << "a click on the button where it shows takes it";

  gMainWindow.OnClose();
  gMainWindow.DestroyNativeWindow();
  ForgetScreenModes();
  gOptions.SetDefaults();
}

TEST(BareDisplay, BackFromAWindowToFullScreenThePictureFillsTheScreenAndButtonsAnswerWhereDrawn) {
  if (std::getenv(kStepsVariable)) {
    RunSteps();
    return;
  }
  if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty())
    GTEST_SKIP() << "needs Xvfb and xdotool";
  OwnServer server;
  ASSERT_FALSE(server.display().empty()) << "no X server could be started";
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  const pid_t steps = Spawn({"/proc/self/exe", filter},
                            Environment({"DISPLAY=" + server.display(), std::string(kStepsVariable) + "=1",
                                         "FRL_LOG_FILE=Report-bare-display.html"}),
                            false);
  ASSERT_GT(steps, 0);
  int status = 0;
  if (!WaitFor(steps, 300000, &status)) {
    Stop(steps);
    FAIL() << "the steps did not end within five minutes";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the steps ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the steps failed (their output is above)";
}

}  // namespace
