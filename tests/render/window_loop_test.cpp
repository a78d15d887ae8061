/*
 * Drives OWindow::Run against scripted and idle event sources on a fake millisecond clock, and
 * checks a shared log for the order of window callbacks, interface callbacks and sleeps.
 * ScriptedSource sets the clock on each Poll and can set it again on each wait, so each row's
 * expected log traces the loop's pacing decisions step by step. SwappingWindow and IdleSource
 * instead let time run freely, to count how many frames start within one simulated second. The
 * interface tests install a table of recording callbacks with SetInterfaceCalls and reset it to
 * null when they finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/fake_clock.h"
#include "render/owindow.h"

namespace {

using platform::Event;
using platform::EventKind;

// Formats one double into a 64-byte buffer; snprintf cuts off anything longer, which is enough for
// the short log lines here.
std::string Fmt(const char* f, double a) {
  char b[64];
  std::snprintf(b, sizeof b, f, a);
  return b;
}

// One pass of the loop as the fake source sees it: the clock when the queue
// is looked at, the event found there (if any) and, when the loop waits,
// the clock after the wait.
struct Pass {
  double clock;
  bool hasEvent = false;
  Event event;
  // -1 means a wait leaves the clock where the pass put it.
  double clockAfterWait = -1;
};

// A pass with no event; the loop then decides whether to sleep or to run a frame.
Pass Empty(double clock, double afterWait = -1) {
  Pass p;
  p.clock = clock;
  p.clockAfterWait = afterWait;
  return p;
}
// a fills x, vk and button at once, so one argument serves move, key and button events; b is only
// y. For example, With(1, ButtonDown, 2) is a press of button 2 at (2,0).
Pass With(double clock, EventKind kind, int a = 0, int b = 0) {
  Pass p;
  p.clock = clock;
  p.hasEvent = true;
  p.event.kind = kind;
  p.event.x = a;
  p.event.y = b;
  p.event.vk = a;
  p.event.button = a;
  return p;
}

class ScriptedSource : public platform::EventSource {
 public:
  ScriptedSource(std::vector<Pass> passes, std::vector<std::string>* log) : passes_(std::move(passes)), log_(log) {}
  // Each call uses up one pass and moves the clock to that pass's time before answering, so the
  // clock jumps only here and at waits.
  bool Poll(Event* out) override {
    if (next_ >= passes_.size()) {  // script done: quit
      out->kind = EventKind::Quit;
      return true;
    }
    const Pass& p = passes_[next_++];
    fake_clock::Get().nowMs = p.clock;
    // Kept for the next WaitForInput; until the next pass overwrites it, a second wait in the same
    // pass sets the clock to the same value again.
    waitClock_ = p.clockAfterWait;
    if (!p.hasEvent) return false;
    *out = p.event;
    return true;
  }
  // Logs the requested timeout, which is how the tests see the loop's sleeps; it always reports no
  // input, so the loop learns of events only by polling.
  bool WaitForInput(int timeoutMs) override {
    log_->push_back("wait " + std::to_string(timeoutMs));
    if (waitClock_ >= 0) fake_clock::Get().nowMs = waitClock_;
    return false;
  }

 private:
  std::vector<Pass> passes_;
  std::vector<std::string>* log_;
  size_t next_ = 0;
  double waitClock_ = -1;
};

struct FakeInterface {
  std::vector<std::string>* log;
  int height = 768;
};

// The interface pointers handed to the window are FakeInterface objects, so each callback casts
// back to reach its log and height.
FakeInterface* AsFake(OInterface* i) { return reinterpret_cast<FakeInterface*>(i); }
// Each entry logs its call with an "iface" prefix; the move and key-down entries also check that
// the flag passed to them is set on arrival.
const OInterfaceCalls kRecordingCalls = {
    [](OInterface* i, float ms) { AsFake(i)->log->push_back(Fmt("iface update %.1f", ms)); },
    [](OInterface* i, int x, int y, bool* h) {
      EXPECT_TRUE(*h);
      AsFake(i)->log->push_back("iface move " + std::to_string(x) + "," + std::to_string(y));
    },
    [](OInterface* i, int k, bool* h) {
      EXPECT_TRUE(*h);
      AsFake(i)->log->push_back("iface down " + std::to_string(k));
    },
    [](OInterface* i, int k, bool*) { AsFake(i)->log->push_back("iface up " + std::to_string(k)); },
    [](OInterface* i, int c, bool*) { AsFake(i)->log->push_back("iface char " + std::to_string(c)); },
    [](OInterface* i, int w, int h) {
      // Stores the height so the last entry can turn a window y into height - 1 - y; with height
      // 768, y 0 becomes 767.
      AsFake(i)->height = h;
      AsFake(i)->log->push_back("iface size " + std::to_string(w) + "x" + std::to_string(h));
    },
    [](OInterface* i) { AsFake(i)->log->push_back("iface release"); },
    [](OInterface* i, int y) { return AsFake(i)->height - 1 - y; },
};

class RecordingWindow : public OWindow {
 public:
  explicit RecordingWindow(std::vector<std::string>* log) : OWindow(nullptr, 0, 0, -1, -1), log_(log) {
    hwnd = true;  // as after Create
  }
  void OnClose() override { log_->push_back("close"); }
  // With closeInFrame set, the window closes itself from inside the frame callback.
  void OnFrame(double ms) override {
    log_->push_back(Fmt("frame %.1f", ms));
    if (closeInFrame) Close(0, false);
  }
  void OnMouseMove(int x, int y) override { log_->push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnLMouseDown(int x, int y) override {
    log_->push_back("ldown " + std::to_string(x) + "," + std::to_string(y));
    // Attaches another interface from inside the press handler, so a test can see which interface
    // then receives the press.
    if (swapOnPress) SetInterface(swapOnPress);
  }
  void OnLMouseUp(int, int) override { log_->push_back("lup"); }
  void OnRMouseDown(int, int) override { log_->push_back("rdown"); }
  void OnMouseWheel(int, int, int n) override { log_->push_back("wheel " + std::to_string(n)); }
  void OnKeyDown(int vk, int m) override { log_->push_back("key " + std::to_string(vk) + " m" + std::to_string(m)); }
  void OnKeyUp(int vk, int) override { log_->push_back("keyup " + std::to_string(vk)); }
  void OnChar(int ch, int) override { log_->push_back("char " + std::to_string(ch)); }
  void OnResize() override { log_->push_back("resize " + std::to_string(width) + "x" + std::to_string(height)); }
  void OnActivate() override { log_->push_back("activate"); }
  void OnDeactivate() override { log_->push_back("deactivate"); }
  // notPainting is read while OnPaint runs; "paint(in paint)" in the log means it was false at
  // that moment.
  void OnPaint(int) override { log_->push_back(notPainting ? "paint" : "paint(in paint)"); }
  bool closeInFrame = false;
  OInterface* swapOnPress = nullptr;

 private:
  std::vector<std::string>* log_;
};

TEST(MainLoop, PacingAndIdleWait) {
  // Each row scripts the passes and lists the whole expected log, with waits and callbacks
  // interleaved; displayPeriod stays 0 unless the row sets it.
  struct Row {
    const char* what;
    double interval;
    bool idle;
    std::vector<Pass> passes;
    std::vector<std::string> expected;
    double displayPeriod = 0;
  };
  // First row traced: at 2.0 ms the frame is due at 5.0, so the loop waits 3. At 5.3 it runs a
  // frame with 5.3 ms elapsed. The next frame is due at 10.3, so at 9.0 it waits 1.3, rounded up
  // to 2, and at 10.4 the frame gets 5.1 ms. When the passes run out the source returns Quit and
  // the log ends with close.
  const Row rows[] = {
      {"a frame runs on the first empty pass after the interval and gets the whole time",
       5.0, false,
       {Empty(2.0), Empty(5.3), With(6.0, EventKind::MouseMove, 1, 2), Empty(9.0), Empty(10.4)},
       {"wait 3", "frame 5.3", "move 1,2", "wait 2", "frame 5.1", "close"}},
      {"between frames the loop sleeps until the next one is due (rounded up to whole ms)", 5.0, false,
       {Empty(0.5, 5.0), Empty(5.0), Empty(6.2, 10.0), Empty(10.0)},
       {"wait 5", "frame 5.0", "wait 4", "frame 5.0", "close"}},
      {"input that ends the sleep is handled at once, the frame still comes at the interval", 5.0, false,
       {Empty(1.0, 2.5), With(2.5, EventKind::KeyDown, 65), Empty(2.5, 5.0), Empty(5.0)},
       {"wait 4", "key 65 m0", "wait 3", "frame 5.0", "close"}},
      {"events are drained one per pass before any frame", 5.0, false,
       {With(100, EventKind::KeyDown, 65), With(100, EventKind::KeyUp, 65), Empty(100)},
       {"key 65 m0", "keyup 65", "frame 100.0", "close"}},
      {"idle wait: 20 ms elapsed waits 16, then measures again", 30.0, true,
       {Empty(20.0, 36.0)},
       {"wait 16", "frame 36.0", "close"}},
      {"idle wait: exactly 8 ms does not wait for input; 8.5 waits 4; both then sleep until due", 30.0, true,
       {Empty(8.0), Empty(8.5, 12.0)},
       {"wait 22", "wait 4", "wait 18", "close"}},
      {"idle wait off: no wait for input, only the sleep until the frame is due", 30.0, false,
       {Empty(20.0), Empty(31.0)},
       {"wait 10", "frame 31.0", "close"}},
      {"no more frames than the display shows: a 16 ms display period holds back a 5 ms interval", 5.0, false,
       {Empty(5.0, 16.0), Empty(16.0), Empty(21.0, 32.0), Empty(32.0)},
       {"wait 11", "frame 16.0", "wait 11", "frame 16.0", "close"},
       16.0},
      {"a longer interval than the display period keeps its own pace", 30.0, false,
       {Empty(20.0), Empty(31.0)},
       {"wait 10", "frame 31.0", "close"},
       16.0},
  };
  // Each row gets its own clock scope, window and source, and must end with Run returning 0 and
  // the window closed.
  for (const Row& r : rows) {
    fake_clock::Scope clock;
    std::vector<std::string> log;
    RecordingWindow w(&log);
    w.SetFrameInterval(r.interval, r.idle);
    w.displayPeriod = r.displayPeriod;
    ScriptedSource source(r.passes, &log);
    EXPECT_EQ(0, w.Run(source)) << r.what;
    EXPECT_EQ(r.expected, log) << r.what;
    EXPECT_FALSE(w.IsOpen());
  }
}

// Frames on the fake clock: each works for workMs, then swaps its buffers.
// A waiting swap returns at the display's next retrace (after the first
// `queued` swaps, which a driver may take at once), another at once.
class SwappingWindow : public OWindow {
 public:
  SwappingWindow(double workMs, bool swapWaits, int queued, double periodMs)
      : OWindow(nullptr, 0, 0, -1, -1), work_(workMs), waits_(swapWaits), queued_(queued), period_(periodMs) {
    hwnd = true;
  }
  // starts is filled here and read by the test after Run to find when each frame began.
  void OnFrame(double) override {
    double& now = fake_clock::Get().nowMs;
    starts.push_back(now);
    now += work_;
    // Rounds up to the next retrace. The 1e-9 keeps a time already on a retrace from moving a
    // whole period: with a 16.667 ms period, a frame ending at 12.3 returns at 16.667, and one
    // ending at exactly 16.667 stays there.
    if (waits_ && static_cast<int>(starts.size()) > queued_) now = std::ceil(now / period_ - 1e-9) * period_;
    // Called once the clock has reached the swap's return time, so the window sees that time if it
    // reads the clock.
    SwapReturned();
  }
  std::vector<double> starts;

 private:
  double work_;
  bool waits_;
  int queued_;
  double period_;
};

// No input; a sleep lasts half a millisecond longer than asked, as the
// system's do; the loop ends at endMs.
class IdleSource : public platform::EventSource {
 public:
  explicit IdleSource(double endMs) : end_(endMs) {}
  // Never reports input; once the clock reaches endMs it returns Quit, which ends Run.
  bool Poll(Event* out) override {
    if (fake_clock::Get().nowMs < end_) return false;
    out->kind = EventKind::Quit;
    return true;
  }
  bool WaitForInput(int timeoutMs) override {
    // The extra 0.5 ms makes every sleep overshoot, so a frame paced only by sleeping starts a
    // little after it is due.
    fake_clock::Get().nowMs += timeoutMs + 0.5;
    return false;
  }

 private:
  double end_;
};

TEST(MainLoop, TheSwapPacesFramesWhereItWaitsForTheRetraceAndASleepWhereItDoesNot) {
  // One 60 Hz retrace in milliseconds, about 16.667.
  const double period = 1000.0 / 60.0;
  struct Row {
    const char* what;
    double workMs;
    bool swapWaits;
    int queued;
  };
  const Row rows[] = {
      {"a waiting swap, 12 ms of work", 12.0, true, 0},
      {"a waiting swap, 2 ms of work", 2.0, true, 0},
      {"a waiting swap that takes its first four frames at once, 12 ms of work", 12.0, true, 4},
      {"a swap that returns at once, 12 ms of work", 12.0, false, 0},
      {"a swap that returns at once, 2 ms of work", 2.0, false, 0},
  };
  for (const Row& r : rows) {
    fake_clock::Scope clock;
    fake_clock::Get().nowMs = 0.3;  // the loop starts a little after a retrace
    SwappingWindow w(r.workMs, r.swapWaits, r.queued, period);
    w.SetFrameInterval(5.0, false);
    w.displayPeriod = period;
    // Runs a little over two simulated seconds so the whole second one is covered.
    IdleSource source(2100.0);
    w.Run(source);
    // The second simulated second (retraces 60 to 119 and the time after each).
    int frames = 0;
    double longestGap = 0.0;
    for (size_t i = 0; i < w.starts.size(); ++i) {
      // Counts frames that start within half a period of retraces 60 to 119, that is from about
      // 991.7 up to but not including about 1991.7.
      if (w.starts[i] < 1000.0 - period / 2 || w.starts[i] >= 2000.0 - period / 2) continue;
      ++frames;
      // The gap from the frame just before the window also counts, so a late first frame in the
      // second second is caught.
      if (i > 0) longestGap = std::max(longestGap, w.starts[i] - w.starts[i - 1]);
    }
    EXPECT_EQ(r.swapWaits, w.SwapWaitsForRetrace()) << r.what;
    if (r.swapWaits) {
      // Every retrace shows a frame: none starts late enough to miss one.
      EXPECT_EQ(60, frames) << r.what;
      // A gap longer than one period would mean a retrace passed without a new frame; the 0.01
      // absorbs rounding in the period.
      EXPECT_LT(longestGap, period + 0.01) << r.what;
    } else {
      // Without a retrace wait, sleeps with their half-millisecond overshoot pace the frames, so
      // up to 5 of the 60 may be lost.
      EXPECT_LE(frames, 60) << r.what;
      EXPECT_GE(frames, 55) << r.what;
    }
  }
}

TEST(MainLoop, CloseFromAFrameEndsTheLoopAndClosesOnce) {
  fake_clock::Scope clock;
  std::vector<std::string> log;
  RecordingWindow w(&log);
  w.closeInFrame = true;
  w.SetFrameInterval(5.0, false);
  // The log shows a single frame and a single close, even though the window closed itself inside
  // the frame before the loop ended.
  ScriptedSource source({Empty(6.0), Empty(20.0)}, &log);
  EXPECT_EQ(0, w.Run(source));
  EXPECT_EQ((std::vector<std::string>{"frame 6.0", "close"}), log);
}

TEST(MainLoop, InterfaceGetsInputAfterTheWindowAndUpdatesBeforeTheFrame) {
  fake_clock::Scope clock;
  SetInterfaceCalls(&kRecordingCalls);
  std::vector<std::string> log;
  FakeInterface first{&log}, second{&log};
  RecordingWindow w(&log);
  w.width = 1024;
  w.height = 768;
  // Attaching the interface logs "iface size 1024x768": it is told the window's size as it is
  // attached.
  w.SetInterface(reinterpret_cast<OInterface*>(&first));
  w.SetFrameInterval(5.0, false);
  Pass ch = With(1, EventKind::Char, 0);
  // With 0xE6 as the character, the window's log shows -26 and the interface's shows 230, so the
  // two receive it with different signedness.
  ch.event.ch = 0xE6;
  Pass key = With(1, EventKind::KeyDown, 0x41);
  key.event.modifiers = 3;
  // Every pass except the last is at clock 1, so all events are handled before the frame at 7.5.
  ScriptedSource source({With(1, EventKind::MouseMove, 10, 0), With(1, EventKind::ButtonDown, 1),
                         With(1, EventKind::ButtonUp, 1), With(1, EventKind::ButtonDown, 2), key, ch,
                         With(1, EventKind::Wheel), With(1, EventKind::FocusLost), With(1, EventKind::FocusGained),
                         With(1, EventKind::Resized, 800, 600), With(1, EventKind::Resized, 800, 600),
                         With(1, EventKind::Exposed), Empty(7.5)},
                        &log);
  w.Run(source);
  // Swapping after Run releases the first interface and tells the second the 800x600 size the
  // window was left at.
  w.SetInterface(reinterpret_cast<OInterface*>(&second));
  // Each window callback comes before the interface's. A press sends the interface a move to the
  // press point before the down. Wheel and focus gain reach only the window, focus loss releases
  // the interface, and the second identical resize is dropped.
  const std::vector<std::string> expected = {
      "iface size 1024x768",
      "move 10,0", "iface move 10,767",
      "ldown 1,0", "iface move 1,767", "iface down 1",  // the press point first
      "lup", "iface up 1",
      "rdown", "iface move 2,767", "iface down 2",
      "key 65 m3", "iface down 65",
      "char -26", "iface char 230",
      "wheel 0",
      "deactivate", "iface release",
      "activate",
      "resize 800x600", "iface size 800x600",  // the same size again changes nothing
      "paint(in paint)",
      "iface update 7.5", "frame 7.5",
      "close",
      "iface release", "iface size 800x600"};
  EXPECT_EQ(expected, log);
  SetInterfaceCalls(nullptr);
}

TEST(MainLoop, APressThatAttachesAnInterfaceReachesTheNewOne) {
  fake_clock::Scope clock;
  SetInterfaceCalls(&kRecordingCalls);
  std::vector<std::string> oldLog, newLog, log;
  FakeInterface oldIface{&oldLog}, newIface{&newLog};
  RecordingWindow w(&log);
  w.SetInterface(reinterpret_cast<OInterface*>(&oldIface));
  w.swapOnPress = reinterpret_cast<OInterface*>(&newIface);
  // The only pass is a press of button 1 at (1,0); the window's handler attaches newIface, and the
  // logs show the press then reaches newIface and not oldIface.
  ScriptedSource source({With(1, EventKind::ButtonDown, 1)}, &log);
  w.Run(source);
  EXPECT_EQ((std::vector<std::string>{"iface size 0x0", "iface release"}), oldLog);
  // The window is 0 high, so y 0 becomes 0 - 1 - 0 = -1.
  EXPECT_EQ((std::vector<std::string>{"iface size 0x0", "iface move 1,-1", "iface down 1"}), newLog);
  SetInterfaceCalls(nullptr);
}

TEST(Window, ChildCopiesItsParent) {
  fake_clock::Scope clock;
  OWindow parent(nullptr, 0, 0, -1, -1);
  parent.width = 640;
  parent.height = 480;
  parent.SetFrameInterval(30, true);
  parent.flags = 2;
  // A width of 0 takes the parent's 640 while the explicit height of 100 is kept; pacing, idle
  // wait and flags are copied from the parent.
  OWindow child(&parent, 5, 6, 0, 100);
  EXPECT_EQ(&parent, child.parent);
  EXPECT_EQ(640, child.width);
  EXPECT_EQ(100, child.height);
  EXPECT_EQ(5, child.x);
  EXPECT_EQ(6, child.y);
  EXPECT_TRUE(child.idleWait);
  EXPECT_EQ(30.0, child.frameInterval);
  EXPECT_EQ(2u, child.flags);
  // A window without a parent keeps the defaults: a 1 ms interval, no idle wait and no interface.
  OWindow top(nullptr, 1, 2, 3, 4);
  EXPECT_EQ(1.0, top.frameInterval);
  EXPECT_FALSE(top.idleWait);
  EXPECT_EQ(nullptr, top.GetInterface());
}

}  // namespace
