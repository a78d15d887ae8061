#include <climits>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/olog.h"

#include "foundation/orandom.h"
#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

class GridStates : public GridTest {
 protected:
  int Occupied() const {
    int n = 0;
    for (GBubble* b : grid.cells)
      if (b) ++n;
    return n;
  }
  static std::string LogText() {
    std::ifstream in(OLogFile::Global().FileName());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(GridStates, ALevelFillsBatchByBatch) {
  Make(8, 12);
  grid.FillLevel(2);
  EXPECT_EQ(grid.GridState, GGrid::kAppear);
  EXPECT_EQ(grid.vBornBubbles.size(), 16u);
  std::vector<int> counts;
  for (int f = 1; f <= 13; ++f) {
    grid.Update(10);
    counts.push_back(Occupied());
  }
  // The first 15 on the sixth frame, the last one six frames later.
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0, 0, 15, 15, 15, 15, 15, 15, 16, 16}));
  EXPECT_EQ(grid.GridState, GGrid::kIdle);
  EXPECT_EQ(Sorted(Cells("abcd")), Sorted([] {
              std::vector<int> v;
              for (int i = 0; i < 16; ++i) v.push_back(i);
              return v;
            }()));
  // Appearing bubbles are silent; the idle grid switches them on.
  for (GBubble* b : grid.cells)
    if (b) {
      EXPECT_TRUE(b->soundEnabled);
      EXPECT_EQ(b->GetState(), 4);
    }
  EXPECT_EQ(grid.Move_Down_Number, -1);
  EXPECT_EQ(grid.NumLinesToRemove, -1);
}

TEST_F(GridStates, ExtendedMaskWinsOverMaskAndLines) {
  Make(4, 3);
  level.lists[".level_mask"] = {1, 1, 1, 1, 1, 1};
  level.lists[".level_mask_ex"] = {101, 10, 211, 312, 205, 99, 0, 406, 1, 304, 0, 0, 777, 777};
  const int errors = gLog.ErrorCount();
  grid.FillLevel(3);
  EXPECT_TRUE(grid.vBornBubbles.empty());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b#KW", "S..T", "aF.."}));
  EXPECT_EQ(grid.cells[4]->GetColor(), 2);
  EXPECT_EQ(grid.cells[7]->GetColor(), 4);
  EXPECT_EQ(grid.cells[9]->GetColor(), 3);
  // The one unknown code is reported (log and message box) and skipped.
  EXPECT_EQ(gLog.ErrorCount(), errors + 1);
  EXPECT_NE(LogText().find("Incorrect bonus!"), std::string::npos);
  for (GBubble* b : grid.cells)
    if (b) {
      EXPECT_EQ(b->GetState(), 1);
    }
  // They rest once they have appeared.
  EXPECT_GE(RunUntilRest(), 1);
  EXPECT_EQ(Occupied(), 8);
}

TEST_F(GridStates, MaskAndRocks) {
  Make(4, 3);
  colors = {0};
  const GPoint c1 = grid.GetCellPosition(1);
  // Two rocks in one cell: the second is not placed (and not leaked).
  level.rocks = {c1, c1};
  level.lists[".level_mask"] = {1, 1, 2, 3, 0, 1};
  grid.FillLevel(0);
  // The rock keeps its cell although the mask asks for a bubble there.
  EXPECT_EQ(Sorted(WorkList()), (std::vector<int>{0, 5}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{".##K", "....", "...."}));
  EXPECT_FALSE(grid.cells[1]->soundEnabled);
  EXPECT_EQ(grid.cells[1]->GetState(), 1);
  // A rock that finds its cell taken when the bubbles come stays too.
  grid.vBornBubbles.push_back(2);
  RunUntilRest();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a##K", ".a..", "...."}));
}

