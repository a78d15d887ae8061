// The gun: pairs, replacements, recharge, the loaded field object, save and
// load; the path preview holder.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/opropertyset.h"
#include "game/rules/gbonus.h"
#include "game/rules/ggun.h"
#include "support/rules_fakes.h"

using rules_fakes::FakeBubbleVisual;
using rules_fakes::FakeFieldOwner;
using rules_fakes::FakeGridEffects;
using rules_fakes::FakeGunVisual;
using rules_fakes::RulesFakes;

namespace {
// Bundles the fakes with a gun whose owner is the fake field owner. That owner's effects point at
// the fake grid effects, which is the owner the loaded-bubble table later expects for the
// grid-owned bonus kinds. The pace defaults to instant; tests that count milliseconds pass kReal.
struct GunFixture {
  RulesFakes fakes;
  FakeGridEffects grid;
  FakeFieldOwner game;
  GGun gun;
  explicit GunFixture(rules_fakes::Pace pace = rules_fakes::Pace::kInstant) : fakes(pace) {
    game.effects = &grid;
    gun.Create(&game);
    gun.SetVisible(true);
    // Create and SetVisible already record calls on the visual; clearing them here lets each test
    // compare only the calls it caused.
    visual().calls.clear();
  }
  // The cast holds because the fakes' factory makes the gun's visual, as CreateMakesTheVisual
  // checks through lastGun.
  FakeGunVisual& visual() { return *static_cast<FakeGunVisual*>(gun.visual); }
};
}  // namespace

TEST(Gun, CreateMakesTheVisual) {
  GunFixture f;
  ASSERT_NE(f.gun.visual, nullptr);
  EXPECT_EQ(f.fakes.factory.lastGun, f.gun.visual);
  EXPECT_NE(f.visual().CurrentBubble(), nullptr);
  EXPECT_NE(f.visual().NextBubble(), nullptr);
  EXPECT_EQ(f.gun.game, &f.game);
  EXPECT_TRUE(f.gun.IsReady());
  EXPECT_FALSE(f.gun.IsRecharging());
}

// Advance shifts the pairs: the old next pair becomes current and the arguments become next. From
// a fresh gun, Advance(2, 0) gives current (0, 0) and next (2, 0), and Advance(5, 4) then gives
// current (2, 0) and next (5, 4), as the four recorded calls show.
TEST(Gun, AdvanceMovesTheNextPairIn) {
  GunFixture f;
  f.gun.Advance(2, 0);
  f.gun.Advance(5, 4);
  EXPECT_EQ(f.gun.current_color, 2);
  EXPECT_EQ(f.gun.current_bonus, 0);
  EXPECT_EQ(f.gun.next_color, 5);
  EXPECT_EQ(f.gun.next_bonus, 4);
  EXPECT_EQ(f.visual().calls,
            (std::vector<std::string>{"SetCurrent 0 0", "SetNext 2 0", "SetCurrent 2 0", "SetNext 5 4"}));
}

// A replacement takes effect once per slot. ReplaceNext(4, 0) after ReplaceNext(3, 0) is ignored,
// and ReplaceCurrent(0, 1) after (5, 0) is ignored, so the visual sees only one StartReload and
// one SetPendingCurrent. SetNext and SetCurrent open the slot to one more replacement.
TEST(Gun, EachSlotIsReplacedOnceUntilItIsSetAgain) {
  GunFixture f;
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 0);
  f.visual().calls.clear();
  f.gun.ReplaceNext(3, 0);
  f.gun.ReplaceNext(4, 0);
  f.gun.ReplaceCurrent(5, 0);
  f.gun.ReplaceCurrent(0, 1);
  EXPECT_EQ(f.gun.next_color, 3);
  EXPECT_EQ(f.gun.current_color, 5);
  EXPECT_EQ(f.visual().calls, (std::vector<std::string>{"StartReload 3 0", "SetPendingCurrent 5 0"}));
  f.gun.SetNext(1, 0);
  f.gun.ReplaceNext(4, 0);
  EXPECT_EQ(f.gun.next_color, 4);
  f.gun.SetCurrent(1, 0);
  f.gun.ReplaceCurrent(2, 0);
  EXPECT_EQ(f.gun.current_color, 2);
}

