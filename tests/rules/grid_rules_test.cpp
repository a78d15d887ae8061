/*
 * Exercises the game rules of GGrid on drawn fields: group search, finding unsupported bubbles,
 * falling, bursting, the bonus effects, timer bombs, repaint, knock-out and line removal. A rule
 * call such as RemoveGroup, ExplodeTimerBomb or RepaintGroup fills vBornBubbles and sets
 * GridState. Each Update(10) then handles a batch, and RunUntilRest drives the grid until it is
 * idle. Fakes for the owner, scene and sound record calls, fallen and banged counts, icons,
 * ripples and sounds, and the tests check those records alongside the field drawn back as rows.
 */
#include "grid_fixture.h"

namespace grid_test {
namespace {

using GridRules = GridTest;

// Rows of parity 0 are drawn indented: they lie half a pitch to the right.
TEST_F(GridRules, Groups) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int start;
    bool anyColor;
    std::vector<int> expected;
  } cases[] = {
      {"three in a row", {" a a a b", "b b c c"}, 0, false, {0, 1, 2}},
      {"only two", {" a a a b", "b b c c"}, 4, false, {4, 5}},
      {"three across rows", {" a b . .", "a a . ."}, 0, false, {0, 4, 5}},
      {"white joins", {" a W . .", "a . . ."}, 0, false, {0, 1, 4}},
      {"white start takes the first coloured neighbour",
       {" . a a .", ". W . .", " b . . .", "b . . ."}, 5, false, {5, 8, 12}},
      {"the other colour sees the white too",
       {" . a a .", ". W . .", " b . . .", "b . . ."}, 1, false, {1, 2, 5}},
      {"black is left out", {" a K a .", "a . . ."}, 0, false, {0, 4}},
      {"black starts nothing", {" a K a .", "a . . ."}, 1, false, {}},
      {"repaint joins the group", {" b P b .", ". . . ."}, 0, false, {0, 1, 2}},
      {"repaint start counts as any colour", {" b P b .", ". . . ."}, 1, false, {0, 1, 2}},
      {"any colour takes the whole piece", {" a K a .", "a . . ."}, 0, true, {0, 1, 2, 4}},
      {"rocks join an any-colour search", {" a # b .", ". . . ."}, 0, true, {0, 1, 2}},
      {"empty start", {" a . . .", ". . . ."}, 1, false, {}},
      {"outside the field", {" a . . .", ". . . ."}, 8, false, {}},
  };
  // In "white start", W at cell 5 visits neighbour 8 (b) before 1 (a), so it joins b's group, 5, 8
  // and 12, and not a's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(c.rows);
    const std::vector<std::string> before = Rows();
    std::vector<int> group;
    grid.FindGroup(c.start, &group, c.anyColor);
    EXPECT_EQ(Sorted(group), c.expected);
    // The field and every colour are as before.
    EXPECT_EQ(Rows(), before);
    // Bonus bubbles are put with colour 0, so this checks that FindGroup leaves no colour behind
    // on a repaint bubble it used as any colour.
    for (GBubble* b : grid.cells)
      if (b && b->GetKind() == kBonusRepaint) {
        EXPECT_EQ(b->GetColor(), 0);
      }
  }
}

TEST_F(GridRules, GroupOfAWholeLargeField) {
  Make(100, 100);
  for (int i = 0; i < grid.GetCellCount(); ++i) Put(i, 'c');
  std::vector<int> group;
  // All 10000 cells of a 100x100 field have one colour, so the group from the centre spans the
  // whole field, and nothing falls because row 0 is full.
  grid.FindGroup(5050, &group, false);
  EXPECT_EQ(group.size(), 10000u);
  std::vector<int> falling;
  grid.FindFalling(&falling);
  EXPECT_TRUE(falling.empty());
}

TEST_F(GridRules, FallingBubbles) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<int> expected;
  } cases[] = {
      {"all hang", {" a a b b", "c . . c", " c . . .", ". . . ."}, {}},
      {"a piece without the top row falls", {" a a . .", ". . . .", " . b b .", ". . b ."}, {9, 10, 14}},
      {"hanging from a rock only", {" # . . .", "a . . .", " . . . .", ". . . ."}, {4}},
      {"black falls with its piece", {" a . . .", ". . . .", " K b . .", ". . . ."}, {8, 9}},
      {"black in the top row holds", {" K . . .", "a . . .", " a . . .", ". . . ."}, {}},
      {"two pieces, one held", {" a . . b", "a . . .", " . . . .", ". . c c"}, {14, 15}},
  };
  // A bubble falls when no chain links it to row 0; a rock or a black bubble in row 0 still holds
  // its piece.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(c.rows);
    std::vector<int> falling;
    grid.FindFalling(&falling);
    EXPECT_EQ(Sorted(falling), c.expected);
  }
}