TEST_F(GridStates, LevelSettingsAndHints) {
  Make(4, 3);
  level.lists[".shoot_order_color"] = {2, 3};
  level.lists[".shoot_order_bonus"] = {0, 4};
  level.ints[".m_line_limit"] = 7;
  level.floats[".m_color_set_coef"] = 0.5f;
  level.floats[".m_lines_to_change_color_set"] = 2.9f;
  level.hintCount = 2;
  grid.FillLevel(1);
  EXPECT_EQ(grid.shootOrderColors, (std::vector<int>{2, 3}));
  EXPECT_EQ(grid.shootOrderBonuses, (std::vector<int>{0, 4}));
  EXPECT_EQ(grid.m_line_limit, 7);
  EXPECT_EQ(grid.m_lines_to_change_color_set, 2);
  EXPECT_EQ(grid.m_colors_add_vec.size(), 2u);
  EXPECT_TRUE(fakes.scene.lineIndicator.shown);
  EXPECT_NEAR(fakes.scene.lineIndicator.value, 1.0, 1e-9);
  ASSERT_EQ(grid.hints.size(), 2u);
  EXPECT_TRUE(grid.HasShootOrder());
  EXPECT_EQ(grid.GetShootOrder(), grid.hints[0]);
  owner.iState = 1;  // a demo game has no prescribed shots
  EXPECT_FALSE(grid.HasShootOrder());
  EXPECT_EQ(grid.GetShootOrder(), nullptr);
  owner.iState = 0;
  grid.hintIndex = 2;
  EXPECT_FALSE(grid.HasShootOrder());
  // A new level replaces the hints.
  level.hintCount = 1;
  grid.FillLevel(1);
  EXPECT_EQ(grid.hints.size(), 1u);
  EXPECT_EQ(grid.hintIndex, 0);
}

TEST_F(GridStates, NewBubblesFollowTheWeights) {
  Make(4, 3);
  colors = {0, 1, 2};
  // No bonus share: every new bubble is plain.
  for (int i = 0; i < 200; ++i) {
    GBubble* b = grid.CreateBubbleForCell(0, 4, false);
    EXPECT_EQ(b->GetKind(), kBubblePlain);
    EXPECT_GE(b->GetColor(), 0);
    EXPECT_LE(b->GetColor(), 2);
    delete b;
  }
  // Only the remove-line weight (1): a draw of 0 gives the bonus, a draw of
  // 1 (the whole sum) a plain bubble. Bonuses are never black or white, plain
  // bubbles here always are.
  level.ints[".bonus_coeff"] = 1001;
  level.ints[".black_white_coeff"] = 1001;
  grid.SetCoefficients(1, 1, 1, 0, 0, 0, 0, 0, 0, 0);
  std::set<int> kinds, plainColours, bonusColours;
  for (int i = 0; i < 200; ++i) {
    GBubble* b = grid.CreateBubbleForCell(0, 4, false);
    kinds.insert(b->GetKind());
    (b->GetKind() == kBubblePlain ? plainColours : bonusColours).insert(b->GetColor());
    delete b;
  }
  EXPECT_EQ(kinds, (std::set<int>{kBubblePlain, kBonusRemoveLine}));
  EXPECT_EQ(plainColours, (std::set<int>{kColorAny, kColorBlack}));
  EXPECT_EQ(bonusColours, (std::set<int>{0, 1, 2}));
  // The superman and repaint shares make plain bubbles here.
  level.ints[".superman_coeff"] = 50;
  level.ints[".repaint_coeff"] = 50;
  grid.SetCoefficients(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int i = 0; i < 50; ++i) {
    GBubble* b = grid.CreateBubbleForCell(0, 4, false);
    EXPECT_EQ(b->GetKind(), kBubblePlain);
    delete b;
  }
  // The weights in their order.
  level.ints[".superman_coeff"] = 0;
  level.ints[".repaint_coeff"] = 0;
  grid.SetCoefficients(0, 0, 0, 0, 0, 0, 0, 0, 0, 1000);
  GBubble* t = grid.CreateBubbleForCell(0, 4, false);
  EXPECT_EQ(t->GetKind(), kBonusTurtle);
  delete t;
  grid.SetCoefficients(0, 0, 0, 0, 0, 0, 1000, 0, 0, 0);
  t = grid.CreateBubbleForCell(0, 4, false);
  EXPECT_EQ(t->GetKind(), kBonusTimerBomb);
  delete t;
}

