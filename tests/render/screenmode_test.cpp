/*
 * Checks screen-mode switching against a FakeDisplay installed with
 * platform::SetDisplayForTesting, which keeps a mode list and records every display and window
 * call as text. The globals gScreenMode, gStartDisplayMode and gSavedWindow carry state between
 * calls to ChangeScreenMode, ResetScreenMode and FitScreenMode, so SetUp and TearDown both call
 * ForgetScreenModes. The tests read the display calls, those globals and the captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/oscreenmode.h"
#include "render/render_log_capture.h"

namespace {

using platform::DisplayMode;

// A display with a mode list, the mode in force, and a record of what the
// window went through.
class FakeDisplay : public platform::Display {
 public:
  std::vector<DisplayMode> modes;
  // desktop is the mode LeaveFullscreen returns to; current is what Current reports.
  DisplayMode desktop, current;
  bool fullscreen = false;
  platform::WindowRect rect{10, 20, 640, 480};
  std::vector<std::string> calls;
  // When false, EnterScaledFullscreen records the call and then fails.
  bool canScale = true;

  std::vector<DisplayMode> Modes() override { return modes; }
  DisplayMode Current() override { return current; }
  // A mode passes if some listed mode agrees on every field named in fields. Fields left out are
  // not compared, so with kModeSize alone 800x600 matches at any rate or depth.
  bool Test(const DisplayMode& m, unsigned fields) override {
    for (const DisplayMode& d : modes) {
      if ((fields & platform::kModeSize) && (d.width != m.width || d.height != m.height)) continue;
      if ((fields & platform::kModeBits) && d.bits != m.bits) continue;
      if ((fields & platform::kModeRate) && d.refreshHz != m.refreshHz) continue;
      return true;
    }
    return false;
  }
  bool EnterFullscreen(platform::Window*, const DisplayMode& m) override {
    calls.push_back("full " + std::to_string(m.width) + "x" + std::to_string(m.height) + "@" +
                    std::to_string(m.refreshHz));
    current = m;
    fullscreen = true;
    return true;
  }
  bool EnterScaledFullscreen(platform::Window*, int w, int h) override {
    calls.push_back("scaled " + std::to_string(w) + "x" + std::to_string(h));
    if (!canScale) return false;
    current = desktop;
    fullscreen = true;
    return true;
  }
  void LeaveFullscreen(platform::Window*) override {
    calls.push_back("leave");
    current = desktop;
    fullscreen = false;
  }
  platform::WindowRect GetRect(platform::Window*) override { return rect; }
  void SetRect(platform::Window*, int x, int y, int w, int h) override {
    rect = {x, y, w, h};
    calls.push_back("rect " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                    std::to_string(h));
  }
};

// A non-null handle that FakeDisplay never reads; tests compare it with gSavedWindow.window.
platform::Window* const kWin = reinterpret_cast<platform::Window*>(0x10);

class ScreenModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetScreenModes();
    gLogScreenModeFailures = true;
    // 1024x768 comes at two rates and 800x600 at three; 16 bits exist only at 640x480.
    d.modes = {{1024, 768, 32, 60}, {1024, 768, 32, 75}, {800, 600, 32, 60}, {800, 600, 32, 75},
               {800, 600, 32, 100}, {640, 480, 16, 60}};
    d.desktop = d.current = {1024, 768, 32, 60};
    platform::SetDisplayForTesting(&d);
  }
  void TearDown() override {
    platform::SetDisplayForTesting(nullptr);
    ForgetScreenModes();
  }
  ScreenMode Want(int w, int h, int bits, bool full, int freq = 0) {
    ScreenMode m;
    m.width = w;
    m.height = h;
    m.bits = bits;
    m.fullscreen = full;
    m.frequency = freq;
    return m;
  }
  FakeDisplay d;
  LogCapture log;
};

TEST_F(ScreenModes, PickRefreshRate) {
  struct Row {
    std::vector<DisplayMode> modes;
    int w, h, bits, wanted, expected;
  } rows[] = {
      {{{800, 600, 32, 60}, {800, 600, 32, 75}, {800, 600, 32, 100}}, 800, 600, 32, 0, 75},
      {{{800, 600, 32, 70}, {800, 600, 32, 100}}, 800, 600, 32, 85, 70},
      {{{800, 600, 32, 100}, {800, 600, 32, 70}}, 800, 600, 32, 85, 100},
      {{{800, 600, 32, 60}}, 1024, 768, 32, 0, 0},    // no mode of that size
      {{{800, 600, 16, 60}}, 800, 600, 32, 0, 0},     // nor of that depth
      {{{800, 600, 32, 60}}, 0, 600, 32, 0, 0},
      {{{800, 600, 32, 60}}, 800, 600, 0, 0, 0},
      {{{1024, 768, 32, 0}}, 1024, 768, 32, 0, 0},    // rate unknown
      {{{800, 600, 32, 60}, {800, 600, 32, 72}}, 800, 600, 32, 70, 72},
  };
  for (const Row& r : rows) {
    d.modes = r.modes;
    // The rows show that the pick depends on list order: for a wanted 85, rates 70,100 give 70 but
    // 100,70 give 100. A zero size, zero depth or unknown rate gives 0.
    EXPECT_EQ(r.expected, PickRefreshRate(r.w, r.h, r.bits, r.wanted));
  }
}

TEST_F(ScreenModes, WindowToWindowIsClampedAndCentred) {
  ScreenMode big = Want(1280, 1024, 32, false);
  // A window request is clamped to the screen, and the clamped size is written back into big.
  EXPECT_TRUE(ChangeScreenMode(kWin, big));
  // Before any switch the desktop gives the screen size.
  EXPECT_EQ(1024, big.width);
  EXPECT_EQ(768, big.height);
  EXPECT_EQ((std::vector<std::string>{"rect 0,0 1024x768"}), d.calls);
  ScreenMode small = Want(800, 600, 32, false);
  EXPECT_TRUE(ChangeScreenMode(kWin, small));
  // Centred on the 1024x768 desktop: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
  EXPECT_EQ("rect 112,84 800x600", d.calls.back());
  EXPECT_TRUE(LogCapture::Lines().empty());
  EXPECT_EQ(0, gScreenMode.width);  // nothing recorded
}

TEST_F(ScreenModes, FullScreenAtTheDesktopSizeAsksNoRate) {
  ScreenMode m = Want(1024, 768, 32, true);
  EXPECT_TRUE(ChangeScreenMode(kWin, m));
  // The desktop size still goes through EnterFullscreen, at the current 60 Hz.
  EXPECT_EQ((std::vector<std::string>{"full 1024x768@60"}), d.calls);
  EXPECT_TRUE(gScreenMode.fullscreen);
  EXPECT_EQ(60, gScreenMode.frequency);
  EXPECT_TRUE(gStartDisplayMode.held);
  // Going full screen saves the start mode and the window's frame, which is 640 wide from
  // FakeDisplay's initial rect.
  EXPECT_EQ(kWin, gSavedWindow.window);
  EXPECT_EQ(640, gSavedWindow.rect.width);
  EXPECT_TRUE(log.Has("Current screen mode is res=1024x768 bits=32 fullscreen=1 freq=60Hz."));
}

TEST_F(ScreenModes, OtherSizePicksItsRate) {
  ScreenMode m = Want(800, 600, 32, true);
  EXPECT_TRUE(ChangeScreenMode(kWin, m));
  // 75 is the rate PickRefreshRate gives for 800x600 with none wanted, as in its first row.
  EXPECT_EQ("full 800x600@75", d.calls.back());
  EXPECT_TRUE(log.Has("Screen mode changed..."));
  EXPECT_TRUE(log.Has("Current screen mode is res=800x600 bits=32 fullscreen=1 freq=75Hz."));
}

TEST_F(ScreenModes, OneSideDifferingStillChangesTheSize) {
  d.modes.push_back({1024, 600, 32, 60});
  d.desktop = d.current = {1024, 600, 32, 60};
  ScreenMode m = Want(1024, 768, 32, true);
  EXPECT_TRUE(ChangeScreenMode(kWin, m));
  // Only the height differs from the 1024x600 desktop, and that is enough for a real switch, at 75
  // Hz.
  EXPECT_EQ("full 1024x768@75", d.calls.back());
}

TEST_F(ScreenModes, UnsupportedSizeFailsAndLogsTheWish) {
  ScreenMode m = Want(1280, 1024, 32, true);
  EXPECT_FALSE(ChangeScreenMode(kWin, m));
  // No display call is made for an unlisted size.
  EXPECT_TRUE(d.calls.empty());
  EXPECT_FALSE(gScreenMode.fullscreen);
  EXPECT_EQ(1024, gScreenMode.width);
  EXPECT_EQ(kWin, gSavedWindow.window);  // the frame stays saved
  EXPECT_TRUE(log.Has("Screen mode change failed res=1280x1024 bits=32 fullscreen=1 freq=0Hz."));
  EXPECT_TRUE(log.Has("Current screen mode is res=1024x768 bits=32 fullscreen=0 freq=60Hz."));
  // The Russian edition keeps quiet about it.
  LogCapture::Lines().clear();
  gLogScreenModeFailures = false;
  // With gLogScreenModeFailures false, only the failure line is dropped; the current mode is still
  // logged.
  EXPECT_FALSE(ChangeScreenMode(kWin, m));
  EXPECT_FALSE(log.HasPrefix("Screen mode change failed"));
  EXPECT_TRUE(log.HasPrefix("Current screen mode is"));
}

TEST_F(ScreenModes, UnsupportedDepthFails) {
  // The only 16-bit mode is 640x480.
  ScreenMode m = Want(1024, 768, 16, true);
  EXPECT_FALSE(ChangeScreenMode(kWin, m));
}

TEST_F(ScreenModes, RoundTripSavesOnceAndRestores) {
  d.rect = {900, 700, 640, 480};
  ScreenMode full = Want(1024, 768, 32, true);
  ASSERT_TRUE(ChangeScreenMode(kWin, full));
  d.rect = {0, 0, 1, 1};  // while full screen the window has another rect
  ScreenMode other = Want(800, 600, 32, true);
  ASSERT_TRUE(ChangeScreenMode(kWin, other));
  // The second switch keeps the frame saved by the first, at 900,700.
  EXPECT_EQ(900, gSavedWindow.rect.x);  // saved only once
  EXPECT_EQ(1024, gStartDisplayMode.mode.width);
  // Back to a window: the desktop returns, the frame is pushed inside the screen.
  ScreenMode win = Want(1024, 768, 32, false);
  d.calls.clear();
  ASSERT_TRUE(ChangeScreenMode(kWin, win));
  // Two leaves come first. Then the saved 640x480 frame is pushed inside the screen at 1024 - 640
  // = 384 and 768 - 480 = 288. Last, the requested 1024x768 window is placed at 0,0.
  EXPECT_EQ((std::vector<std::string>{"leave", "leave", "rect 384,288 640x480", "rect 0,0 1024x768"}), d.calls);
  EXPECT_FALSE(gStartDisplayMode.held);
  EXPECT_EQ(nullptr, gSavedWindow.window);
  EXPECT_FALSE(gScreenMode.fullscreen);
  EXPECT_TRUE(log.Has("Reset screen mode to res=1024x768 bits=32 fullscreen=0 freq=60Hz."));
  // And full screen again saves anew.
  d.rect = {5, 5, 320, 200};
  ASSERT_TRUE(ChangeScreenMode(kWin, full));
  // Saved again, from the window's new frame.
  EXPECT_EQ(5, gSavedWindow.rect.x);
  EXPECT_TRUE(gStartDisplayMode.held);
}

TEST_F(ScreenModes, FullScreenToAWindowLargerThanTheModeFitsTheDesktop) {
  ScreenMode full = Want(800, 600, 32, true);
  ASSERT_TRUE(ChangeScreenMode(kWin, full));
  ScreenMode win = Want(1024, 768, 32, false);
  // The window is measured against the desktop, not against the 800x600 full-screen mode.
  EXPECT_TRUE(ChangeScreenMode(kWin, win));  // the desktop is 1024x768
  EXPECT_FALSE(d.fullscreen);
  ASSERT_TRUE(ChangeScreenMode(kWin, full));
  ScreenMode huge = Want(1600, 1200, 32, false);
  // From full screen, a window larger than the desktop fails, whereas
  // WindowToWindowIsClampedAndCentred clamps one.
  EXPECT_FALSE(ChangeScreenMode(kWin, huge));
}

TEST_F(ScreenModes, ResetActsOnlyWhileAStartModeIsHeld) {
  // Nothing is held, so there is no reset and no log line.
  ResetScreenMode(true);
  EXPECT_TRUE(LogCapture::Lines().empty());
  ScreenMode full = Want(800, 600, 32, true);
  ASSERT_TRUE(ChangeScreenMode(kWin, full));
  // false resets the display and logs, yet the start mode stays held. The first true call then
  // resets once more and the second does nothing, so there are two reset lines in all.
  ResetScreenMode(false);
  EXPECT_TRUE(gStartDisplayMode.held);
  EXPECT_EQ(1024, gScreenMode.width);
  ResetScreenMode(true);
  ResetScreenMode(true);
  EXPECT_FALSE(gStartDisplayMode.held);
  int resets = 0;
  // rfind from position 0 counts the lines that start with the text.
  for (const auto& l : LogCapture::Lines()) resets += l.rfind("Reset screen mode", 0) == 0;
  EXPECT_EQ(2, resets);
}

// The game's way to a display: the exact mode where there is one, else the
// desktop's mode with the picture scaled, else a window.
class FittedModes : public ScreenModes {
 protected:
  void SetUp() override {
    ScreenModes::SetUp();
    // The desktop is 1920x1080, and that is the display's only mode.
    d.modes = {{1920, 1080, 32, 60}};
    d.desktop = d.current = {1920, 1080, 32, 60};
  }
};

TEST_F(FittedModes, TheExactModeIsTakenWhereTheDisplayHasIt) {
  d.modes.push_back({1024, 768, 32, 60});
  ScreenMode m = Want(1024, 768, 32, true);
  EXPECT_TRUE(FitScreenMode(kWin, m));
  EXPECT_EQ((std::vector<std::string>{"full 1024x768@60"}), d.calls);
  EXPECT_TRUE(log.Has("Screen mode changed..."));
  // No fallback line is logged when the exact mode exists.
  EXPECT_FALSE(log.HasPrefix("Full screen"));
}

TEST_F(FittedModes, AMissingModeGivesTheDesktopWithTheScaledPicture) {
  for (int w : {1024, 800}) {
    LogCapture::Lines().clear();
    // w * 3 / 4 gives 768 for 1024 and 600 for 800, and neither size is on the display.
    ScreenMode m = Want(w, w * 3 / 4, 32, true);
    EXPECT_TRUE(FitScreenMode(kWin, m)) << w;
    EXPECT_EQ("scaled " + std::to_string(w) + "x" + std::to_string(w * 3 / 4), d.calls.back());
    EXPECT_TRUE(gScreenMode.fullscreen);
    EXPECT_EQ(1920, gScreenMode.width);
    EXPECT_TRUE(log.HasPrefix("Screen mode change failed res="));  // the exact switch was tried first
    EXPECT_TRUE(log.Has("Full screen at the desktop's res=1920x1080 with the " + std::to_string(w) + "x" +
                        std::to_string(w * 3 / 4) + " picture scaled to fit."));
  }
  // Back to a window: the desktop keeps its mode, the window its size.
  d.calls.clear();
  ScreenMode win = Want(1024, 768, 32, false);
  EXPECT_TRUE(FitScreenMode(kWin, win));
  EXPECT_FALSE(d.fullscreen);
  EXPECT_FALSE(gScreenMode.fullscreen);
  // Centred on the desktop: (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156.
  EXPECT_EQ("rect 448,156 1024x768", d.calls.back());
}

TEST_F(FittedModes, WithoutScalingAWindowOfTheChosenSize) {
  d.canScale = false;
  ScreenMode m = Want(800, 600, 32, true);
  EXPECT_TRUE(FitScreenMode(kWin, m));
  EXPECT_FALSE(d.fullscreen);
  EXPECT_FALSE(gScreenMode.fullscreen);
  // (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
  EXPECT_EQ("rect 560,240 800x600", d.calls.back());
  EXPECT_TRUE(log.Has("Full screen cannot be had: a window of res=800x600."));
  // A window larger than the desktop (1920x1080) is held inside it.
  ScreenMode big = Want(2560, 1440, 32, true);
  EXPECT_TRUE(FitScreenMode(kWin, big));
  EXPECT_EQ("rect 0,0 1920x1080", d.calls.back());
}

TEST_F(FittedModes, NoWindowAtAllStillFails) {
  ScreenMode m = Want(1024, 768, 32, true);
  // A null window leaves no way to a display at all.
  EXPECT_FALSE(FitScreenMode(nullptr, m));
}

}  // namespace