// With real pace the throw lasts 500 ms, so 49 updates of 10 ms (490 ms) leave the old pair in
// place. On the 50th update, current takes the replaced next pair (4, 0) rather than the original
// (2, 6), and the recharge pair (3, 0) becomes next.
TEST(Gun, RechargeWaitsForTheThrowToEnd) {
  GunFixture f(rules_fakes::Pace::kReal);
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 6);
  f.gun.ReplaceNext(4, 0);  // the next pair is now (4, 0)
  f.gun.Recharge(3, 0);
  EXPECT_TRUE(f.gun.IsRecharging());
  EXPECT_FALSE(f.gun.IsReady());
  // Recharge has already cleared the replacement flag, although the replaced pair is still the one
  // to be moved in.
  EXPECT_FALSE(f.gun.nextReplaced);
  EXPECT_EQ(f.visual().calls.back(), "Throw 3 0");
  for (int i = 0; i < 49; ++i) f.gun.Update(10.0);
  EXPECT_EQ(f.gun.current_color, 1);
  EXPECT_TRUE(f.gun.IsRecharging());
  f.gun.Update(10.0);  // 500 ms: the throw has ended
  EXPECT_TRUE(f.gun.IsReady());
  EXPECT_EQ(f.visual().state, 0);
  EXPECT_EQ(f.gun.current_color, 4);
  EXPECT_EQ(f.gun.current_bonus, 0);
  EXPECT_EQ(f.gun.next_color, 3);
  EXPECT_EQ(f.gun.next_bonus, 0);
}

// Even at instant pace, ten hidden updates of 100 ms each do not finish the recharge. It finishes
// only once AdvanceVisual runs and the next Update follows.
TEST(Gun, HiddenGunKeepsRecharging) {
  GunFixture f;
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 0);
  f.gun.SetVisible(false);
  f.gun.Recharge(3, 0);
  for (int i = 0; i < 10; ++i) f.gun.Update(100.0);
  EXPECT_TRUE(f.gun.IsRecharging());
  // A shot while recharging completes the recharge at once.
  f.gun.AdvanceVisual();
  f.gun.Update(10.0);
  EXPECT_TRUE(f.gun.IsReady());
  EXPECT_EQ(f.gun.current_color, 2);
  EXPECT_EQ(f.gun.next_color, 3);
}

// State 5 is forced on the visual with no recharge pending; Update must leave both that state and
// the pairs untouched.
TEST(Gun, ThrowEndWithoutRechargeChangesNothing) {
  GunFixture f;
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 0);
  f.visual().state = 5;
  f.gun.Update(5.0);
  EXPECT_EQ(f.visual().state, 5);
  EXPECT_EQ(f.gun.current_color, 1);
}

// CreateLoadedBubble by bonus: the class, its owner and its colour.
TEST(Gun, CreateLoadedBubbleTable) {
  // The range includes -1, 11 and 12, which are outside 0..10; they fall back to the plain kind 0.
  // For every value the colour is 4, the position is copied from the gun, and the visual is put in
  // the scene. Owners are checked per kind: the grid fake for 1, 5, 6 and 7, and the field owner
  // for 2, 3, 4 and 9. Kinds 0, 8 and 10 have no owner checked.
  for (int bonus = -1; bonus <= 12; ++bonus) {
    GunFixture f;
    f.gun.SetPosition(GPoint(-0.525, 11.592));
    f.gun.SetCurrent(4, bonus);
    std::unique_ptr<GBubble> b(f.gun.CreateLoadedBubble());
    ASSERT_NE(b, nullptr) << bonus;
    int expectedKind = (bonus >= 0 && bonus <= 10) ? bonus : 0;
    EXPECT_EQ(b->GetKind(), expectedKind) << bonus;
    EXPECT_EQ(b->GetColor(), 4) << bonus;  // the superman too, after SetColor
    EXPECT_DOUBLE_EQ(b->x, -0.525);
    EXPECT_DOUBLE_EQ(b->y, 11.592);
    auto* v = static_cast<FakeBubbleVisual*>(b->visual);
    EXPECT_TRUE(v->inScene);
    EXPECT_EQ(v->colour, 4);
    switch (expectedKind) {
      case 1: EXPECT_EQ(static_cast<GRemoveLineBonus*>(b.get())->owner, &f.grid); break;
      case 2:
        EXPECT_EQ(static_cast<GMultiplyScoreBonus*>(b.get())->owner, &f.game);
        EXPECT_EQ(static_cast<GMultiplyScoreBonus*>(b.get())->multiply_coeff, 2);
        break;
      case 3: EXPECT_EQ(static_cast<GFinishLevelBonus*>(b.get())->owner, &f.game); break;
      case 4: EXPECT_EQ(static_cast<GShowPathBonus*>(b.get())->owner, &f.game); break;
      case 5: EXPECT_EQ(static_cast<GTimerBomb*>(b.get())->owner, &f.grid); break;
      case 6: EXPECT_EQ(static_cast<GColorDestroyBonus*>(b.get())->owner, &f.grid); break;
      case 7: EXPECT_EQ(static_cast<GExplodeBombsBonus*>(b.get())->owner, &f.grid); break;
      case 9: EXPECT_EQ(static_cast<GTurtleBonus*>(b.get())->owner, &f.game); break;
      default: break;
    }
  }
}