TEST_F(GridStates, HugeWeightsFromALevelFile) {
  Make(4, 3);
  level.ints[".bonus_coeff"] = 1001;
  level.ints[".black_white_coeff"] = 1001;
  level.ints[".superman_coeff"] = INT_MAX;
  level.ints[".repaint_coeff"] = INT_MAX;
  grid.SetCoefficients(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                       INT_MAX, INT_MAX);
  for (int i = 0; i < 20; ++i) delete grid.CreateBubbleForCell(0, 4, false);
  grid.SetCoefficients(-5, -7, -1, -1, -1, -1, -1, -1, -1, -1);
  for (int i = 0; i < 20; ++i) {
    GBubble* b = grid.CreateBubbleForCell(0, 4, false);
    EXPECT_EQ(b->GetKind(), kBubblePlain);
    delete b;
  }
}

TEST_F(GridStates, OutlandishColourSetSettings) {
  Make(4, 3);
  level.floats[".m_color_set_coef"] = 1e30f;
  level.floats[".m_lines_to_change_color_set"] = 1e30f;
  grid.FillLevel(1);
  EXPECT_EQ(grid.m_lines_to_change_color_set, 1000000);
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{0, 1, 2, 3}));
  level.floats[".m_lines_to_change_color_set"] = -1e30f;
  grid.FillLevel(1);
  EXPECT_EQ(grid.m_lines_to_change_color_set, -1);
}

TEST_F(GridStates, NoColoursToChooseFrom) {
  Make(4, 3);
  colors.clear();
  GBubble* b = grid.CreateBubbleForCell(5, 4, false);
  EXPECT_EQ(b->GetColor(), kColorAny);
  delete b;
  b = grid.CreateBubbleForCell(5, 4, true);  // an empty colour set
  EXPECT_EQ(b->GetColor(), kColorAny);
  delete b;
  grid.colorList = nullptr;
  EXPECT_EQ(grid.ChooseColor(0, false), kColorAny);
}

TEST_F(GridStates, RowsArePushedIn) {
  Draw({" a b . .", "c . . .", " . . . .", ". . . .", " . . . .", ". . . ."});
  EXPECT_TRUE(grid.StartAddLines(2, &colors));
  EXPECT_EQ(grid.Move_Down_Number, 2);
  EXPECT_GE(RunUntilRest(), 1);
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[2], "ab..");
  EXPECT_EQ(rows[3], "c...");
  for (int r : {0, 1})
    for (char ch : rows[r]) EXPECT_NE(ch, '.') << rows[r];
  EXPECT_EQ(grid.Move_Down_Number, -1);
  // New rows come silent; the idle grid switches every sound on.
  EXPECT_TRUE(grid.cells[0]->soundEnabled);
}

TEST_F(GridStates, NoFreeRowNoNewRow) {
  Draw({" a . . .", ". . . .", " . . . b"});
  EXPECT_FALSE(grid.StartAddLines(1, &colors));
  EXPECT_EQ(grid.GridState, GGrid::kIdle);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a...", "....", "...b"}));
}

TEST_F(GridStates, PushingPastTheBottomBurstsInsteadOfWritingOutside) {
  // The level's line limit lets a row be pushed in although the bottom row is
  // taken: what would leave the field bursts.
  Draw({" a . . .", "c . . .", " . . . .", "b . . d"});
  owner.maxLevelLines = 2;
  EXPECT_TRUE(grid.StartAddLines(0, &colors));
  EXPECT_GE(RunUntilRest(), 1);
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[1], "a...");
  EXPECT_EQ(rows[2], "c...");
  EXPECT_EQ(rows[3], "....");
  EXPECT_EQ(fakes.factory.live.size(), static_cast<size_t>(2 + 4));
}