TEST_F(GridRules, EnterFallSortsAndCountsTheDrop) {
  Draw({" a . . .", "a . . .", " . b b .", ". . b ."});
  // The work list comes out ascending and the falling count is 3 for cells 9, 10 and 14.
  grid.EnterFall();
  EXPECT_EQ(grid.GridState, GGrid::kFall);
  EXPECT_EQ(WorkList(), (std::vector<int>{9, 10, 14}));
  EXPECT_EQ(GetFallingBubbleCount(), 3);
  EXPECT_EQ(grid.AppearTime, 1);
  EXPECT_EQ(grid.Born_Number, 15);

  // Every bubble of the field falls: the drop count is 0.
  Draw({" . . . .", ". b . .", " # b . .", ". . . ."});
  SetFallingBubbleCount(9);
  // When every non-rock bubble falls (5 and 9), the falling count becomes 0 whatever it was
  // before, here 9.
  grid.EnterFall();
  EXPECT_EQ(WorkList(), (std::vector<int>{5, 9}));
  EXPECT_EQ(GetFallingBubbleCount(), 0);

  // The fall runs in one batch on the second frame.
  grid.Update(10);
  EXPECT_EQ(Cells("b").size(), 2u);
  grid.Update(10);
  EXPECT_EQ(Cells("b").size(), 0u);
  EXPECT_EQ(grid.NumBangedBubbles, 2);
  EXPECT_EQ(owner.fallen, 2);
  EXPECT_EQ(Cells("#").size(), 1u);
}

TEST_F(GridRules, PlaceBubble) {
  Draw({" a . . .", ". . . ."});
  GBubble* b = grid.MakeBubbleOfKind(kBubblePlain, 2);
  // PlaceBubble refuses an occupied cell and indices outside the 8-cell field; on success it
  // stores the bubble and sets its state to 4.
  EXPECT_FALSE(grid.PlaceBubble(b, 0));
  EXPECT_FALSE(grid.PlaceBubble(b, -1));
  EXPECT_FALSE(grid.PlaceBubble(b, 8));
  ASSERT_TRUE(grid.PlaceBubble(b, 4));
  EXPECT_EQ(grid.cells[4], b);
  EXPECT_EQ(b->GetState(), 4);
}

TEST_F(GridRules, RemoveGroupBurstsBatchByBatchThenDrops) {
  Draw({" a a b .", "a c . .", " . c . .", ". c c ."});
  // The a-group is 0, 1 and 4; the c bubbles at 5, 9, 13 and 14 hang only through it, while b at 2
  // touches row 0.
  grid.RemoveGroup(0);
  EXPECT_EQ(grid.GridState, GGrid::kRemove);
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{0, 1, 4}));
  // The whole group bursts at once.
  grid.Update(10);
  EXPECT_EQ(Rows()[0], "..b.");
  EXPECT_EQ(grid.NumDiedBubbles, 3);
  EXPECT_EQ(owner.banged, 3);
  // Then the fall of what no longer hangs ("b" keeps its hold in row 0).
  EXPECT_GE(RunUntilRest(), 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..b.", "....", "....", "...."}));
  // All four c bubbles fall once the a bubbles have burst.
  EXPECT_EQ(owner.fallen, 4);
  EXPECT_EQ(grid.NumBangedBubbles, 4);
  // The end animations run out and the bubbles are deleted.
  for (int i = 0; i < 5; ++i) grid.Update(10);
  EXPECT_TRUE(grid.removedBubbles.empty());
  // After the end animations only b is still alive.
  EXPECT_EQ(fakes.factory.live.size(), 1u);
}