// Bonus 10 records the visual colours 0, 0 and then 3. The bubble is built in colour zero and
// recoloured last, so GetColor answers the gun's colour.
TEST(Gun, SupermanIsMadeInColourZeroThenRecoloured) {
  GunFixture f;
  f.gun.SetCurrent(3, 10);
  std::unique_ptr<GBubble> b(f.gun.CreateLoadedBubble());
  auto* v = static_cast<FakeBubbleVisual*>(b->visual);
  EXPECT_EQ(v->colours, (std::vector<int>{0, 0, 3}));
  EXPECT_EQ(b->GetColor(), 3);
}

// Each gun call forwards exactly one visual call, in order. Only HideLoaded plays a sound, id 14;
// the whole sound log is that one entry, so none of the other calls played one.
TEST(Gun, ForwardsToTheVisual) {
  GunFixture f;
  f.visual().calls.clear();
  f.gun.SetPosition(GPoint(1.0, 2.0));
  f.gun.SetVisible(true);
  f.gun.AttachToScene();
  f.gun.BurstBubbles();
  f.gun.AdvanceVisual();
  f.gun.HideLoaded();
  EXPECT_EQ(f.visual().calls, (std::vector<std::string>{"SetPosition", "SetVisible 1", "AttachToScene",
                                                         "BurstBubbles", "Advance", "HideCurrent"}));
  EXPECT_DOUBLE_EQ(f.visual().position.x, 1.0);
  EXPECT_EQ(f.fakes.sound.played, std::vector<int>{14});
}

// Save writes six ints under "<prefix>.Gun.<field>". The second gun starts at (4, 5) with its
// visual state forced to 5. Load resets the state to 0 and hands the recharge pair (3, 7) to the
// visual as pending. It then re-sends the gun's own position (4, 5) after SetCurrent and SetNext,
// not the saved gun's (-0.5, 11.5).
TEST(Gun, SaveThenLoad) {
  GunFixture f;
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 5);
  f.gun.recharge_color = 3;
  f.gun.recharge_bonus = 7;
  f.gun.SetPosition(GPoint(-0.5, 11.5));
  OPropertySet set;
  f.gun.Save(set, "Game");
  EXPECT_EQ(set.GetInt("Game.Gun.current_color", -1), 1);
  EXPECT_EQ(set.GetInt("Game.Gun.next_color", -1), 2);
  EXPECT_EQ(set.GetInt("Game.Gun.recharge_color", -1), 3);
  EXPECT_EQ(set.GetInt("Game.Gun.current_bonus", -1), 0);
  EXPECT_EQ(set.GetInt("Game.Gun.next_bonus", -1), 5);
  EXPECT_EQ(set.GetInt("Game.Gun.recharge_bonus", -1), 7);

  GunFixture g;
  g.gun.SetPosition(GPoint(4.0, 5.0));
  g.visual().state = 5;
  g.visual().calls.clear();
  ASSERT_TRUE(g.gun.Load(set, "Game"));
  EXPECT_EQ(g.gun.current_color, 1);
  EXPECT_EQ(g.gun.next_bonus, 5);
  EXPECT_TRUE(g.gun.IsReady());
  EXPECT_EQ(g.visual().state, 0);
  EXPECT_EQ(g.visual().pendingColour, 3);
  EXPECT_EQ(g.visual().pendingBonus, 7);
  EXPECT_EQ(g.visual().calls, (std::vector<std::string>{"SetCurrent 1 0", "SetNext 2 5", "SetPosition"}));
  EXPECT_DOUBLE_EQ(g.visual().position.x, 4.0);  // the gun's own position again
  auto* loaded = static_cast<FakeBubbleVisual*>(g.visual().CurrentBubble());
  auto* next = static_cast<FakeBubbleVisual*>(g.visual().NextBubble());
  EXPECT_TRUE(loaded->visible);
  EXPECT_EQ(loaded->m_state, 1);
  EXPECT_EQ(next->m_state, 0);
}