TEST_F(GridStates, ABubbleAboveARockMovesElsewhere) {
  Draw({" a b c d", "a . . .", " # . . .", ". . . .", " . . . .", ". . . .", " . . . ."});
  GBubble* blocked = grid.cells[4];
  ASSERT_TRUE(grid.StartAddLines(1, &colors));
  EXPECT_GE(RunUntilRest(), 1);
  ASSERT_NE(grid.cells[8], nullptr);
  EXPECT_EQ(grid.cells[8]->GetKind(), kBubbleRock);
  // Relocated to a cell next to other bubbles (rows 1 .. H-5), or burst;
  // either way nothing was overwritten: four new bubbles, the rock, and the
  // five old ones unless one burst.
  const int at = grid.IndexOf(blocked);
  if (at >= 0) {
    EXPECT_GE(at, 4);
    EXPECT_LT(at, 12);
    EXPECT_EQ(Occupied(), 10);
  } else {
    EXPECT_EQ(Occupied(), 9);
  }
  const std::string top = Rows()[0];
  for (char ch : top) EXPECT_NE(ch, '.');
}

TEST_F(GridStates, ClearOutInBatchesOfFifteen) {
  Make(8, 4);
  for (int i = 0; i < 20; ++i) Put(i, 'a' + i % 3);
  Put(25, '#');
  grid.EnterClearOut();
  EXPECT_EQ(grid.vBornBubbles.size(), 21u);
  grid.Update(10);
  EXPECT_EQ(Occupied(), 6);
  for (int f = 0; f < 5; ++f) grid.Update(10);
  EXPECT_EQ(Occupied(), 6);
  grid.Update(10);
  EXPECT_EQ(Occupied(), 0);
  EXPECT_GE(RunUntilRest(), 1);
  EXPECT_EQ(grid.GridState, GGrid::kFinished);
  EXPECT_TRUE(grid.removedBubbles.empty());
}

TEST_F(GridStates, FinishedBubblesAreDeleted) {
  Draw({" a b . .", ". . . ."});
  grid.vBornBubbles = {1, 5, 1};
  grid.GridState = GGrid::kFinished;
  grid.cells[1]->SetState(7);
  grid.Update(10);
  EXPECT_EQ(grid.cells[1], nullptr);
  EXPECT_EQ(WorkList(), (std::vector<int>{5}));
  EXPECT_EQ(fakes.factory.live.size(), 1u);
}

TEST_F(GridStates, PausedGridRunsNoState) {
  Draw({" a a a .", ". . . ."});
  grid.RemoveGroup(0);
  grid.SetPaused(true);
  grid.Update(10);
  EXPECT_EQ(Cells("a").size(), 3u);
  grid.SetPaused(false);
  grid.Update(10);
  EXPECT_TRUE(Cells("a").empty());
}

// ---- arcade ----------------------------------------------------------------

class ArcadeGrid : public GridStates {
 protected:
  void Arcade(const std::vector<std::string>& rows, int h, double minSpeed, double maxSpeed) {
    Draw(rows, h);
    grid.SetArcadeMode(true, minSpeed, maxSpeed);
    for (int i = 0; i < grid.GetCellCount(); ++i)
      if (grid.cells[i]) {
        GPoint p = grid.GetCellPosition(i);
        grid.cells[i]->SetPosition(p.x, p.y);
      }
  }
};

TEST_F(ArcadeGrid, TheEmptierTheFaster) {
  Arcade({" a . . .", ". . . ."}, 12, 0.001, 0.005);
  EXPECT_NEAR(grid.arcade_speed, 12 * (0.004 / 12) + 0.001, 1e-12);
  // One row back: the first row comes as soon as every other.
  EXPECT_NEAR(grid.arcade_pos_y, -0.8660254037844386 * GridDistance, 1e-6);
  Put(21, 'b');
  grid.AddSpeed(0.001);
  EXPECT_NEAR(grid.arcade_speed, (12 - 5) * (0.004 / 12) + 0.002, 1e-12);
  // The turtle slows it to a quarter.
  grid.SetTurtleSpeed();
  grid.Update(0);
  EXPECT_NEAR(grid.arcade_speed, 0.25 * ((12 - 5) * (0.004 / 12) + 0.002), 1e-12);
  grid.ClearTurtleSpeed();
  EXPECT_EQ(grid.turtle_speed, 0.0);
}

