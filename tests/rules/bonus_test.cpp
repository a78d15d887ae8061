// Bonus bubbles and the rock: set-up, effects, the timer bomb's life and the
// extra save keys.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/opropertyset.h"
#include "game/rules/gbonus.h"
#include "game/rules/gpbubble.h"
#include "support/rules_fakes.h"

using rules_fakes::FakeBubbleVisual;
using rules_fakes::FakeFieldOwner;
using rules_fakes::FakeGridEffects;
using rules_fakes::RulesFakes;

namespace {
// Casts the bubble's visual to the fake type the test fixtures use, so the test can read what the
// visual recorded.
FakeBubbleVisual* Fake(GBubble& b) { return static_cast<FakeBubbleVisual*>(b.visual); }

struct Owners {
  FakeGridEffects grid;
  FakeFieldOwner game;
  // Links the field owner to the grid fake through its effects pointer.
  Owners() { game.effects = &grid; }
};

// A bonus of the kind with the owners the gun would give it.
std::unique_ptr<GBubble> MakeBonus(int kind, int colour, Owners& o) {
  // Kinds 1 to 10 are the bonuses; any other value gives the rock, which takes no colour. Each
  // Init gets a colour and either the grid or the field owner, and the multiplier gets a
  // coefficient of 2.
  switch (kind) {
    case 1: {
      auto* b = new GRemoveLineBonus;
      b->Init(colour, &o.grid);
      return std::unique_ptr<GBubble>(b);
    }
    case 2: {
      auto* b = new GMultiplyScoreBonus;
      b->Init(colour, &o.game, 2);
      return std::unique_ptr<GBubble>(b);
    }
    case 3: {
      auto* b = new GFinishLevelBonus;
      b->Init(colour, &o.game);
      return std::unique_ptr<GBubble>(b);
    }
    case 4: {
      auto* b = new GShowPathBonus;
      b->Init(colour, &o.game);
      return std::unique_ptr<GBubble>(b);
    }
    case 5: {
      auto* b = new GTimerBomb;
      b->Init(colour, &o.grid);
      return std::unique_ptr<GBubble>(b);
    }
    case 6: {
      auto* b = new GColorDestroyBonus;
      b->Init(colour, &o.grid);
      return std::unique_ptr<GBubble>(b);
    }
    case 7: {
      auto* b = new GExplodeBombsBonus;
      b->Init(colour, &o.grid);
      return std::unique_ptr<GBubble>(b);
    }
    case 8: {
      auto* b = new GRepaintBonus;
      b->Init(colour);
      return std::unique_ptr<GBubble>(b);
    }
    case 9: {
      auto* b = new GTurtleBonus;
      b->Init(colour, &o.game);
      return std::unique_ptr<GBubble>(b);
    }
    case 10: {
      auto* b = new GSupermanBonus;
      b->Init(colour);
      return std::unique_ptr<GBubble>(b);
    }
    default: {
      auto* b = new GRock;
      b->Init(&o.grid);
      return std::unique_ptr<GBubble>(b);
    }
  }
}
}  // namespace

TEST(Bonus, InitMakesTheVisualOfTheKind) {
  // Kind 11 falls through to the rock.
  for (int kind = 1; kind <= 11; ++kind) {
    RulesFakes f;
    Owners o;
    std::unique_ptr<GBubble> b = MakeBonus(kind, 2, o);
    EXPECT_EQ(b->GetKind(), kind);
    ASSERT_NE(b->physical, nullptr);
    FakeBubbleVisual* v = Fake(*b);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->visualClass, kind);
    EXPECT_EQ(v->creates, 1);
    // The visual takes its scale from the physical twin's scale field.
    EXPECT_EQ(v->scaleSource, &b->physical->scale);
    // The visual's kind field: 3 for the finish-level bonus, 11 for the rock,
    // else left at 0.
    EXPECT_EQ(v->m_kind, kind == 3 ? 3 : kind == 11 ? 11 : 0) << kind;
    if (kind == 11) {
      EXPECT_EQ(b->GetColor(), 14);
      EXPECT_EQ(v->colour, 14);
      EXPECT_TRUE(v->colours.empty());  // no SetColor for the rock
      EXPECT_EQ(v->radius, 0.0f);
    } else {
      EXPECT_EQ(b->GetColor(), 2);
      EXPECT_EQ(v->colours, (std::vector<int>{2, 2}));  // the base, then once more
      EXPECT_EQ(v->radius, 1.0f);
    }
    EXPECT_DOUBLE_EQ(b->x, 0.0);
  }
}