// A bonus in a burst group takes effect: the game is told and the icon shows.
TEST_F(GridRules, BonusesActivatedByABurst) {
  struct Case {
    char letter;
    std::string call;
    int icon;
  } cases[] = {
      {'M', "SetMultiplyScore 2 ", 2},
      {'F', "SetFinishLevel", 3},
      {'S', "SetShowPath 5", 4},
      {'U', "ActivateTurtle 0", 9},
      {'P', "", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    owner.calls.clear();
    fakes.scene.icons.clear();
    // The bonus sits between two a bubbles, so it is part of the group burst from cell 0. Icons
    // are recorded as (kind, colour), and colour is 0 here.
    Draw({std::string(" a ") + c.letter + " a .", ". . . ."});
    grid.RemoveGroup(0);
    grid.Update(10);
    EXPECT_TRUE(Cells("a").empty());
    bool found = c.call.empty();
    for (const std::string& s : owner.calls)
      if (s.compare(0, c.call.size(), c.call) == 0 && !c.call.empty()) found = true;
    EXPECT_TRUE(found) << c.call;
    ASSERT_EQ(fakes.scene.icons.size(), 1u);
    EXPECT_EQ(fakes.scene.icons[0], std::make_pair(c.icon, 0));
  }
}

TEST_F(GridRules, DestroyColourAddsEveryOtherBubbleOfItsColour) {
  Draw({" b D b .", "a . . .", " . . . b", "b . a ."});
  // D takes colour 1, the colour of b, so it belongs to the b-group.
  grid.cells[1]->SetColor(1, true);
  // Outside a removal it does nothing.
  grid.DestroyColor(grid.cells[1]);
  EXPECT_TRUE(grid.vBornBubbles.empty());
  grid.RemoveGroup(0);
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{0, 1, 2}));
  grid.Update(10);
  // The group went at once; the other "b" bubbles follow in the next batch
  // (cell 2 was still on the field when the bonus took effect).
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{2, 11, 12}));
  ASSERT_EQ(fakes.scene.icons.size(), 1u);
  EXPECT_EQ(fakes.scene.icons[0], std::make_pair(6, 1));
  RunUntilRest();
  EXPECT_TRUE(Cells("bD").empty());
  // The a bubbles at 4 and 14 hung only through the b bubbles and fall, which makes fallen 2.
  EXPECT_TRUE(Cells("a").empty());  // nothing holds them any more
  EXPECT_EQ(owner.fallen, 2);
  EXPECT_EQ(grid.NumDiedBubbles, 5);
}

TEST_F(GridRules, ExplodeBombsArmsTheOtherBombs) {
  Draw({" b E b a T .", ". . . . . T"});
  grid.cells[1]->SetColor(1, true);
  // As with DestroyColor, the call has no effect outside a removal.
  grid.ExplodeBombs(grid.cells[1]);
  EXPECT_TRUE(grid.vBornBubbles.empty());
  grid.RemoveGroup(0);
  grid.Update(10);
  // The other timer bombs, 4 and 11, join the next batch; the icon below is E's kind 7 with colour
  // 1.
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{4, 11}));
  EXPECT_GE(RunUntilRest(), 1);
  // Armed, not exploded: they stay on the field.
  ASSERT_EQ(Cells("T"), (std::vector<int>{4, 11}));
  EXPECT_TRUE(static_cast<GTimerBomb*>(grid.cells[4])->IsActivated());
  EXPECT_TRUE(static_cast<GTimerBomb*>(grid.cells[11])->IsActivated());
  EXPECT_EQ(fakes.scene.icons[0], std::make_pair(7, 1));
}

TEST_F(GridRules, TimerBombExplodesInAStar) {
  // Radius 1 in a row of parity 0: the bomb and its six neighbours.
  Draw({" a a a a a", "a a a a a", " a a T a a", "a a # a a", " a a a a a"});
  GBubble* bomb = grid.cells[12];
  EXPECT_TRUE(grid.ExplodeTimerBomb(bomb));
  EXPECT_EQ(grid.GridState, GGrid::kRemove);
  EXPECT_EQ(WorkList().front(), 12);
  // The rock below-left (cell 17) is left out.
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{7, 8, 11, 12, 13, 18}));
  // The neighbours of the bomb lose their sound; a bubble outside the star, such as cell 0, keeps
  // its sound.
  EXPECT_EQ(fakes.sound.played, (std::vector<int>{41}));
  EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "RefreshColorList"), 2);
  for (int c : {7, 8, 11, 13, 18}) EXPECT_FALSE(grid.cells[c]->soundEnabled) << c;
  EXPECT_TRUE(grid.cells[0]->soundEnabled);
  grid.Update(10);
  EXPECT_TRUE(grid.cells[7] == nullptr && grid.cells[18] == nullptr);
  EXPECT_EQ(grid.cells[12], bomb);  // armed by the burst, not exploded yet
  EXPECT_EQ(grid.NumDiedBubbles, 5);
}