TEST_F(ArcadeGrid, ARowScrollsIn) {
  const double row = 0.8660254037844386;  // a row's height in cell pitches
  Arcade({" a b . .", "c . . .", " . . . ."}, 8, 0.001, 0.001);
  // A cell pitch every 1 / speed ms: a row's height in that time.
  grid.Update(100);
  EXPECT_NEAR(grid.arcade_pos_y, row * (0.1 - GridDistance), 1e-6);
  EXPECT_FALSE(grid.odd_flag);
  grid.arcade_pos_y = -0.05;
  const GPoint before = grid.GetCellPosition(0);
  grid.Update(100);
  EXPECT_TRUE(grid.odd_flag);
  EXPECT_EQ(grid.m_line_count, 1);
  // Back by one row: the row that moved down stays where it was on the field.
  EXPECT_NEAR(grid.arcade_pos_y, row * 0.1 - 0.05 - row * GridDistance, 1e-6);
  EXPECT_NEAR(grid.GetCellPosition(4).x, before.x, 1e-9);
  EXPECT_NEAR(grid.GetCellPosition(4).y, before.y + row * 0.1, 1e-6);
  std::vector<std::string> rows = Rows();
  EXPECT_EQ(rows[1], "ab..");
  EXPECT_EQ(rows[2], "c...");
  for (char ch : rows[0]) EXPECT_NE(ch, '.');
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.cells[c]->GetState(), 4);
}

// However fast the field scrolls, and also when nothing steps the springs
// (a screen open over the game), every settled bubble stays on its cell and
// a new row never lands on the one before it.
TEST_F(ArcadeGrid, NoTwoBubblesShareAPlaceHoweverManyRowsScrollIn) {
  for (bool springs : {false, true}) {
    SCOPED_TRACE(springs ? "with the springs" : "without the springs");
    Arcade({" a b c a b c a b", "c a b c a b c a", " b c a b c a b c"}, 16, 0.004, 0.012);
    level.ints[".num_quick_add"] = 200;  // ten times as fast
    GPhysicalSpace physics(&grid, nullptr, 0);
    const double D = GridDistance;
    int frame = 0;
    for (; frame < 3000 && grid.m_line_count < 8; ++frame) {
      grid.Update(16.0);
      if (springs) physics.Step(16);
      double closest = 1e9;
      for (int i = 0; i < grid.GetCellCount(); ++i) {
        for (int j = i + 1; j < grid.GetCellCount(); ++j) {
          if (!grid.cells[i] || !grid.cells[j]) continue;
          const OVector3 d = grid.cells[i]->GetPhysical()->position - grid.cells[j]->GetPhysical()->position;
          closest = std::min(closest, static_cast<double>(d.Length()));
        }
      }
      ASSERT_GT(closest, 0.999 * D) << "frame " << frame << " rows in " << grid.m_line_count;
      for (int i = 0; i < grid.GetCellCount(); ++i) {
        if (!grid.cells[i]) continue;
        const GPoint at = grid.GetCellPosition(i);
        ASSERT_NEAR(grid.cells[i]->GetPhysical()->position.x, at.x, 1e-3) << "cell " << i << " frame " << frame;
        ASSERT_NEAR(grid.cells[i]->GetPhysical()->position.y, at.y, 1e-3) << "cell " << i << " frame " << frame;
      }
    }
    EXPECT_EQ(grid.m_line_count, 8) << "after " << frame << " frames";
  }
}