TEST(Bonus, FieldsAfterInit) {
  RulesFakes f(rules_fakes::Pace::kInstant, 11);
  Owners o;
  GRemoveLineBonus r;
  r.Init(1, &o.grid);
  EXPECT_EQ(r.num_lines, 1);
  GShowPathBonus p;
  p.Init(1, &o.game);
  EXPECT_EQ(p.num_turns, 5);
  // The multiplier draws its turns: rand() % 2 + 1.
  GameRandom().Seed(99);
  int expected = ORand() % 2 + 1;
  GameRandom().Seed(99);
  GMultiplyScoreBonus m;
  m.Init(1, &o.game, 3);
  EXPECT_EQ(m.num_turns, expected);
  EXPECT_EQ(m.multiply_coeff, 3);
  GTimerBomb t;
  t.Init(9, &o.grid);  // the bomb's colour rule is not applied by Init
  EXPECT_EQ(t.GetColor(), 9);
  EXPECT_FALSE(t.is_activated);
  EXPECT_FALSE(t.exploded);
  EXPECT_EQ(t.radius, 1);
  EXPECT_FALSE(t.IsRemovable());
}

TEST(Bonus, MultiplierTurnsAreOneOrTwo) {
  RulesFakes f;
  Owners o;
  // Indexed by num_turns, so the ASSERTs before the store keep the index within 1..2; forty draws
  // make it unlikely that either value is missed.
  bool seen[3] = {};
  for (int i = 0; i < 40; ++i) {
    GMultiplyScoreBonus m;
    m.Init(0, &o.game, 2);
    ASSERT_GE(m.num_turns, 1);
    ASSERT_LE(m.num_turns, 2);
    seen[m.num_turns] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2]);
}

// Activate by kind: the owner's call and the icon (kind, colour), or none.
struct ActivateCase {
  int kind;
  std::vector<std::string> gridCalls;
  std::vector<std::string> gameCalls;
  bool icon;
};

class BonusActivate : public ::testing::TestWithParam<ActivateCase> {};

TEST_P(BonusActivate, CallsTheOwnerAndShowsTheIcon) {
  const ActivateCase& c = GetParam();
  RulesFakes f;
  Owners o;
  std::unique_ptr<GBubble> b = MakeBonus(c.kind, 4, o);
  // The multiplier's turns are random; fixing them at 2 makes its logged call "SetMultiplyScore 2
  // 2", together with the coefficient of 2 from MakeBonus.
  if (c.kind == 2) static_cast<GMultiplyScoreBonus*>(b.get())->num_turns = 2;
  b->Activate();
  EXPECT_EQ(o.grid.calls, c.gridCalls);
  EXPECT_EQ(o.game.calls, c.gameCalls);
  if (c.icon) {
    EXPECT_EQ(f.scene.icons, (std::vector<std::pair<int, int>>{{c.kind, 4}}));
  } else {
    EXPECT_TRUE(f.scene.icons.empty());
  }
  // The colour-destroy and explode-bombs bonuses pass themselves to the grid, which records the
  // latest one as last.
  if (c.kind == 6 || c.kind == 7) {
    EXPECT_EQ(o.grid.last, b.get());
  }
}

// Kinds 5, 10 and 11 (the timer bomb, the superman bonus and the rock) call no owner and show no
// icon; the repaint bonus shows its icon but calls no owner.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BonusActivate,
    ::testing::Values(ActivateCase{1, {"SetNumLinesToRemove 1"}, {}, true},
                      ActivateCase{2, {}, {"SetMultiplyScore 2 2"}, true},
                      ActivateCase{3, {}, {"SetFinishLevel"}, true},
                      ActivateCase{4, {}, {"SetShowPath 5"}, true},
                      ActivateCase{5, {}, {}, false},
                      ActivateCase{6, {"DestroyColor"}, {}, true},
                      ActivateCase{7, {"ExplodeBombs"}, {}, true},
                      ActivateCase{8, {}, {}, true},
                      ActivateCase{9, {}, {"ActivateTurtle 4"}, true},
                      ActivateCase{10, {}, {}, false},
                      ActivateCase{11, {}, {}, false}));