TEST_F(GridRules, TimerBombInARowOfParityOne) {
  // d = 0 on the slanted axes gives the right neighbour: it is listed again.
  Draw({" a a a a", "a a T a", " a a a a"});
  // The bomb at 6 in row 1 gets 7 three times: once as its right neighbour and twice from step 0
  // on the slanted axes.
  EXPECT_TRUE(grid.ExplodeTimerBomb(grid.cells[6]));
  EXPECT_EQ(std::count(grid.vBornBubbles.begin(), grid.vBornBubbles.end(), 7), 3);
  std::vector<int> unique = Sorted(WorkList());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(unique, (std::vector<int>{1, 2, 5, 6, 7, 9, 10}));
  grid.Update(10);
  // Six bubbles died: the seven unique entries minus the armed bomb, with cell 7 counted once.
  EXPECT_EQ(grid.NumDiedBubbles, 6);
}

TEST_F(GridRules, HugeBombRadiusStaysInsideTheField) {
  Draw({" a a a a", "a a T a", " a a a a"});
  static_cast<GTimerBomb*>(grid.cells[6])->radius = 1 << 30;
  // Even with a radius of 2^30 every listed cell lies inside the field.
  EXPECT_TRUE(grid.ExplodeTimerBomb(grid.cells[6]));
  for (int c : grid.vBornBubbles) EXPECT_TRUE(grid.IsInField(c)) << c;
  // The star reaches the ends of the field along the three axes.
  grid.Update(10);
  // Along its three axes the star cleared 1, 2, 4, 5, 7, 9 and 10, leaving only the corners and
  // the armed bomb.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a..a", "..T.", "a..a"}));
}

TEST_F(GridRules, TimerBombRefusedWhenBusyOrAbsent) {
  Draw({" a T a .", ". a . ."});
  GBubble* bomb = grid.cells[1];
  grid.vBornBubbles = {3};
  grid.NumDiedBubbles = 4;

  // The explosion is refused while GridState is kFall, when the owner's refresh answer is false,
  // and when the bomb is not on the field.
  grid.GridState = GGrid::kFall;
  EXPECT_FALSE(grid.ExplodeTimerBomb(bomb));
  grid.GridState = GGrid::kIdle;
  owner.refreshAnswer = false;
  EXPECT_FALSE(grid.ExplodeTimerBomb(bomb));
  owner.refreshAnswer = true;
  GTimerBomb stray;
  stray.Init(0, &grid);
  owner.calls.clear();
  EXPECT_FALSE(grid.ExplodeTimerBomb(&stray));
  // Nothing changed, and the game was not asked.
  EXPECT_EQ(WorkList(), (std::vector<int>{3}));
  EXPECT_EQ(grid.NumDiedBubbles, 4);
  // Owner calls were cleared just before the stray bomb, so this shows that the stray case never
  // asked the owner.
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_TRUE(fakes.sound.played.empty());
}

TEST_F(GridRules, ArmedBombExplodesOnItsOwnTimer) {
  Draw({" a T a .", ". a . .", " . . . .", ". . . ."});
  // The fixed seed keeps the bomb's random timer the same from run to run.
  GameRandom().Seed(1);
  GTimerBomb* bomb = static_cast<GTimerBomb*>(grid.cells[1]);
  bomb->Activate();
  ASSERT_TRUE(bomb->IsActivated());
  const double timer = bomb->timer;
  int frames = 0;
  while (grid.cells[1] == bomb && frames < 400) {
    grid.Update(10);
    ++frames;
  }
  // At 10 ms a frame, the bomb must go off within its timer plus 3 frames, taking every a bubble
  // with it.
  EXPECT_LE(frames, static_cast<int>(timer / 10) + 3);
  EXPECT_TRUE(Cells("aT").empty());
  EXPECT_EQ(owner.banged, 4);
}

TEST_F(GridRules, RepaintGivesTheGroupTheColour) {
  Draw({" b P b c", ". b . ."});
  // RepaintGroup(1, 3, false) enters kRepaint and bursts the repaint bubble itself, which is left
  // in removedBubbles with state 2.
  grid.RepaintGroup(1, 3, false);
  EXPECT_EQ(grid.GridState, GGrid::kRepaint);
  // The repaint bubble itself bursts.
  EXPECT_EQ(grid.cells[1], nullptr);
  ASSERT_EQ(grid.removedBubbles.size(), 1u);
  EXPECT_EQ(grid.removedBubbles[0]->GetState(), 2);
  // With true, the group of cell 3 (c) is added to the work list already holding 0, 1, 2 and 5.
  grid.RepaintGroup(3, 3, true);  // a neighbour's group joins the list
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{0, 1, 2, 3, 5}));
  grid.Update(10);
  // The logic colour changes at once, the visual when its animation ends.
  for (int c : {0, 2, 5}) EXPECT_EQ(grid.cells[c]->GetColor(), 3) << c;
  EXPECT_GE(RunUntilRest(), 1);
  // After the grid rests, each repainted bubble is back in state 4 and its visual shows colour 3.
  for (int c : {0, 2, 3, 5}) {
    EXPECT_EQ(grid.cells[c]->GetState(), 4) << c;
    EXPECT_EQ(static_cast<rules_fakes::FakeBubbleVisual*>(grid.cells[c]->GetVisual())->colour, 3) << c;
  }
}

