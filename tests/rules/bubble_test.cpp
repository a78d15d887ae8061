// The field object: twins, logic states and their visual states, colours,
// position copying and save/load.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/opropertyset.h"
#include "game/rules/gbubble.h"
#include "game/rules/gpbubble.h"
#include "support/rules_fakes.h"

using rules_fakes::FakeBubbleVisual;
using rules_fakes::RulesFakes;

namespace {
// Casts the bubble's visual to the fake type the test fixtures use, so the test can read what the
// visual recorded.
FakeBubbleVisual* Fake(GBubble& b) { return static_cast<FakeBubbleVisual*>(b.visual); }
}  // namespace

// A default-built bubble has colour -1, state 0 and no visual or physical twin, and is removable;
// SetPosition and Update still work without twins.
TEST(Bubble, WithoutColourHasNoTwins) {
  GBubble b;
  EXPECT_EQ(b.GetColor(), -1);
  EXPECT_EQ(b.GetState(), 0);
  EXPECT_EQ(b.visual, nullptr);
  EXPECT_EQ(b.physical, nullptr);
  EXPECT_TRUE(b.soundEnabled);
  EXPECT_EQ(b.GetKind(), 0);
  EXPECT_TRUE(b.IsRemovable());
  EXPECT_FALSE(b.QueryFlag());
  b.SetPosition(1.0, 2.0);  // no twins: only the logic moves
  b.Update(5.0);
  EXPECT_DOUBLE_EQ(b.x, 1.0);
}

TEST(Bubble, InitMakesOneTwinOfEachAndReplacesThem) {
  RulesFakes f;
  // Set to 7 to show that building a coloured bubble resets the falling count to 0.
  SetFallingBubbleCount(7);
  GBubble b(3);
  EXPECT_EQ(GetFallingBubbleCount(), 0);
  ASSERT_NE(b.physical, nullptr);
  // The factory fake lists live visuals: one after construction and still one after Init(2), so
  // re-initialising releases the old visual.
  ASSERT_EQ(f.factory.live.size(), 1u);
  FakeBubbleVisual* v = Fake(b);
  EXPECT_EQ(v->visualClass, 0);
  EXPECT_EQ(v->m_kind, 0);
  EXPECT_EQ(v->creates, 1);
  EXPECT_EQ(v->colour, 3);
  EXPECT_EQ(v->scaleSource, &b.physical->scale);
  EXPECT_EQ(b.physical->radius, 1.0f);
  EXPECT_EQ(b.physical->position.x, 0.0f);

  b.SetPosition(4.0, 5.0);
  // Init also resets the position set just before it to 0,0.
  b.Init(2);
  EXPECT_EQ(f.factory.live.size(), 1u);  // the old visual is gone
  EXPECT_NE(Fake(b), nullptr);
  EXPECT_EQ(b.GetColor(), 2);
  EXPECT_DOUBLE_EQ(b.x, 0.0);
  EXPECT_DOUBLE_EQ(b.y, 0.0);
}

// Logic state -> visual state started, sound 32 played, turtle phrase.
struct StateCase {
  int state;
  int dropCount;
  bool sound;
  int visualState;  // -1: the visual keeps its state
  bool plays32;
  int phrase;       // -1: nothing said
};

class BubbleSetState : public ::testing::TestWithParam<StateCase> {};

TEST_P(BubbleSetState, StartsTheVisualState) {
  const StateCase& c = GetParam();
  RulesFakes f;
  GBubble b(1);
  SetFallingBubbleCount(c.dropCount);
  b.SetSoundEnabled(c.sound);
  Fake(b)->states.clear();
  b.SetState(c.state);
  EXPECT_EQ(b.GetState(), c.state);
  if (c.visualState < 0) {
    EXPECT_TRUE(Fake(b)->states.empty());
  } else {
    EXPECT_EQ(Fake(b)->states, std::vector<int>{c.visualState});
  }
  EXPECT_EQ(!f.sound.played.empty() && f.sound.played.back() == 32, c.plays32);
  if (c.phrase < 0) {
    EXPECT_TRUE(f.scene.turtle.phrases.empty());
  } else {
    EXPECT_EQ(f.scene.turtle.phrases, std::vector<int>{c.phrase});
  }
}

