/*
 * Drives an OInterface root holding RecControl children through scripted mouse, key and character
 * calls, then checks three things: the callback log the controls share, each control's state bits,
 * and the root's hovered, active and capture pointers. TwoButtons is the fixture for input
 * sequences and FocusTree the fixture for focus walking, and each test builds a fresh one so no
 * state carries over. Further tests cover how removing or deleting a control clears the root's
 * holders, the vertical flip, the 3D interface's camera viewport, and OWindow forwarding platform
 * events into the tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixtures.h"
#include "render/owindow.h"

using Log = std::vector<std::string>;

namespace {

// root -> {A (0..10 x 0..10), B (20..30 x 0..10)}
struct TwoButtons {
  // A spans x 0..10 and B x 20..30, so x 15 hits neither. The 100x100 root keeps points such as
  // (50, 50) inside the interface while missing both children.
  TwoButtons() {
    a = new RecControl(&log, "A", 0, 0, 10, 10);
    b = new RecControl(&log, "B", 20, 0, 30, 10);
    root.AddChild(a);
    root.AddChild(b);
    root.SetSize(100, 100);
  }
  // "move x y", "down k", "up k", "char c", "focus A|B", "release"
  void Run(const std::string& script) {
    // Each op reads only its own arguments, and an unknown word is skipped without consuming
    // anything. Besides the listed ops, "clear" empties the log, so a case's expected log holds
    // only what happens after it.
    std::istringstream in(script);
    std::string op;
    while (in >> op) {
      // Reset before every call so that one call's answer never carries into the next.
      bool handled = true;
      if (op == "move") {
        int x, y;
        in >> x >> y;
        root.OnMouseMove(x, y, &handled);
      } else if (op == "down" || op == "up" || op == "char") {
        int k;
        in >> k;
        if (op == "down") root.OnDown(k, &handled);
        if (op == "up") root.OnUp(k, &handled);
        if (op == "char") root.OnChar(k, &handled);
      } else if (op == "focus") {
        // Sets bit 0x1 on the control directly, the bit that HoldersAreExclusive ties to
        // root.active. Any name other than "A" picks B.
        std::string n;
        in >> n;
        (n == "A" ? a : b)->SetState(0x1, true);
      } else if (op == "release") {
        root.ReleaseAll();
      } else if (op == "clear") {
        log.clear();
      }
    }
  }
  // Both RecControls append to this one log, so the expected vectors also fix the order of calls
  // across A and B.
  Log log;
  OInterface root;
  // Raw pointers into root's tree, read after Run to check their state bits.
  RecControl* a;
  RecControl* b;
};

}  // namespace

// Each case gets a fresh TwoButtons, so expectations start from an untouched tree.
TEST(Interface, InputSequences) {
  // An empty hovered, active or capture string means the root holds no control in that role.
  struct Case {
    const char* what;
    const char* script;
    Log log;
    unsigned stateA, stateB;
    const char* hovered;
    const char* active;
    const char* capture;
  };
  // A control that nothing touched ends at 0x3C in these rows. Hovering adds 0x80, as in the
  // right-button case where A ends at 0xBC, and holding the focus adds 0x1, giving 0x3D.
  const std::vector<Case> cases = {
      {"press and release on A clicks it once, gives it the focus",
       "move 5 5 down 1 up 1",
       {"A changed +80 -0", "A down 1", "A changed +300 -0", "A up 1", "A changed +0 -200",
        "A click 1", "A changed +1 -0", "A changed +400 -0", "A changed +0 -100"},
       0xBD, 0x3C, "A", "A", ""},
      {"press on A, release on B: B gets the release and the click; A lets go",
       "move 5 5 down 1 move 25 5 up 1",
       {"A changed +80 -0", "A down 1", "A changed +300 -0", "A changed +0 -80",
        "B changed +80 -0", "B up 1", "B click 1", "B changed +1 -0", "B changed +400 -0",
        "A changed +0 -300"},
       0x3C, 0xBD, "B", "B", ""},
      {"release outside every control: no click, capture let go",
       "move 5 5 down 1 move 50 50 clear up 1", {"A changed +0 -300"}, 0x3C, 0x3C, "", "", ""},
      {"Enter with no active control does nothing", "down 13 up 13", {}, 0x3C, 0x3C, "", "", ""},
      {"Space on the active control clicks it",
       "focus A clear down 32 up 32",
       {"A down 32", "A changed +200 -0", "A up 32", "A changed +0 -200", "A click 32",
        "A changed +400 -0"},
       0x3D, 0x3C, "", "A", ""},
      {"Enter on the active control clicks it",
       "focus B clear down 13 up 13",
       {"B down 13", "B changed +200 -0", "B up 13", "B changed +0 -200", "B click 13",
        "B changed +400 -0"},
       0x3C, 0x3D, "", "B", ""},
      {"two keys held: pressed until the second release",
       "focus A clear down 65 down 66 up 65",
       {"A down 65", "A changed +200 -0", "A down 66", "A up 65"}, 0x23D, 0x3C, "", "A", ""},
      {"two keys held, both released", "focus A clear down 65 down 66 up 65 up 66",
       {"A down 65", "A changed +200 -0", "A down 66", "A up 65", "A up 66", "A changed +0 -200"},
       0x3D, 0x3C, "", "A", ""},
      {"auto-repeat (three presses, one release) leaves nothing pressed",
       "focus A clear down 8 down 8 down 8 up 8",
       {"A down 8", "A changed +200 -0", "A down 8", "A down 8", "A up 8", "A changed +0 -200",
        "A changed +0 -1", "B changed +1 -0"},
       0x3C, 0x3D, "", "B", ""},
      {"the focus moves on while a key holds the old control pressed: it lets go",
       "focus A clear down 65 down 9 up 9 up 65",
       {"A down 65", "A changed +200 -0", "A down 9", "A up 9", "A changed +0 -1",
        "A changed +0 -200", "B changed +1 -0", "B up 65"},
       0x3C, 0x3D, "", "B", ""},
      {"key codes outside the key array are ignored",
       "focus A clear down 300 down -1 up 300 up -5 up 256", {}, 0x3D, 0x3C, "", "A", ""},
      {"right button presses without capture or click",
       "move 5 5 down 2 up 2",
       {"A changed +80 -0", "A down 2", "A changed +200 -0", "A up 2", "A changed +0 -200"},
       0xBC, 0x3C, "A", "", ""},
      {"hover moves with the mouse", "move 5 5 move 6 6 move 25 5 move 50 50",
       {"A changed +80 -0", "A changed +0 -80", "B changed +80 -0", "B changed +0 -80"}, 0x3C,
       0x3C, "", "", ""},
      {"characters go to the active control only", "char 65 focus B clear char 66",
       {"B char 66"}, 0x3C, 0x3D, "", "B", ""},
      {"letting go of everything during a drag: no click, nothing pressed",
       "move 5 5 down 1 move 25 5 clear release",
       {"B up 1", "A changed +0 -300", "B changed +0 -80"}, 0x3C, 0x3C, "", "", ""},
      {"letting go of everything with Enter held on the focus: no click",
       "focus A clear down 13 release",
       {"A down 13", "A changed +200 -0", "A up 13", "A changed +0 -200"}, 0x3D, 0x3C, "", "A",
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TwoButtons t;
    t.Run(k.script);
    EXPECT_EQ(t.log, k.log);
    EXPECT_EQ(Hex(t.a->GetState()), Hex(k.stateA));
    EXPECT_EQ(Hex(t.b->GetState()), Hex(k.stateB));
    // Maps a null holder to "", matching the empty strings in the table.
    auto nameOf = [](OControl* c) { return std::string(c ? c->GetName() : ""); };
    EXPECT_EQ(nameOf(t.root.hovered), k.hovered);
    EXPECT_EQ(nameOf(t.root.active), k.active);
    EXPECT_EQ(nameOf(t.root.capture), k.capture);
    // Only the case that ends with a key held leaves a control pressed.
    EXPECT_EQ(t.root.downCount, (k.stateA & 0x200) ? 1 : 0);
  }
}

TEST(Interface, CaptureFollowsTheMouseAwayFromIt) {
  // Logs each move it receives before passing it on, so the log shows which moves reached A at
  // all.
  struct Mover : RecControl {
    using RecControl::RecControl;
    void OnMouseMove(int x, int y, bool* handled) override {
      log_->push_back(name + " move " + std::to_string(x) + "," + std::to_string(y));
      RecControl::OnMouseMove(x, y, handled);
    }
  };
  Log log;
  OInterface root;
  auto* a = new Mover(&log, "A", 0, 0, 10, 10);
  root.AddChild(a);
  bool h = true;
  // The press at (5, 5) gives A the capture. The log is then cleared so that only the two moves
  // away are checked.
  root.OnMouseMove(5, 5, &h);
  root.OnDown(1, &h);
  log.clear();
  root.OnMouseMove(50, 60, &h);  // away: the capture holder still hears of it
  root.OnMouseMove(70, 80, &h);
  EXPECT_EQ(log, (Log{"A changed +0 -80", "A move 70,80"}));
  // The first move went to it as the hovered control leaving; the second
  // as the capture holder.
  EXPECT_EQ(root.capture, a);
  // prevMouseX keeps the x of the move before the last one (50), while mouseY holds the latest y
  // (80).
  EXPECT_EQ(root.prevMouseX, 50.0f);
  EXPECT_EQ(root.mouseY, 80.0f);
}

TEST(Interface, HoldersAreExclusive) {
  TwoButtons t;
  // Setting 0x1 on b must take it from a, and root.active must follow the newest holder.
  t.a->SetState(0x1, true);
  t.b->SetState(0x1, true);
  EXPECT_EQ(t.a->GetState() & 0x1, 0u);
  EXPECT_EQ(t.root.active, t.b);
  t.a->SetState(0x100, true);
  t.b->SetState(0x100, true);
  EXPECT_EQ(t.a->GetState() & 0x100, 0u);
  EXPECT_EQ(t.root.capture, t.b);
  // A holder whose bit is locked keeps it: the other cannot take it.
  t.b->LockState(0x1, true);
  // With b's bit locked, a's request fails and root.active stays on b.
  t.a->SetState(0x1, true);
  EXPECT_EQ(t.a->GetState() & 0x1, 0u);
  EXPECT_EQ(t.root.active, t.b);
}

TEST(Interface, HidingDropsFocusHoverAndCaptureInOneChange) {
  TwoButtons t;
  // The press leaves A hovered, captured and pressed. Setting 0x1 makes A active as well before it
  // is hidden.
  t.Run("move 5 5 down 1");
  t.a->SetState(0x1, true);
  t.log.clear();
  t.a->SetState(0x4, false);
  // The single change clears 0x385 at once: the hidden bit 0x4, plus 0x1, 0x80 and the 0x300 the
  // press added in "A changed +300".
  EXPECT_EQ(t.log, (Log{"A changed +0 -385"}));
  EXPECT_EQ(t.root.hovered, nullptr);
  EXPECT_EQ(t.root.active, nullptr);
  EXPECT_EQ(t.root.capture, nullptr);
  t.Run("up 1");  // nothing left to release or click
  // The up adds no line, so the log keeps only the hide change.
  EXPECT_EQ(t.log.size(), 1u);
}

namespace {

// root -> {A, G -> {B (0x1 locked), C}, D}
struct FocusTree {
  // The controls get a null log, and B's 0x1 is locked, so every focus walk below must step over B
  // inside G.
  FocusTree() {
    a = new RecControl(nullptr, "A");
    g = new OGroupControl;
    g->SetName("G");
    b = new RecControl(nullptr, "B");
    c = new RecControl(nullptr, "C");
    d = new RecControl(nullptr, "D");
    root.AddChild(a);
    root.AddChild(g);
    g->AddChild(b);
    g->AddChild(c);
    root.AddChild(d);
    b->LockState(0x1, true);
  }
  OInterface root;
  OControl *a, *b, *c, *d;
  OGroupControl* g;
};

// Returns "" when nothing is active, matching the table's empty start and expected names.
std::string ActiveName(OInterface& r) { return r.active ? r.active->GetName() : ""; }

}  // namespace

TEST(Interface, FocusWalkTable) {
  struct Case {
    const char* start;  // "" = nothing active
    bool forward;
    const char* expected;
  };
  // Walks wrap at both ends, and B is skipped: from A, next lands on C. With nothing active, next
  // gives the first taker (A) and previous the last (D).
  const Case cases[] = {
      {"A", true, "C"},  {"C", true, "D"},  {"D", true, "A"}, {"", true, "A"},
      {"C", false, "A"}, {"A", false, "D"}, {"D", false, "C"}, {"", false, "D"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.start) + (k.forward ? " next" : " previous"));
    FocusTree t;
    for (OControl* c : {t.a, t.c, t.d})
      if (std::string(c->GetName()) == k.start) c->SetState(0x1, true);
    EXPECT_TRUE(k.forward ? t.root.FocusNext() : t.root.FocusPrevious());
    EXPECT_EQ(ActiveName(t.root), k.expected);
    int holders = 0;
    // Exactly one control may hold 0x1 after a walk, so the old holder must have lost it.
    for (OControl* c : {t.a, t.b, t.c, t.d}) holders += (c->GetState() & 0x1) ? 1 : 0;
    EXPECT_EQ(holders, 1);
  }
}

TEST(Interface, FocusKeysWalkAndStop) {
  struct Case {
    int key;
    const char* expected;
  };
  // Starting from A, keys 9, 0x28 and 0x27 step forward to C, and 8, 0x26 and 0x25 step back,
  // wrapping to D.
  const Case cases[] = {{9, "C"}, {0x28, "C"}, {0x27, "C"}, {8, "D"}, {0x26, "D"}, {0x25, "D"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    FocusTree t;
    t.a->SetState(0x1, true);
    bool h = true;
    t.root.OnDown(k.key, &h);
    t.root.OnUp(k.key, &h);
    EXPECT_EQ(ActiveName(t.root), k.expected);
  }
}

TEST(Interface, FocusWalkEndsWhenNobodyTakesIt) {
  FocusTree t;
  // With every control locked, neither direction finds a taker, so both walks report false.
  for (OControl* c : {t.a, t.c, t.d}) c->LockState(0x1, true);
  EXPECT_FALSE(t.root.FocusNext());
  EXPECT_FALSE(t.root.FocusPrevious());
  EXPECT_EQ(t.root.active, nullptr);
}

TEST(Interface, FocusWalkReachesEveryDepth) {
  // root -> {S -> {P -> {Q -> {X, Y}}}, Z}: deeper than one level of climbing.
  OInterface root;
  // X and Y sit three groups down, so a walk must climb several levels to get from Y to Z.
  auto* s = new OGroupControl;
  auto* p = new OGroupControl;
  auto* q = new OGroupControl;
  auto* x = new OControl;
  auto* y = new OControl;
  auto* z = new OControl;
  root.AddChild(s);
  s->AddChild(p);
  p->AddChild(q);
  q->AddChild(x);
  q->AddChild(y);
  root.AddChild(z);
  std::vector<OControl*> seen;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(root.FocusNext());
    seen.push_back(root.active);
  }
  // Only the leaves are ever made active, and the walk wraps from Z back to X.
  EXPECT_EQ(seen, (std::vector<OControl*>{x, y, z, x, y, z}));
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(root.FocusPrevious());
    seen.push_back(root.active);
  }
  // Walking back from Z gives Y and X, then wraps to Z.
  EXPECT_EQ(seen, (std::vector<OControl*>{y, x, z}));
  // Started deep inside, with nothing that takes the focus: it ends.
  y->SetState(0x1, true);
  x->LockState(0x1, true);
  z->LockState(0x1, true);
  y->LockState(0x1, true);
  // Every leaf is locked, so the walk from Y fails. Y keeps 0x1 because its own bit is locked too.
  EXPECT_FALSE(root.FocusNext());
  EXPECT_EQ(root.active, y);  // held before, kept (its bit is locked now)
}

TEST(Interface, HitTestChildrenUsesTheStoredPosition) {
  TwoButtons t;
  t.Run("move 25 5");
  // Uses the pointer position the last move stored, not a position passed in.
  EXPECT_EQ(t.root.HitTestChildren(), t.b);
  t.Run("move 15 5");
  // x 15 lies between A's 0..10 and B's 20..30.
  EXPECT_EQ(t.root.HitTestChildren(), nullptr);
}

TEST(Interface, RemovingAChildForgetsTheHoldersInside) {
  TwoButtons t;
  auto* screen = new OGroupControl;
  auto* c = new RecControl(&t.log, "C", 40, 0, 50, 10);
  t.root.AddChild(screen);
  screen->AddChild(c);
  t.Run("move 45 5 down 1");
  c->SetState(0x1, true);
  ASSERT_EQ(t.root.hovered, c);
  ASSERT_EQ(t.root.capture, c);
  ASSERT_EQ(t.root.active, c);
  // Only a direct child is taken out by the interface.
  t.root.RemoveChild(c);
  // C is a grandchild, so removing it through the root leaves it inside screen.
  EXPECT_EQ(c->parent, screen);
  // Removing screen takes C out with it, so all three holders and the hit cache must drop C.
  t.root.RemoveChild(screen);
  EXPECT_EQ(screen->parent, nullptr);
  EXPECT_EQ(t.root.hovered, nullptr);
  EXPECT_EQ(t.root.active, nullptr);
  EXPECT_EQ(t.root.capture, nullptr);
  EXPECT_EQ(t.root.GetHitCache(), nullptr);
  // Once removed, screen is no longer in the root's tree, so the test deletes it itself.
  delete screen;
  // Moving over C's old place, releasing and pressing Enter must touch no removed control.
  t.Run("move 45 5 up 1 down 13 up 13");  // nothing dangles
  EXPECT_EQ(t.root.hovered, nullptr);
}

TEST(Interface, DeletingTheHoveredControlForgetsIt) {
  TwoButtons t;
  t.Run("move 5 5 down 1");
  // Deleting the hovered, captured control must clear both pointers in the root.
  delete t.a;
  EXPECT_EQ(t.root.hovered, nullptr);
  EXPECT_EQ(t.root.capture, nullptr);
  // The release has no capture holder left, and the move finds nothing at (6, 6), since A is gone.
  t.Run("up 1 move 6 6");
  EXPECT_EQ(t.root.hovered, nullptr);
}

TEST(Interface, SizeAndVerticalConvention) {
  OInterface root;
  root.SetSize(640, 480);
  float x = 3, y = 10;
  // With the root's own convention, y is left unchanged.
  root.ToInterfaceY(&x, &y, OInterface::yConvention);
  EXPECT_EQ(y, 10.0f);
  root.ToInterfaceY(&x, &y, 1 - OInterface::yConvention);
  // With the other convention, y becomes height - 1 - y: 480 - 1 - 10 = 469. x is never touched.
  EXPECT_EQ(y, 469.0f);
  EXPECT_EQ(x, 3.0f);
}

TEST(Interface, Interface3DKeepsTheGuiCameraViewport) {
  // Set to a non-zero value first so that the check below shows construction resets it to 0.
  gGuiCamera.SetClearFlags(6);
  O3DInterface root;
  EXPECT_EQ(gGuiCamera.GetClearFlags(), 0);
  // SetSize must also set gGuiCamera's viewport to the full 800x600 from the origin.
  root.SetSize(800, 600);
  int x, y, w, h;
  gGuiCamera.GetViewport(&x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(root.width, 800);
}

namespace {
struct BareWindow : OWindow {
  // Built with a null first argument and a -1 size, with hwnd set to true by hand.
  BareWindow() : OWindow(nullptr, 0, 0, -1, -1) { hwnd = true; }
};
// Fills only kind, position and button, which is all the tests below read.
platform::Event MakeEvent(platform::EventKind kind, int x = 0, int y = 0, int button = 0) {
  platform::Event e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = button;
  return e;
}
}  // namespace

TEST(Interface, WindowEventsReachTheControlsWithYFlipped) {
  TwoButtons t;  // A: x 0..10, y 0..10 counted upward from the bottom row
  BareWindow w;
  // The window is sized before the tree is attached, so SetInterface must pass 200x100 on to the
  // root.
  w.SizeChanged(200, 100);
  w.SetInterface(&t.root);
  EXPECT_EQ(t.root.width, 200);
  EXPECT_EQ(t.root.height, 100);
  using K = platform::EventKind;
  // Window row 95 (from the top) is interface row 4 (from the bottom).
  w.HandleEvent(MakeEvent(K::MouseMove, 5, 95));
  EXPECT_EQ(t.root.hovered, t.a);
  // The flip is the same one ToInterfaceY uses: 100 - 1 - 95 = 4.
  EXPECT_EQ(t.root.mouseY, 4.0f);
  w.HandleEvent(MakeEvent(K::ButtonDown, 5, 95, 1));
  w.HandleEvent(MakeEvent(K::ButtonUp, 5, 95, 1));
  EXPECT_EQ(t.root.active, t.a);
  EXPECT_NE(std::find(t.log.begin(), t.log.end(), "A click 1"), t.log.end());
  // Losing the focus mid-press lets go without a click.
  w.HandleEvent(MakeEvent(K::MouseMove, 25, 95));
  w.HandleEvent(MakeEvent(K::ButtonDown, 25, 95, 1));
  t.log.clear();
  // B is hovered, captured and pressed at this point. Losing the window focus must release it
  // without a click.
  w.HandleEvent(MakeEvent(K::FocusLost));
  EXPECT_EQ(std::find(t.log.begin(), t.log.end(), "B click 1"), t.log.end());
  // 0x380 covers the hover bit 0x80 and the 0x300 the press set, as in "A changed +300".
  EXPECT_EQ(t.b->GetState() & 0x380, 0u);
  EXPECT_EQ(t.root.downCount, 0);
  // Detaches the root before the locals are destroyed.
  w.SetInterface(nullptr);
}

TEST(Interface, PressActsOnTheControlUnderARestingPointer) {
  struct Case {
    const char* what;
    // Run with the pointer resting at (5, 5) over A's place, before the press.
    void (*change)(OInterface& root, RecControl* a, RecControl* b, Log* log);
  };
  // Each change runs after the pointer has moved to (5, 5) and before the press, without any
  // further move.
  const Case cases[] = {
      {"made under the pointer",
       [](OInterface& root, RecControl* a, RecControl*, Log*) { root.AddChild(a); }},
      {"shown where the clicked one hid itself",
       [](OInterface& root, RecControl* a, RecControl* b, Log* log) {
         // B and A share the same place. Adding A after B only matters once A is shown, since it
         // starts hidden.
         root.AddChild(b);
         root.AddChild(a);
         a->SetState(0x4, false);
         bool handled = true;
         root.OnMouseMove(5, 5, &handled);
         handled = true;
         root.OnDown(1, &handled);
         handled = true;
         root.OnUp(1, &handled);
         // With A hidden, the move, press and release all go to B, and "-100" is the last change
         // of B's click.
         ASSERT_EQ(log->back(), "B changed +0 -100");
         // Swaps which control is shown under the still pointer, so the press must find A, not B.
         b->SetState(0x4, false);
         a->SetState(0x4, true);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Log log;
    OInterface root;
    root.SetSize(100, 100);
    auto* a = new RecControl(&log, "A", 0, 0, 10, 10);
    auto* b = new RecControl(&log, "B", 0, 0, 10, 10);
    bool handled = true;
    root.OnMouseMove(5, 5, &handled);
    k.change(root, a, b, &log);
    log.clear();
    handled = true;
    root.OnDown(1, &handled);
    handled = true;
    root.OnUp(1, &handled);
    EXPECT_NE(std::find(log.begin(), log.end(), "A click 1"), log.end());
    EXPECT_EQ(root.hovered, a);
    EXPECT_EQ(root.active, a);
    // b is deleted here only when it has no parent. Otherwise it stays in root's tree.
    if (!b->parent) delete b;
  }
}

TEST(Interface, TreeAttachedUnderARestingPointerTakesThePress) {
  TwoButtons t;
  BareWindow w;
  w.SizeChanged(200, 100);
  using K = platform::EventKind;
  // The pointer moved over B's place before the tree was attached.
  w.HandleEvent(MakeEvent(K::MouseMove, 25, 95));
  // The window saw the move before any tree was attached, so attaching must hand the stored
  // pointer position to the root.
  w.SetInterface(&t.root);
  // No move comes between attaching and pressing, so B can get the press only through that stored
  // position.
  w.HandleEvent(MakeEvent(K::ButtonDown, 25, 95, 1));
  w.HandleEvent(MakeEvent(K::ButtonUp, 25, 95, 1));
  EXPECT_NE(std::find(t.log.begin(), t.log.end(), "B click 1"), t.log.end());
  EXPECT_EQ(t.root.active, t.b);
  w.SetInterface(nullptr);
}