// Each Activate reaches the grid and shows an icon; nothing marks the bonus as used up.
TEST(Bonus, RemoveLineActivatedTwiceTellsTheGridTwice) {
  RulesFakes f;
  Owners o;
  GRemoveLineBonus r;
  r.Init(3, &o.grid);
  r.Activate();
  r.Activate();
  EXPECT_EQ(o.grid.calls, (std::vector<std::string>{"SetNumLinesToRemove 1", "SetNumLinesToRemove 1"}));
  EXPECT_EQ(f.scene.icons.size(), 2u);
}

// With no owner and no scene hooks, each of these calls must run without crashing.
TEST(Bonus, ActivateWithoutOwnerOrSceneIsHarmless) {
  RulesFakes f;
  gSceneHooks = nullptr;
  GRemoveLineBonus r;
  r.Init(3, nullptr);
  r.Activate();
  GTurtleBonus t;
  t.Init(3, nullptr);
  t.Activate();
  GTimerBomb b;
  b.Init(3, nullptr);
  b.Activate();
  b.Update(3000.0);  // no grid to ask: keeps trying
  EXPECT_TRUE(b.IsActivated());
  // The timer stops at 0 instead of going negative, and the bomb stays activated.
  EXPECT_EQ(b.timer, 0.0);
}

TEST(TimerBomb, ColourRule) {
  RulesFakes f;
  Owners o;
  struct Row {
    int in, out;
  } rows[] = {{14, 13}, {9, 13}, {6, 13}, {12, 13}, {15, 13}, {3, 3}, {0, 0}, {5, 5}, {13, 13}, {-1, -1}};
  for (const Row& r : rows) {
    GTimerBomb b;
    b.Init(0, &o.grid);
    b.SetColor(r.in, true);
    EXPECT_EQ(b.GetColor(), r.out) << r.in;
    // The visual gets the same colour as the logic.
    EXPECT_EQ(Fake(b)->colour, r.out) << r.in;
  }
}

TEST(TimerBomb, ExplodesOnTheFirstFramePast500MsWithTheLowestDraw) {
  RulesFakes f;
  Owners o;
  GTimerBomb b;
  b.Init(2, &o.grid);
  // Find a seed whose first draw is 0: the timer is then exactly 500 ms.
  uint32_t seed = 0;
  // Tries seeds from 0 upward until the first draw is 0; the next line reseeds with that seed so
  // Activate makes the same draw.
  for (;; ++seed) {
    GameRandom().Seed(seed);
    if (ORand() == 0) break;
  }
  GameRandom().Seed(seed);
  b.Activate();
  EXPECT_TRUE(b.IsActivated());
  EXPECT_DOUBLE_EQ(b.timer, 500.0);
  EXPECT_TRUE(Fake(b)->ticking);
  EXPECT_EQ(Fake(b)->tickStarts, 1);
  b.Activate();  // a second Activate changes nothing
  EXPECT_DOUBLE_EQ(b.timer, 500.0);
  EXPECT_EQ(Fake(b)->tickStarts, 1);
  // 50 frames of 10 ms bring the timer from 500 to exactly 0; the bomb explodes only once the
  // timer goes below 0, on the 51st frame.
  for (int i = 0; i < 50; ++i) b.Update(10.0);  // 500 ms: the timer is 0, not below
  EXPECT_TRUE(o.grid.calls.empty());
  b.Update(10.0);
  // The grid fake accepted the request; the bomb is then no longer activated, is marked exploded
  // and may be removed.
  EXPECT_EQ(o.grid.calls, std::vector<std::string>{"ExplodeTimerBomb accepted"});
  EXPECT_EQ(o.grid.last, &b);
  EXPECT_FALSE(b.IsActivated());
  EXPECT_TRUE(b.exploded);
  EXPECT_TRUE(b.IsRemovable());
}

TEST(TimerBomb, TimerSpansHalfToTwoAndAHalfSeconds) {
  RulesFakes f;
  Owners o;
  for (int i = 0; i < 200; ++i) {
    GTimerBomb b;
    b.Init(2, &o.grid);
    b.Activate();
    // 200 activations with unseeded draws all stay within 500..2500 ms.
    ASSERT_GE(b.timer, 500.0);
    ASSERT_LE(b.timer, 2500.0);
  }
}