// For state 5 the turtle's phrase follows the falling count: 0 says nothing, 2 gives 18, 3 gives
// 43, 6 and 8 give 44, 9 and 30 give 45, and with sound off nothing is said. Sound 32 plays only
// for state 2 with sound on. States 3, 6, 12 and -1 leave the visual alone.
INSTANTIATE_TEST_SUITE_P(Table, BubbleSetState,
                         ::testing::Values(StateCase{0, 0, true, 1, false, -1},
                                           StateCase{1, 0, true, 2, false, -1},
                                           StateCase{2, 0, true, 4, true, -1},
                                           StateCase{2, 0, false, 4, false, -1},
                                           StateCase{3, 0, true, -1, false, -1},
                                           StateCase{4, 0, true, 0, false, -1},
                                           StateCase{5, 0, true, 5, false, -1},
                                           StateCase{5, 2, true, 5, false, 18},
                                           StateCase{5, 3, true, 5, false, 43},
                                           StateCase{5, 6, true, 5, false, 44},
                                           StateCase{5, 8, true, 5, false, 44},
                                           StateCase{5, 9, true, 5, false, 45},
                                           StateCase{5, 30, true, 5, false, 45},
                                           StateCase{5, 9, false, 5, false, -1},
                                           StateCase{6, 0, true, -1, false, -1},
                                           StateCase{7, 0, true, 9, false, -1},
                                           StateCase{8, 0, true, 8, false, -1},
                                           StateCase{9, 0, true, 10, false, -1},
                                           StateCase{12, 0, true, -1, false, -1},
                                           StateCase{-1, 0, true, -1, false, -1}));

TEST(Bubble, FallingWithoutTurtleSaysNothing) {
  RulesFakes f;
  f.scene.hasTurtle = false;
  GBubble b(1);
  SetFallingBubbleCount(4);
  b.SetState(5);  // must not crash
  // Then again with no scene hooks at all.
  gSceneHooks = nullptr;
  b.SetState(5);
  EXPECT_EQ(b.GetState(), 5);
}

// Logic state -> logic state after the visual reports the end of its
// animation.
TEST(Bubble, AdvancesWhenTheAnimationEnds) {
  struct Row {
    int from, to;
  } rows[] = {{0, 4}, {1, 4}, {2, 7}, {5, 7}, {8, 5}, {9, 4}};
  for (const Row& r : rows) {
    RulesFakes f;
    GBubble b(1);
    b.SetState(r.from);
    b.Update(1.0);
    EXPECT_EQ(b.GetState(), r.to) << "from " << r.from;
  }
}

TEST(Bubble, StatesWithoutAnAnimationStay) {
  // AdvanceState leaves every state without an animation unchanged, including the out-of-range -2
  // and 11.
  for (int s : {-2, 3, 4, 6, 7, 11}) {
    RulesFakes f;
    GBubble b(1);
    b.SetState(s);
    b.AdvanceState();
    EXPECT_EQ(b.GetState(), s);
  }
}

TEST(Bubble, RealPaceAdvancesAfterTheDuration) {
  RulesFakes f(rules_fakes::Pace::kReal);
  GBubble b(1);
  b.SetState(2);  // burst: 300 ms
  b.Update(150.0);
  EXPECT_EQ(b.GetState(), 2);
  // The state advances only once the 300 ms total is reached, not before.
  b.Update(150.0);
  EXPECT_EQ(b.GetState(), 7);
}

TEST(Bubble, RepaintChangesTheVisualColourWhenTheAnimationEnds) {
  RulesFakes f;
  GBubble b(1);
  b.SetState(4);
  // Repaint changes the logic colour at once and queues 3 as the visual's restore colour; the
  // visual keeps colour 1 until the repaint animation (state 9) ends, then takes 3, and the bubble
  // returns to state 4.
  b.Repaint(3);
  EXPECT_EQ(b.GetColor(), 3);
  EXPECT_EQ(b.repaintColor, 3);
  EXPECT_EQ(Fake(b)->colour, 1);
  EXPECT_EQ(Fake(b)->restoreColours, std::vector<int>{3});
  EXPECT_EQ(b.GetState(), 9);
  b.Update(1.0);
  EXPECT_EQ(Fake(b)->colour, 3);
  EXPECT_EQ(b.GetState(), 4);
  EXPECT_EQ(Fake(b)->m_state, 0);
}