TEST_F(GridRules, KnockOut) {
  struct Case {
    const char* name;
    char what;
    int shotKind;  // -1 none
    bool expected;
    bool removed;
  } cases[] = {
      {"empty cell", '.', kBonusSuperman, true, false},
      {"plain bubble", 'a', kBonusSuperman, true, true},
      {"plain bubble without a shot", 'a', -1, true, true},
      {"rock", '#', kBonusSuperman, false, false},
      {"black bubble", 'K', kBonusSuperman, false, false},
      {"unexploded bomb", 'T', kBonusSuperman, false, false},
      {"not a superman shot", 'a', kBubblePlain, false, false},
  };
  // KnockOut returns true for an empty cell or a plain bubble. It returns false for a rock, a
  // black bubble, a timer bomb and a shot that is not superman; the bomb is still armed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw({" . . . .", ". . . ."});
    Put(5, c.what == '.' ? 'a' : c.what);
    if (c.what == '.') {
      delete grid.cells[5];
      grid.cells[5] = nullptr;
    }
    owner.banged = 0;
    fakes.scene.water.clear();
    GBubble* shot = c.shotKind >= 0 ? grid.MakeBubbleOfKind(c.shotKind, 0) : nullptr;
    GBubble* before = grid.cells[5];
    EXPECT_EQ(grid.KnockOut(5, shot), c.expected);
    EXPECT_EQ(grid.cells[5] == nullptr, c.removed || c.what == '.');
    EXPECT_EQ(owner.banged, c.removed ? 1 : 0);
    if (c.removed) {
      EXPECT_EQ(grid.removedBubbles.back(), before);
    }
    if (c.what == 'T') {
      EXPECT_TRUE(static_cast<GTimerBomb*>(before)->IsActivated());
    }
    // Ripples: none for an empty cell or a plain shot, otherwise two with a shot and one without,
    // the last with strength 500.
    const size_t ripples = (c.what == '.' || c.shotKind == kBubblePlain) ? 0 : (shot ? 2 : 1);
    EXPECT_EQ(fakes.scene.water.size(), ripples);
    if (!fakes.scene.water.empty()) {
      EXPECT_EQ(fakes.scene.water.back().strength, 500.0);
    }
    delete shot;
  }
}

TEST_F(GridRules, RemoveLineBonusRemovesTheTopRow) {
  Draw({" a L a T", "b b c c", " b c . .", ". c . ."});
  // Colour 3 keeps the bomb at 3 out of the a-group, so only the line removal takes it.
  grid.cells[3]->SetColor(3, true);
  grid.RemoveGroup(0);
  grid.Update(10);
  EXPECT_EQ(grid.NumLinesToRemove, 1);
  ASSERT_EQ(fakes.scene.icons.size(), 1u);
  EXPECT_EQ(fakes.scene.icons[0].first, 1);
  EXPECT_GE(RunUntilRest(), 1);
  // Row 0 went, bomb included, and every other bubble moved one row up.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"bbcc", "bc..", ".c..", "...."}));
  // Once the row is gone, both line counters return to -1 and icon 1 is removed from the scene.
  EXPECT_EQ(grid.NumLinesToRemove, -1);
  EXPECT_EQ(grid.Move_Down_Number, -1);
  EXPECT_NE(std::find(fakes.scene.removedIcons.begin(), fakes.scene.removedIcons.end(), 1),
            fakes.scene.removedIcons.end());
}

TEST_F(GridRules, RemoveSingleBubble) {
  Draw({" a a . .", ". a . ."});
  grid.RemoveSingleBubble(1);
  // Only cell 1 is listed, though its neighbours 0 and 5 have the same colour.
  EXPECT_EQ(WorkList(), (std::vector<int>{1}));
  grid.Update(10);
  EXPECT_EQ(Cells("a"), (std::vector<int>{0, 5}));
  // A negative index adds nothing to the work list.
  grid.RemoveSingleBubble(-3);
  EXPECT_TRUE(grid.vBornBubbles.empty());
}

}  // namespace
}  // namespace grid_test
