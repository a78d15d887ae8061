// The tries counter and its display.
#include <gtest/gtest.h>

#include "foundation/opropertyset.h"
#include "game/rules/gtryleft.h"
#include "support/rules_fakes.h"

using rules_fakes::FakeTryLeftVisual;
using rules_fakes::RulesFakes;

namespace {
// The cast holds only for a display made by the fake factory, so a RulesFakes must be alive when
// Init runs.
FakeTryLeftVisual& Display(GTryLeft& t) { return *static_cast<FakeTryLeftVisual*>(t.visual); }
}  // namespace

// A second Init keeps the same display object but makes its fonts again and passes on the new
// maximum.
TEST(TryLeft, InitMakesTheDisplayOnce) {
  RulesFakes f;
  GTryLeft t;
  EXPECT_TRUE(t.Init(3));
  ASSERT_NE(t.visual, nullptr);
  EXPECT_EQ(t.TryLeft, 3);
  EXPECT_EQ(t.MaxTryLeft, 3);
  EXPECT_EQ(t.OriginalMaxTryLeft, 3);
  EXPECT_EQ(Display(t).maxValue, 3);
  EXPECT_EQ(Display(t).value, 3);
  GTryLeftVisual* first = t.visual;
  t.Init(5);
  EXPECT_EQ(t.visual, first);
  EXPECT_EQ(Display(t).fontsMade, 2);
  EXPECT_EQ(Display(t).maxValue, 5);
}

// Misses with n = 3: (TryLeft, MaxTryLeft, answer) after each.
TEST(TryLeft, CyclesShrinkThenStartAgain) {
  RulesFakes f;
  GTryLeft t;
  t.Init(3);
  struct Step {
    int tryLeft, max;
    bool result;
  } steps[] = {
      {2, 3, true}, {1, 3, true}, {0, 3, true}, {2, 2, false},  // cycle of 3
      {1, 2, true}, {0, 2, true}, {1, 1, false},                // cycle of 2
      {0, 1, true}, {0, 0, false},                              // cycle of 1
      {3, 3, false},                                            // none left: back to 3
      {2, 3, true},
  };
  int i = 0;
  for (const Step& s : steps) {
    // Trace for 3: TryLeft runs 2, 1, 0 in a cycle of 3, then 2, 1, 0 in a cycle of 2, then 1, 0,
    // then 0 in a cycle of 0, and then back to 3. Each change of cycle returns false.
    bool r = t.UseTry();
    EXPECT_EQ(r, s.result) << "miss " << i;
    EXPECT_EQ(t.TryLeft, s.tryLeft) << "miss " << i;
    EXPECT_EQ(t.MaxTryLeft, s.max) << "miss " << i;
    // The display shows only the last digit of the count.
    EXPECT_EQ(Display(t).value, s.tryLeft % 10);
    EXPECT_EQ(Display(t).maxValue, s.max);
    ++i;
  }
}

TEST(TryLeft, ResetRestoresTheCurrentCycle) {
  RulesFakes f;
  GTryLeft t;
  t.Init(3);
  for (int i = 0; i < 5; ++i) t.UseTry();  // MaxTryLeft 2, TryLeft 1
  ASSERT_EQ(t.MaxTryLeft, 2);
  // Reset refills TryLeft from the current MaxTryLeft, here 2 rather than the original 3;
  // SetOriginalMaxTryLeft leaves the running count alone.
  t.Reset();
  EXPECT_EQ(t.TryLeft, 2);
  EXPECT_EQ(Display(t).value, 2);
  t.SetOriginalMaxTryLeft(7);
  EXPECT_EQ(t.OriginalMaxTryLeft, 7);
  EXPECT_EQ(t.TryLeft, 2);
}

TEST(TryLeft, TwelveIsShownAsTwo) {
  RulesFakes f;
  GTryLeft t;
  t.Init(12);
  EXPECT_EQ(Display(t).value, 2);
  EXPECT_EQ(Display(t).maxValue, 12);
}