TEST(Bubble, RememberAndRestoreColourLeaveTheVisual) {
  RulesFakes f;
  GBubble b(2);
  b.RememberColor();
  // SetColor with false changes only the logic, and RememberColor and RestoreColor don't reach the
  // visual either; its colour list stays empty until SetColor(4, true).
  b.SetColor(5, false);
  EXPECT_EQ(b.GetColor(), 5);
  b.RestoreColor();
  EXPECT_EQ(b.GetColor(), 2);
  EXPECT_EQ(Fake(b)->colours, std::vector<int>{});
  b.SetColor(4, true);
  EXPECT_EQ(Fake(b)->colours, std::vector<int>{4});
}

TEST(Bubble, UpdateCopiesThePhysicalPosition) {
  // In states 0, 1, 2 and 5 the bubble and its twin are held at z 0; in the
  // other states the twin's z is copied.
  struct Row {
    int state;
    bool keepsZ;
  } rows[] = {{0, false}, {1, false}, {2, false}, {5, false}, {4, true}, {7, true}, {8, true}};
  for (const Row& r : rows) {
    RulesFakes f;
    GBubble b(1);
    b.SetPosition(1.0, 2.0);
    b.state = r.state;  // without the visual's entry action
    Fake(b)->Finish();
    // The physical twin moves by (0.5, 0.25, 0.75) from where SetPosition put it; Update must copy
    // x and y to the logic and the visual and pass the change on to the visual.
    b.physical->position.Set(1.5f, 2.25f, 0.75f);
    Fake(b)->m_state = 0;
    b.Update(5.0);
    // dx and dy are new minus old: 1.5 - 1.0 and 2.25 - 2.0.
    EXPECT_DOUBLE_EQ(Fake(b)->dx, 0.5) << r.state;
    EXPECT_DOUBLE_EQ(Fake(b)->dy, 0.25) << r.state;
    EXPECT_DOUBLE_EQ(b.x, 1.5);
    EXPECT_DOUBLE_EQ(b.y, 2.25);
    EXPECT_DOUBLE_EQ(Fake(b)->x, 1.5);
    EXPECT_DOUBLE_EQ(Fake(b)->y, 2.25);
    if (r.keepsZ) {
      EXPECT_DOUBLE_EQ(b.z, 0.75) << r.state;
      EXPECT_DOUBLE_EQ(Fake(b)->z, 0.75);
      EXPECT_EQ(b.physical->position.z, 0.75f);
    } else {
      EXPECT_DOUBLE_EQ(b.z, 0.0) << r.state;
      // In held states the physical twin's z is also reset to 0.
      EXPECT_EQ(b.physical->position.z, 0.0f);
    }
  }
}

TEST(Bubble, SetPositionKeepsZ) {
  RulesFakes f;
  GBubble b(1);
  b.SetPosition3(1.0, 2.0, 3.0);
  EXPECT_DOUBLE_EQ(b.z, 3.0);
  EXPECT_DOUBLE_EQ(Fake(b)->z, 3.0);
  // SetPosition changes only x and y of the logic, so its z stays 3, while the physical twin's z
  // reads 0 afterwards.
  b.SetPosition(4.0, 5.0);
  EXPECT_DOUBLE_EQ(b.z, 3.0);  // z of the logic stays
  EXPECT_EQ(b.physical->position.z, 0.0f);
  EXPECT_EQ(b.physical->position.x, 4.0f);
}

