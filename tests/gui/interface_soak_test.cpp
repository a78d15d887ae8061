// Random input over a small nested tree: the interface's holders and the
// controls' bits always agree, and letting go of everything leaves nothing
// pressed, captured or hovered.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gui/o3dbutton.h"
#include "gui_fixtures.h"

namespace {

// Counts how many of the given controls have the bit set in their state.
int CountWith(const std::vector<OControl*>& all, unsigned bit) {
  int n = 0;
  for (OControl* c : all) n += (c->GetState() & bit) ? 1 : 0;
  return n;
}

}  // namespace

TEST(InterfaceSoak, HoldersAndBitsAgreeUnderRandomInput) {
  OInterface root;
  root.SetSize(120, 120);
  std::vector<OControl*> all;
  // root -> {c0, g0 -> {c1, g1 -> {c2, c3}}, c4}; overlapping rectangles,
  // one of them a button with appearance bits.
  auto rect = [](OControl* c, float l, float b, float r, float t) {
    c->x0 = l, c->y0 = b, c->x1 = r, c->y1 = t;
  };
  auto* c0 = new OButton<OControl>;
  auto* g0 = new OGroupControl;
  auto* c1 = new OControl;
  auto* g1 = new OGroupControl;
  auto* c2 = new OControl;
  auto* c3 = new OControl;
  auto* c4 = new OControl;
  rect(c0, 0, 0, 40, 40);
  rect(c1, 30, 30, 70, 70);
  rect(c2, 60, 0, 100, 50);
  rect(c3, 10, 60, 50, 100);
  rect(c4, 80, 80, 120, 120);
  // With 0x1 locked, c3 can never hold the active bit.
  c3->LockState(0x1, true);
  root.AddChild(c0);
  root.AddChild(g0);
  g0->AddChild(c1);
  g0->AddChild(g1);
  g1->AddChild(c2);
  g1->AddChild(c3);
  root.AddChild(c4);
  all = {c0, c1, c2, c3, c4, g0, g1};

  // 300 and -1 lie outside the 0..255 range that the down-key check scans, so they must not change
  // downCount.
  const int keys[] = {1, 2, 4, 8, 9, 13, 32, 37, 38, 39, 40, 65, 300, -1};
  // A fixed seed replays the same run, so a failure repeats at the step shown by SCOPED_TRACE.
  std::mt19937 rng(20261212);
  for (int step = 0; step < 20000; ++step) {
    bool handled = true;
    // Weights: 35 mouse moves, 25 downs, 28 ups, 4 chars, 3 toggles of 0x4, 3 requests for 0x1 and
    // 2 ReleaseAll calls per hundred.
    const int what = static_cast<int>(rng() % 100);
    const int key = keys[rng() % (sizeof keys / sizeof keys[0])];
    OControl* some = all[rng() % all.size()];
    if (what < 35) {
      // Positions run from -20 to 139, so some fall outside the 120 by 120 root.
      root.OnMouseMove(static_cast<int>(rng() % 160) - 20, static_cast<int>(rng() % 160) - 20, &handled);
    } else if (what < 60) {
      root.OnDown(key, &handled);
    } else if (what < 88) {
      root.OnUp(key, &handled);
    } else if (what < 92) {
      root.OnChar('a', &handled);
    } else if (what < 95) {
      some->SetState(0x4, (rng() % 2) != 0);
    } else if (what < 98) {
      some->SetState(0x1, true);
    } else {
      root.ReleaseAll();
    }
    SCOPED_TRACE(step);
    // After every step each holder matches the one control carrying its bit: active 0x1, capture
    // 0x100 and hovered 0x80.
    ASSERT_EQ(CountWith(all, 0x1), root.active ? 1 : 0);
    if (root.active) {
      ASSERT_NE(root.active->GetState() & 0x1, 0u);
    }
    ASSERT_EQ(CountWith(all, 0x100), root.capture ? 1 : 0);
    if (root.capture) {
      ASSERT_NE(root.capture->GetState() & 0x100, 0u);
    }
    ASSERT_EQ(CountWith(all, 0x80), root.hovered ? 1 : 0);
    if (root.hovered) {
      ASSERT_NE(root.hovered->GetState() & 0x80, 0u);
    }
    int down = 0;
    for (int k = 0; k < 256; ++k) down += root.IsKeyDown(k) ? 1 : 0;
    ASSERT_EQ(root.downCount, down);
    // c0, a button, must always show exactly one of its three appearance bits.
    const unsigned looks = c0->GetState() & 0x70000;
    ASSERT_TRUE(looks == 0x10000 || looks == 0x20000 || looks == 0x40000);
  }
  root.ReleaseAll();
  EXPECT_EQ(root.downCount, 0);
  EXPECT_EQ(root.capture, nullptr);
  EXPECT_EQ(root.hovered, nullptr);
  EXPECT_EQ(CountWith(all, 0x200 | 0x100 | 0x80), 0);
}