// The set lacks next_color. Load returns false after current_color has already been taken as 4,
// and next_color keeps its 9. recharge_color stays 0 even though the set holds 2, because reading
// stops at the first missing key.
TEST(Gun, LoadStopsAtTheFirstMissingKey) {
  GunFixture f;
  OPropertySet set;
  set.SetInt("Game.Gun.current_color", 4);
  set.SetInt("Game.Gun.recharge_color", 2);
  f.gun.next_color = 9;
  EXPECT_FALSE(f.gun.Load(set, "Game"));
  EXPECT_EQ(f.gun.current_color, 4);  // read before the missing key
  EXPECT_EQ(f.gun.next_color, 9);
  EXPECT_EQ(f.gun.recharge_color, 0);
}

// The state is saved mid-recharge and then compared with the source gun after its recharge ends.
// The loaded gun already holds the pairs that recharge produces: current (2, 0) and next (3, 4).
TEST(Gun, SaveDuringARechargeKeepsTheComingPairs) {
  GunFixture f;
  f.gun.Advance(1, 0);
  f.gun.Advance(2, 0);
  f.gun.Recharge(3, 4);
  OPropertySet set;
  f.gun.Save(set, "Game");
  GunFixture g;
  ASSERT_TRUE(g.gun.Load(set, "Game"));
  // As the recharge would have left them.
  f.gun.Update(5.0);
  EXPECT_EQ(g.gun.current_color, f.gun.current_color);
  EXPECT_EQ(g.gun.current_bonus, f.gun.current_bonus);
  EXPECT_EQ(g.gun.next_color, f.gun.next_color);
  EXPECT_EQ(g.gun.next_bonus, f.gun.next_bonus);
  EXPECT_EQ(g.gun.current_color, 2);
  EXPECT_EQ(g.gun.next_color, 3);
  EXPECT_EQ(g.gun.next_bonus, 4);
}

// SetVisible before Create has no preview to reach. Each Create builds a preview through the
// factory and calls its create once at the given origin. The setters forward their values to that
// preview.
TEST(PathHolder, ForwardsToThePreview) {
  RulesFakes f;
  GPathHolder h;
  h.SetVisible(true);  // no preview yet: nothing happens
  h.Create(nullptr, GPoint(1.0, 2.0));
  ASSERT_NE(h.preview, nullptr);
  auto* p = f.factory.lastPreview;
  EXPECT_EQ(p, h.preview);
  EXPECT_EQ(p->creates, 1);
  EXPECT_DOUBLE_EQ(p->originX, 1.0);
  h.SetActive(true);
  h.SetOrigin(3.0, 4.0);
  h.SetTarget(5.0, 6.0);
  h.SetVisible(true);
  h.SetAimLocked(true);
  h.AttachToScene();
  EXPECT_TRUE(p->firstLegOnly);
  EXPECT_DOUBLE_EQ(p->originY, 4.0);
  EXPECT_DOUBLE_EQ(p->targetX, 5.0);
  EXPECT_TRUE(p->shown);
  EXPECT_TRUE(p->aimLocked);
  EXPECT_TRUE(p->attached);
  // The old preview is replaced: deleted, and a new one made and created at
  // the new point takes its place. (Told by counts and ids: the new preview
  // may well get the freed one's address.)
  h.Create(nullptr, GPoint(7.0, 8.0));
  EXPECT_EQ(f.factory.previewsMade, 2);
  EXPECT_EQ(f.factory.previewsLive, 1);
  ASSERT_NE(h.preview, nullptr);
  EXPECT_EQ(h.preview, f.factory.lastPreview);
  EXPECT_EQ(f.factory.lastPreview->id, 2);
  EXPECT_EQ(f.factory.lastPreview->creates, 1);
  EXPECT_DOUBLE_EQ(f.factory.lastPreview->originX, 7.0);
  EXPECT_DOUBLE_EQ(f.factory.lastPreview->originY, 8.0);
}