// With no display, every call must work on the null visual; from 0 tries, the first miss starts a
// new cycle and returns false.
TEST(TryLeft, WorksWithoutADisplay) {
  GTryLeft t;
  EXPECT_TRUE(t.UseTry() == false);  // 0 tries: the cycle runs out at once
  t.Reset();
  t.Show();
  t.Hide();
  t.Update(5.0);
  OPropertySet set;
  t.Save(set, "Game");
  EXPECT_TRUE(t.Load(set, "Game"));
}

TEST(TryLeft, ForwardsToTheDisplay) {
  RulesFakes f;
  GTryLeft t;
  t.Init(4);
  t.SetPosition(10.0, 20.0);
  t.AddToScene();
  EXPECT_TRUE(Display(t).inScene);
  t.Hide();
  // Hide blanks the display by setting its value to -1.
  EXPECT_EQ(Display(t).value, -1);
  EXPECT_FALSE(Display(t).visible);
  t.Show();
  EXPECT_TRUE(Display(t).visible);
  t.RemoveFromScene();
  EXPECT_FALSE(Display(t).inScene);
  t.Update(5.0);
  EXPECT_EQ(Display(t).updates, 1);
  EXPECT_DOUBLE_EQ(Display(t).x, 10.0);
}

TEST(TryLeft, SaveThenLoad) {
  RulesFakes f;
  GTryLeft a;
  a.Init(5);
  a.UseTry();
  // Init(5), then six misses: 4, 3, 2, 1, 0, and then a new cycle starting at 4.
  for (int i = 0; i < 5; ++i) a.UseTry();  // TryLeft 4, Max 4
  OPropertySet set;
  a.Save(set, "Game");
  EXPECT_EQ(set.GetInt("Game.TryLeft.TryLeft", -1), 4);
  EXPECT_EQ(set.GetInt("Game.TryLeft.MaxTryLeft", -1), 4);
  EXPECT_EQ(set.GetInt("Game.TryLeft.OriginalMaxTryLeft", -1), 5);
  GTryLeft b;
  b.Init(5);
  ASSERT_TRUE(b.Load(set, "Game"));
  EXPECT_EQ(b.TryLeft, 4);
  EXPECT_EQ(b.MaxTryLeft, 4);
  EXPECT_EQ(b.OriginalMaxTryLeft, 5);
  EXPECT_EQ(Display(b).maxValue, 4);
  // Load passes the restored counts on to the display.
  EXPECT_EQ(Display(b).value, 4);  // shows the restored count, not the 5 of Init
}

TEST(TryLeft, LoadWithoutMaxKeepsTheRestAndTheDisplay) {
  RulesFakes f;
  GTryLeft t;
  t.Init(6);
  t.UseTry();
  int setValues = Display(t).setValues;
  OPropertySet set;
  set.SetInt("Game.TryLeft.TryLeft", 2);
  set.SetInt("Game.TryLeft.OriginalMaxTryLeft", 9);
  // Without the MaxTryLeft key, Load fails, yet TryLeft is already taken as 2; the original
  // maximum and the display keep their old values.
  EXPECT_FALSE(t.Load(set, "Game"));
  EXPECT_EQ(t.TryLeft, 2);
  EXPECT_EQ(t.MaxTryLeft, 6);
  EXPECT_EQ(t.OriginalMaxTryLeft, 6);
  EXPECT_EQ(Display(t).value, 5);
  EXPECT_EQ(Display(t).maxValue, 6);
  EXPECT_EQ(Display(t).setValues, setValues);
}

TEST(TryLeft, DamagedCountsDoNotOverflow) {
  RulesFakes f;
  GTryLeft t;
  t.Init(3);
  OPropertySet set;
  // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
  set.SetInt("Game.TryLeft.TryLeft", -2147483647 - 1);
  set.SetInt("Game.TryLeft.MaxTryLeft", -2147483647 - 1);
  set.SetInt("Game.TryLeft.OriginalMaxTryLeft", 4);
  ASSERT_TRUE(t.Load(set, "Game"));
  EXPECT_FALSE(t.UseTry());
  // A maximum below 0 sends the next miss back to the original number, 4, without the count ever
  // wrapping.
  EXPECT_EQ(t.MaxTryLeft, 4);  // below 0: back to the original number
  EXPECT_EQ(t.TryLeft, 4);
}