TEST(Bubble, SoundAndVisibilityReachTheVisual) {
  RulesFakes f;
  GBubble b(1);
  b.SetSoundEnabled(false);
  EXPECT_FALSE(Fake(b)->soundEnabled);
  b.SetVisible(false);
  EXPECT_FALSE(Fake(b)->visible);
  b.AddToScene();
  EXPECT_TRUE(Fake(b)->inScene);
  b.RemoveFromScene();
  EXPECT_FALSE(Fake(b)->inScene);
}

TEST(Bubble, SaveWritesTheKeysInOrder) {
  RulesFakes f;
  GBubble b(5);
  b.SetPosition(1.5, -2.25);
  b.SetState(4);
  OPropertySet set;
  b.Save(set, "Game.Grid.bubbles", 17);
  EXPECT_EQ(set.GetInt("Game.Grid.bubbles.Bubble17.state", -9), 4);
  EXPECT_EQ(set.GetInt("Game.Grid.bubbles.Bubble17.BonusID", -9), 0);
  EXPECT_EQ(set.GetInt("Game.Grid.bubbles.Bubble17.Color", -9), 5);
  EXPECT_FLOAT_EQ(set.GetFloat("Game.Grid.bubbles.Bubble17.x", -9.0f), 1.5f);
  EXPECT_FLOAT_EQ(set.GetFloat("Game.Grid.bubbles.Bubble17.y", -9.0f), -2.25f);
  // No z key is saved, so reading one sets the set's error flag.
  set.GetInt("Game.Grid.bubbles.Bubble17.z", 0);
  EXPECT_NE(set.error, 0);
}

TEST(Bubble, SaveThenLoadRestores) {
  struct Row {
    const char* prefix;
    int index;
  } rows[] = {{"Game.Grid.bubbles", 0}, {"Game.Grid.bubbles", 95}, {"Game.FlyBubble", 0}, {"x", 1234567}};
  for (const Row& r : rows) {
    RulesFakes f;
    GBubble a(3);
    a.SetPosition(-6.825, 11.59);
    a.SetState(4);
    OPropertySet set;
    a.Save(set, r.prefix, r.index);
    GBubble b(0);
    ASSERT_TRUE(b.Load(set, r.prefix, r.index)) << r.prefix << r.index;
    EXPECT_EQ(b.GetColor(), 3);
    EXPECT_EQ(Fake(b)->colour, 3);
    // Positions go through float keys, hence the 1e-6 tolerance.
    EXPECT_NEAR(b.x, -6.825, 1e-6);
    EXPECT_NEAR(b.y, 11.59, 1e-6);
    EXPECT_EQ(b.GetState(), 4);
  }
}

TEST(Bubble, LoadStopsAtTheFirstMissingKey) {
  RulesFakes f;
  OPropertySet set;
  // Color, y and state are present but x is not.
  set.SetInt("P.Bubble2.Color", 4, "", false);
  set.SetFloat("P.Bubble2.y", 1.0f, "");
  set.SetInt("P.Bubble2.state", 4, "", false);
  GBubble b(1);
  b.SetPosition(7.0, 8.0);
  EXPECT_FALSE(b.Load(set, "P", 2));
  EXPECT_EQ(b.GetColor(), 4);  // applied before the missing "x"
  EXPECT_EQ(Fake(b)->colour, 4);
  // The missing x stops Load: x keeps 7.0, and state, which is read after x, stays 0 even though
  // its key exists.
  EXPECT_DOUBLE_EQ(b.x, 7.0);
  EXPECT_EQ(b.GetState(), 0);

  OPropertySet empty;
  GBubble c(1);
  // With nothing stored, Load fails before applying anything and the colour stays 1.
  EXPECT_FALSE(c.Load(empty, "P", 2));
  EXPECT_EQ(c.GetColor(), 1);
}

TEST(BubbleKey, Formats) {
  // Key layout: the prefix, ".Bubble", the index with its sign, ".", then the field name.
  EXPECT_EQ(BubbleKey("Game.Grid.bubbles", 12, "Color"), "Game.Grid.bubbles.Bubble12.Color");
  EXPECT_EQ(BubbleKey("Game.FlyBubble", -1, "x"), "Game.FlyBubble.Bubble-1.x");
}