TEST_F(ArcadeGrid, ARockInTheTopRowMakesWayForTheNewRow) {
  Arcade({" a # . .", ". . . .", " . . . ."}, 8, 0.001, 0.001);
  grid.arcade_pos_y = 0.0;
  grid.Update(10);
  EXPECT_EQ(Cells("#").size(), 0u);
  const std::string top = Rows()[0];
  for (char ch : top) EXPECT_NE(ch, '.');
}

TEST_F(ArcadeGrid, AFullBottomRowStopsTheField) {
  Arcade({" a . . .", ". . . .", " . . . .", ". . a ."}, 4, 0.001, 0.005);
  grid.arcade_pos_y = 0.0;
  grid.Update(10);
  EXPECT_EQ(grid.arcade_speed, 0.0);
  EXPECT_EQ(grid.m_line_count, 0);
  EXPECT_FALSE(grid.odd_flag);
}

TEST_F(ArcadeGrid, TheLineLimitEndsTheLevel) {
  Arcade({" a . . .", ". . . ."}, 8, 0.001, 0.005);
  grid.m_line_limit = 0;
  grid.m_line_count = 1;
  grid.arcade_pos_y = 0.0;
  grid.Update(10);
  EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "SetFinishLevel"), 1);
  EXPECT_EQ(grid.arcade_speed, 0.0);
  EXPECT_EQ(grid.max_speed, 0.0);
  EXPECT_EQ(grid.min_speed, 0.0);
  // The field stands for good.
  for (int f = 0; f < 5; ++f) grid.Update(10);
  EXPECT_EQ(grid.arcade_speed, 0.0);
  EXPECT_EQ(grid.m_line_count, 1);
  EXPECT_EQ(Rows()[0], "a...");
}

TEST_F(ArcadeGrid, RocksPushCloseBubblesAway) {
  Arcade({" a a a a", "a a a a", " a # a a", "a a . .", " . . . .", ". . . .", " . . . .",
          ". . . ."},
         8, 0.0, 0.0);
  GBubble* close = grid.cells[5];
  GPoint rock = grid.GetCellPosition(9);
  close->SetPosition(rock.x + 1.0, rock.y);
  grid.Update(10);
  EXPECT_NE(grid.cells[5], close);
  // Relocated (hopping into its new cell) or burst.
  const int at = grid.IndexOf(close);
  if (at >= 0) {
    EXPECT_EQ(close->GetPhysical()->mode, GPBubble::kJoining);
  }
  EXPECT_EQ(grid.cells[9]->GetKind(), kBubbleRock);
}

TEST_F(ArcadeGrid, LineLimitOfTheLevelDropsTheLowRows) {
  Arcade({" a . . .", "a . . .", " a . . .", "a . . ."}, 6, 0.0, 0.0);
  owner.maxLevelLines = 2;
  grid.Update(10);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a...", "a...", "....", "....", "....", "...."}));
  EXPECT_EQ(owner.fallen, 0);
}

TEST_F(ArcadeGrid, WarnsWhenTheFieldComesLow) {
  Arcade({" a . . .", "a . . .", " a . . .", ". . . .", " . . . .", ". . . ."}, 6, 0.0, 0.0);
  grid.Update(10);  // lowest row 2 = H - 4: no warning
  EXPECT_TRUE(fakes.sound.played.empty());
  Put(12, 'a');
  grid.Update(10);  // row 3 = H - 3
  EXPECT_EQ(fakes.sound.played, (std::vector<int>{26}));
  grid.Update(10);  // no change, no sound
  EXPECT_EQ(fakes.sound.played.size(), 1u);
}