TEST(TimerBomb, RetriesEveryFrameWhileTheGridIsBusy) {
  RulesFakes f;
  Owners o;
  // The grid fake refuses every explosion request until accept is set.
  o.grid.accept = false;
  GTimerBomb b;
  b.Init(2, &o.grid);
  b.Activate();
  // The timer clamps to 0 and the first request is made here and refused; every later frame asks
  // again while the grid refuses.
  b.Update(3000.0);
  EXPECT_EQ(b.timer, 0.0);
  EXPECT_TRUE(b.IsActivated());
  b.Update(5.0);
  b.Update(5.0);
  // One request per Update, so three so far.
  EXPECT_EQ(o.grid.calls.size(), 3u);
  EXPECT_FALSE(b.IsRemovable());
  o.grid.accept = true;
  b.Update(5.0);
  EXPECT_TRUE(b.IsRemovable());
  EXPECT_EQ(o.grid.calls.size(), 4u);
  b.Update(5.0);  // no more requests once exploded
  EXPECT_EQ(o.grid.calls.size(), 4u);
}

TEST(TimerBomb, ExplodedBombIsNotArmedAgain) {
  RulesFakes f;
  Owners o;
  GTimerBomb b;
  b.Init(2, &o.grid);
  b.Activate();
  b.Update(3000.0);
  ASSERT_TRUE(b.exploded);
  // The grid bursts the bomb's own cell after the explosion and activates it.
  b.Activate();
  // Activate on an exploded bomb starts neither a timer nor a tick, and a long Update afterwards
  // sends no new request.
  EXPECT_FALSE(b.IsActivated());
  EXPECT_EQ(Fake(b)->tickStarts, 1);
  b.Update(3000.0);
  EXPECT_EQ(o.grid.calls.size(), 1u);
}

TEST(TimerBomb, IdleBombStopsTicking) {
  RulesFakes f;
  Owners o;
  GTimerBomb b;
  b.Init(2, &o.grid);
  // Ticking is set by hand on a bomb that was never activated; the first Update turns it off.
  Fake(b)->ticking = true;
  b.Update(5.0);
  EXPECT_FALSE(Fake(b)->ticking);
}

TEST(Rock, StaysBlackAndIsNeverRemoved) {
  RulesFakes f;
  Owners o;
  GRock r;
  r.Init(&o.grid);
  // SetColor is ignored: the logic colour stays 14 and the visual receives no call.
  r.SetColor(3, true);
  EXPECT_EQ(r.GetColor(), 14);
  EXPECT_EQ(r.color, 14);
  EXPECT_TRUE(Fake(r)->colours.empty());
  EXPECT_FALSE(r.IsRemovable());
  EXPECT_TRUE(r.IsRock());
  EXPECT_FALSE(r.IsSuperman());
  r.Activate();
  EXPECT_TRUE(o.grid.calls.empty());
}

TEST(BonusSave, MultiplierRestoresCoefficientAndTurns) {
  RulesFakes f;
  Owners o;
  GMultiplyScoreBonus a;
  a.Init(4, &o.game, 2);
  a.num_turns = 2;
  a.multiply_coeff = 3;
  a.SetState(4);
  OPropertySet set;
  a.Save(set, "Game.Grid.bubbles", 9);
  // BonusID holds the kind, which is 2 for the multiplier.
  EXPECT_EQ(set.GetInt("Game.Grid.bubbles.Bubble9.BonusID", -1), 2);
  GMultiplyScoreBonus b;
  // Init draws random turns and sets the coefficient to 2; Load must overwrite both.
  b.Init(0, &o.game, 2);
  ASSERT_TRUE(b.Load(set, "Game.Grid.bubbles", 9));
  EXPECT_EQ(b.multiply_coeff, 3);
  EXPECT_EQ(b.num_turns, 2);
  EXPECT_EQ(b.GetColor(), 4);
}

