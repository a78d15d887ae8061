// Many random games on small fields: shots, groups, falls, new and removed
// rows, bombs and the arcade scroll, checking after every frame that the
// field stays consistent (run under the address and undefined-behaviour
// checkers).
#include <set>

#include "foundation/orandom.h"
#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

class GridSoak : public GridTest {
 protected:
  // ASSERT in a helper returns only from the helper, which is why the caller checks
  // HasFatalFailure after each call.
  void CheckField() {
    std::set<GBubble*> seen;
    for (int i = 0; i < grid.GetCellCount(); ++i) {
      GBubble* b = grid.cells[i];
      if (!b) continue;
      ASSERT_TRUE(seen.insert(b).second) << "a bubble in two cells";
      ASSERT_NE(b->GetState(), 7) << "a finished bubble left on the field";
    }
    for (GBubble* b : grid.removedBubbles) ASSERT_EQ(seen.count(b), 0u) << "removed and on the field";
    for (int c : grid.vBornBubbles) ASSERT_TRUE(grid.IsInField(c));
    ASSERT_GE(grid.GridState, 0);
    ASSERT_LE(grid.GridState, 9);
  }
};

TEST_F(GridSoak, RandomGamesKeepTheFieldConsistent) {
  int shots = 0, groups = 0, rows = 0, scrolls = 0;
  // Twelve seeded games, every third one in arcade mode, so any failure can be replayed.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const bool arcade = seed % 3 == 0;
    Make(6, 10);
    GameRandom().Seed(seed);
    colors = {0, 1, 2, 3};
    level.ints[".bonus_coeff"] = 150;
    level.ints[".black_white_coeff"] = 60;
    level.ints[".num_quick_add"] = arcade ? 12 : 0;
    level.ints[".m_line_limit"] = arcade ? 6 : -1;
    level.floats[".m_color_set_coef"] = arcade ? 0.5f : -1.0f;
    level.floats[".m_lines_to_change_color_set"] = arcade ? 2.0f : -1.0f;
    // One rock, placed in a cell from 20 to 25 depending on the seed.
    level.rocks = {grid.GetCellPosition(20 + static_cast<int>(seed % 6))};
    grid.SetCoefficients(10, 10, 5, 0, 5, 5, 10, 5, 5, 5);
    if (arcade) grid.SetArcadeMode(true, 0.0005, 0.002);
    grid.FillLevel(4);
    const double D = GridDistance;
    // The two side walls lie a quarter cell outside the six-cell width and reflect; the wall at
    // -5D stops the shot.
    GWall walls[4] = {{GPoint(-3 * D - D / 4, 0), GPoint(1, 0), GWall::kReflect},
                      {GPoint(0, -5 * D), GPoint(0, 1), GWall::kStop},
                      {GPoint(3 * D + D / 4, 0), GPoint(-1, 0), GWall::kReflect},
                      {GPoint(0, 5 * D), GPoint(0, -1), GWall::kReflect}};
    GPhysicalSpace physics(&grid, walls, 4);
    GBubble* flying = nullptr;
    for (int frame = 0; frame < 900; ++frame) {
      grid.Update(16);
      physics.Step(16);
      if (flying) flying->Update(16);
      CheckField();
      if (HasFatalFailure()) return;
      // The physics has let go of the shot, so it is placed on the cell where its path ends.
      if (flying && !physics.shot) {
        const int cell = physics.PathEndCell();
        // When placing fails the grid does not keep the bubble, so the test deletes it.
        if (!grid.PlaceBubble(flying, cell)) {
          delete flying;
          flying = nullptr;
          continue;
        }
        GBubble* placed = flying;
        flying = nullptr;
        // Groups, rows and falls are only started while the grid is idle.
        if (grid.GridState != GGrid::kIdle) continue;
        if (placed->GetKind() == kBonusRepaint) {
          grid.RepaintGroup(cell, RandomInRange(0, 3), false);
          continue;
        }
        std::vector<int> group;
        grid.FindGroup(cell, &group, false);
        if (group.size() >= 3) {
          grid.RemoveGroup(cell);
          ++groups;
        } else if (!arcade && RandomInRange(0, 3) == 0 && grid.HasFreeRows(1)) {
          grid.StartAddLines(1, &colors);
          ++rows;
        } else {
          grid.EnterFall();
        }
        continue;
      }
      if (!flying && grid.GridState == GGrid::kIdle && RandomInRange(0, 5) == 0) {
        // No empty cell is left, so this game is over.
        if (grid.NearestEmptyCell(0, 0) < 0) break;
        // About one shot in thirteen is a random kind from 1 to 10; the rest are kind 0.
        const int kind = RandomInRange(0, 12) == 0 ? RandomInRange(1, 10) : 0;
        flying = grid.MakeBubbleOfKind(kind, RandomInRange(0, 3));
        flying->SetPosition(-D / 4, 0.46 * 10 * D);
        physics.SetShot(flying);
        physics.Shoot(RandomRange(-8.0f, 8.0f), RandomRange(-12.0f, 8.0f), 1);
        ++shots;
        if (RandomInRange(0, 20) == 0) grid.SetNumLinesToRemove(1);
      }
      if (grid.FreeRowsBelow() < 1 && !arcade) break;
    }
    // A shot still in flight must be taken back from the physics before it is deleted.
    if (flying) {
      physics.TakeShot();
      delete flying;
    }
    // Arcade games count their scrolled rows here.
    scrolls += grid.m_line_count;
  }
  // The games went somewhere.
  EXPECT_GT(shots, 100);
  EXPECT_GT(groups, 10);
  EXPECT_GT(rows, 5);
  EXPECT_GT(scrolls, 3);
}

}  // namespace
}  // namespace grid_test