TEST_F(ArcadeGrid, ColourSetKeepsTheNewColoursFirst) {
  Make(4, 3);
  colors = {0, 1, 2, 3, 4, 5};
  grid.m_color_set_coef = 0.5f;
  grid.m_lines_to_change_color_set = 2;
  grid.CheckToCreate_m_colors_add_vec();
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{0, 1, 2}));
  grid.CheckToCreate_m_colors_add_vec();
  grid.CheckToCreate_m_colors_add_vec();
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{0, 1, 2}));
  // After the given number of rows the colours not used lately come first.
  grid.CheckToCreate_m_colors_add_vec();
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{3, 4, 5}));
  // A colour that left the level makes a new set at once.
  colors = {0, 1, 3, 5};
  grid.CheckToCreate_m_colors_add_vec();
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{0, 1}));
  // New arcade rows take their colours from the set.
  for (int i = 0; i < 30; ++i) {
    int c = grid.ChooseColor(0, true);
    EXPECT_TRUE(c == 0 || c == 1) << c;
  }
  // Off when the coefficient is not positive.
  grid.m_color_set_coef = -1.0f;
  grid.m_colors_add_vec = {9};
  grid.CheckToCreate_m_colors_add_vec();
  EXPECT_EQ(grid.m_colors_add_vec, (std::vector<int>{9}));
}

TEST_F(ArcadeGrid, QuickAddWhileTheFieldIsNearlyEmpty) {
  Arcade({" a a . .", ". . . ."}, 8, 0.001, 0.001);
  level.ints[".num_quick_add"] = 8;
  grid.Update(0);
  EXPECT_TRUE(grid.quickAdd);
  EXPECT_NEAR(grid.arcade_speed, 0.001 * 10.0 * std::sqrt(6.0 / 8.0), 1e-12);
  // Enough bubbles again: normal speed, and the settled bubbles are slowed.
  level.ints[".num_quick_add"] = 2;
  grid.cells[0]->GetPhysical()->velocity.Set(0.01f, 0, 0);
  grid.cells[1]->GetPhysical()->SetMode(GPBubble::kJoining);
  grid.cells[1]->GetPhysical()->velocity.Set(0.01f, 0, 0);
  grid.Update(0);
  EXPECT_NEAR(grid.arcade_speed, 0.001, 1e-12);
  EXPECT_FLOAT_EQ(grid.cells[0]->GetPhysical()->velocity.x, 0.0075f);
  EXPECT_FLOAT_EQ(grid.cells[1]->GetPhysical()->velocity.x, 0.01f);
  // An empty field is no reason to hurry.
  Arcade({" # . . .", ". . . ."}, 8, 0.001, 0.001);
  level.ints[".num_quick_add"] = 8;
  grid.Update(0);
  EXPECT_NEAR(grid.arcade_speed, 0.001, 1e-12);
}

TEST_F(ArcadeGrid, WhereADisplacedBubbleMayGo) {
  Arcade({" a a a a", "a a . .", " . . . .", ". . . .", " . # . .", ". . . .", " . . . .",
          ". . . ."},
         8, 0.0, 0.0);
  // Next to the field and keeping it in one piece.
  EXPECT_TRUE(grid.CanPlaceAt(6, 5));
  // Alone, it would be a piece of its own.
  EXPECT_FALSE(grid.CanPlaceAt(11, 5));
  // Next to a rock met before any bubble.
  EXPECT_FALSE(grid.CanPlaceAt(13, 0));
  // Outside the field.
  EXPECT_FALSE(grid.CanPlaceAt(-1, 5));
  EXPECT_FALSE(grid.CanPlaceAt(32, 5));
  // Candidates lie in rows 1 .. H-5 only.
  GameRandom().Seed(3);
  for (int k = 0; k < 20; ++k) {
    const int c = grid.RandomPlaceableCell(5);
    EXPECT_TRUE(c == 6 || c == 7 || c == 8) << c;
  }
  grid.SetArcadeMode(false, 0.0, 0.0);
  EXPECT_TRUE(grid.CanPlaceAt(11, 5) == false);
  EXPECT_TRUE(grid.CanPlaceAt(6, 5));
}

TEST_F(ArcadeGrid, NoScrollWhileAHintWaits) {
  Arcade({" a . . .", ". . . ."}, 8, 0.001, 0.001);
  level.hintCount = 1;
  grid.LoadHints();
  const double y = grid.arcade_pos_y;
  grid.Update(100);
  EXPECT_EQ(grid.arcade_pos_y, y);
}

}  // namespace
}  // namespace grid_test