TEST(BonusSave, RemoveLineAndShowPathKeys) {
  RulesFakes f;
  Owners o;
  GRemoveLineBonus r;
  r.Init(1, &o.grid);
  r.num_lines = 3;
  GShowPathBonus p;
  p.Init(1, &o.game);
  p.num_turns = 2;
  OPropertySet set;
  r.Save(set, "G", 1);
  p.Save(set, "G", 2);
  EXPECT_EQ(set.GetInt("G.Bubble1.num_lines", -1), 3);
  EXPECT_EQ(set.GetInt("G.Bubble2.num_turns", -1), 2);
  GRemoveLineBonus r2;
  r2.Init(1, &o.grid);
  GShowPathBonus p2;
  p2.Init(1, &o.game);
  ASSERT_TRUE(r2.Load(set, "G", 1));
  ASSERT_TRUE(p2.Load(set, "G", 2));
  EXPECT_EQ(r2.num_lines, 3);
  EXPECT_EQ(p2.num_turns, 2);
}

TEST(BonusSave, ExtraKeysAreReadOnlyAfterTheBase) {
  RulesFakes f;
  Owners o;
  OPropertySet set;
  set.SetInt("G.Bubble0.multiply_coeff", 7);
  set.SetInt("G.Bubble0.num_turns", 2);
  GMultiplyScoreBonus m;
  m.Init(0, &o.game, 2);
  m.num_turns = 1;
  // The extra keys are present but the base keys are not, so Load fails before reading them and
  // both fields keep their values.
  EXPECT_FALSE(m.Load(set, "G", 0));  // no base keys
  EXPECT_EQ(m.multiply_coeff, 2);
  EXPECT_EQ(m.num_turns, 1);
}

TEST(BonusSave, TickingBombTicksAgainAfterLoading) {
  RulesFakes f;
  Owners o;
  GTimerBomb a;
  a.Init(3, &o.grid);
  a.Activate();
  // The timer goes through a float key, hence the 1e-3 tolerance when it is read back.
  a.timer = 1234.5;
  a.radius = 2;
  a.SetState(4);
  OPropertySet set;
  a.Save(set, "Game.Grid.bubbles", 4);
  EXPECT_EQ(set.GetInt("Game.Grid.bubbles.Bubble4.is_activated", -1), 1);
  GTimerBomb b;
  b.Init(0, &o.grid);
  ASSERT_TRUE(b.Load(set, "Game.Grid.bubbles", 4));
  EXPECT_TRUE(b.IsActivated());
  EXPECT_NEAR(b.timer, 1234.5, 1e-3);
  EXPECT_EQ(b.radius, 2);
  // Loading an activated bomb restarts its tick exactly once.
  EXPECT_EQ(Fake(b)->tickStarts, 1);
  EXPECT_EQ(b.GetColor(), 3);

  // An idle bomb does not tick after loading.
  GTimerBomb idle;
  idle.Init(3, &o.grid);
  OPropertySet set2;
  idle.Save(set2, "P", 0);
  GTimerBomb c;
  c.Init(0, &o.grid);
  ASSERT_TRUE(c.Load(set2, "P", 0));
  EXPECT_FALSE(c.IsActivated());
  EXPECT_EQ(Fake(c)->tickStarts, 0);
}

TEST(BonusSave, BombReadsItsKeysEvenWhenTheBaseFails) {
  RulesFakes f;
  Owners o;
  OPropertySet set;
  set.SetFloat("P.Bubble0.timer", 700.0f);
  set.SetInt("P.Bubble0.is_activated", 1);
  set.SetInt("P.Bubble0.radius", 3);
  GTimerBomb b;
  b.Init(0, &o.grid);
  // Unlike the multiplier, the bomb reads timer, is_activated and radius even though the base keys
  // are missing and Load returns false.
  EXPECT_FALSE(b.Load(set, "P", 0));
  EXPECT_TRUE(b.IsActivated());
  EXPECT_EQ(b.radius, 3);
  EXPECT_EQ(Fake(b)->tickStarts, 1);

  // Without "radius" the bomb does not tick.
  OPropertySet partial;
  partial.SetFloat("P.Bubble0.timer", 700.0f);
  partial.SetInt("P.Bubble0.is_activated", 1);
  GTimerBomb c;
  c.Init(0, &o.grid);
  // Without radius, ticking is not restarted and radius keeps Init's value of 1, even though timer
  // and is_activated are present.
  c.Load(partial, "P", 0);
  EXPECT_EQ(Fake(c)->tickStarts, 0);
  EXPECT_EQ(c.radius, 1);
}
