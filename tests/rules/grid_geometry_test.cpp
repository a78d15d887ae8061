/*
 * Checks the hexagonal geometry of GGrid: neighbour indices on three axes in the rules' visiting
 * order, cell centres and axis offsets, nearest-cell lookup with its ties, field counters, colour
 * collection and the reset done by Init. Every test builds its field through GridTest's Make or
 * Draw, so the grid starts empty or as drawn and is wired to the fake owner and level.
 */
#include <cmath>

#include "grid_fixture.h"

namespace grid_test {
namespace {

using GridGeometry = GridTest;

// The visiting order of the rules: (axis, step).
const int kOrder[6][2] = {{0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, -1}, {2, 1}};

std::vector<int> NeighboursOf(const GGrid& g, int cell) {
  std::vector<int> out;
  // The six neighbours in kOrder's order; -1 marks a side that falls outside the field.
  for (const auto& o : kOrder) out.push_back(g.Neighbour(cell, o[0], o[1]));
  return out;
}

TEST_F(GridGeometry, NeighboursInVisitingOrder) {
  Make(8, 12);
  struct Case {
    int cell;
    std::vector<int> expected;
  } cases[] = {
      {9, {16, 1, 8, 10, 0, 17}},       // row 1, parity 1
      {0, {8, -1, -1, 1, -1, 9}},       // row 0, parity 0
      {8, {-1, 0, -1, 9, -1, 16}},      // column 0 of a parity-1 row: no left neighbours
      {16, {24, 9, -1, 17, 8, 25}},     // column 0 of a parity-0 row has them
      {7, {15, -1, 6, -1, -1, -1}},     // last column of row 0
      {95, {-1, 87, 94, -1, 86, -1}},   // bottom-right cell
  };
  // Axis 1 runs along the row and axes 0 and 2 are slanted: from cell 9 (row 1, column 1) axis 0
  // gives 16 in row 2 and 1 in row 0, and axis 2 gives 0 in row 0 and 17 in row 2.
  for (const Case& c : cases) EXPECT_EQ(NeighboursOf(grid, c.cell), c.expected) << "cell " << c.cell;
  // Step 0: on the row axis the cell itself, on a slanted axis in a parity-1
  // row the right neighbour.
  EXPECT_EQ(grid.Neighbour(9, 1, 0), 9);
  EXPECT_EQ(grid.Neighbour(9, 0, 0), 10);
  EXPECT_EQ(grid.Neighbour(18, 0, 0), 18);
  // Indices outside the 96-cell field, such as -1 and 96, give -1 rather than a neighbour.
  EXPECT_EQ(grid.Neighbour(-1, 1, 1), -1);
  EXPECT_EQ(grid.Neighbour(96, 1, -1), -1);
}

TEST_F(GridGeometry, CellPositions) {
  Make(8, 12);
  const double D = GridDistance;
  GPoint c0 = grid.GetCellPosition(0);
  // Row 0 starts 0.75 pitch right of the left edge; with the numbers below, -3.25D = -6.825 gives
  // a pitch of 2.1.
  EXPECT_NEAR(c0.x, -4 * D + 0.75 * D, 1e-9);
  EXPECT_NEAR(c0.y, -6 * D + 0.5 * D * 0.8660254037844386, 1e-9);
  EXPECT_NEAR(c0.x, -6.825, 1e-6);
  EXPECT_NEAR(c0.y, -11.690673, 1e-5);
  GPoint c8 = grid.GetCellPosition(8);
  // Cell 8 starts row 1 at -3.75D = -7.875, half a pitch left of cell 0, and lies D*√3/2 ≈ 1.8187
  // lower: -11.690673 + 1.818653 = -9.872020.
  EXPECT_NEAR(c8.x, -7.875, 1e-6);
  EXPECT_NEAR(c8.y, -9.872020, 1e-5);
  // Cell 3 is three pitches right of cell 0: -6.825 + 3*2.1 = -0.525.
  EXPECT_NEAR(grid.GetCellPosition(3).x, -0.525, 1e-6);
  GPoint o1 = grid.NeighbourOffset(1), o2 = grid.NeighbourOffset(2), o0 = grid.NeighbourOffset(0);
  EXPECT_NEAR(o1.x, D, 1e-12);
  EXPECT_EQ(o1.y, 0.0);
  EXPECT_NEAR(o2.x, D / 2, 1e-12);
  EXPECT_NEAR(o2.y, D * 0.8660254037844386, 1e-12);
  EXPECT_NEAR(o0.y, -D * 0.8660254037844386, 1e-12);
  // For cell 19 (row 2, column 3) the row axis gives its column, 3, while the slanted axes give -2
  // and 2.
  EXPECT_EQ(grid.CellCoordinate(19, 1), 3);
  EXPECT_EQ(grid.CellCoordinate(19, 0), -2);
  EXPECT_EQ(grid.CellCoordinate(19, 2), 2);
}

// Every neighbour is one pitch away, the relation is symmetric, and each cell
// is the nearest cell to its own centre; also with the arcade row flip.
TEST_F(GridGeometry, InvariantsOverTheWholeField) {
  // Variant 0 is the plain field, 1 adds arcade mode and 2 also flips odd_flag; each variant
  // rebuilds the field with Make.
  for (int variant = 0; variant < 3; ++variant) {
    Make(8, 12);
    if (variant > 0) grid.SetArcadeMode(true, 0.0, 0.0);
    if (variant == 2) grid.odd_flag = true;
    const double D = GridDistance;
    for (int i = 0; i < grid.GetCellCount(); ++i) {
      GPoint p = grid.GetCellPosition(i);
      // Each cell centre must map back to the same cell.
      EXPECT_EQ(grid.CellFromPosition(p.x, p.y), i);
      for (const auto& o : kOrder) {
        int n = grid.Neighbour(i, o[0], o[1]);
        if (n < 0) continue;
        GPoint q = grid.GetCellPosition(n);
        EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), D, 1e-6) << variant << ": " << i << "-" << n;
        EXPECT_TRUE(grid.IsNeighbour(n, i)) << variant << ": " << i << "-" << n;
      }
    }
  }
}

// In arcade mode, setting odd_flag moves row 1 by half a pitch sideways at the same height. Cell 9
// then gets the neighbour pattern of a parity-0 row: +8, -7, -1, +1, -8, +9.
TEST_F(GridGeometry, FlippingTheArcadeRowsShiftsThemByHalfAPitch) {
  Make(8, 12);
  grid.SetArcadeMode(true, 0.0, 0.0);
  GPoint before = grid.GetCellPosition(9);
  std::vector<int> nBefore = NeighboursOf(grid, 9);
  grid.odd_flag = true;
  GPoint after = grid.GetCellPosition(9);
  EXPECT_NEAR(std::fabs(after.x - before.x), GridDistance / 2, 1e-9);
  EXPECT_EQ(after.y, before.y);
  EXPECT_NE(NeighboursOf(grid, 9), nBefore);
  EXPECT_EQ(NeighboursOf(grid, 9), (std::vector<int>{17, 2, 8, 10, 1, 18}));
}

TEST_F(GridGeometry, NearestCellTies) {
  Make(8, 12);
  GPoint a = grid.GetCellPosition(0), b = grid.GetCellPosition(1);
  // Halfway between cells 0 and 1 the lookup picks 0, but halfway between 5 and 6 it picks 6, so
  // ties do not always go to the lower index.
  EXPECT_EQ(grid.CellFromPosition((a.x + b.x) / 2, a.y), 0);
  GPoint c = grid.GetCellPosition(5), d = grid.GetCellPosition(6);
  EXPECT_EQ(grid.CellFromPosition((c.x + d.x) / 2, c.y), 6);
  EXPECT_EQ(grid.NearestEmptyCell((c.x + d.x) / 2, c.y), 6);
  Put(6, 'a');
  // Once cell 6 is filled, NearestEmptyCell falls back to the other cell of the tie.
  EXPECT_EQ(grid.NearestEmptyCell((c.x + d.x) / 2, c.y), 5);
}

TEST_F(GridGeometry, FullFieldHasNoEmptyCell) {
  Draw({"ab", "ca"});
  // On a full 2x2 field there is no empty cell, so the lookup returns -1; CellAt returns null for
  // any index outside 0..3.
  EXPECT_EQ(grid.NearestEmptyCell(0, 0), -1);
  EXPECT_EQ(grid.CellAt(-1), nullptr);
  EXPECT_EQ(grid.CellAt(4), nullptr);
  EXPECT_EQ(grid.CellAt(3), grid.cells[3]);
  EXPECT_EQ(grid.IndexOf(grid.cells[2]), 2);
  EXPECT_EQ(grid.IndexOf(nullptr), -1);
}

TEST_F(GridGeometry, Counters) {
  struct Case {
    std::vector<std::string> rows;
    int maxLines;
    int count, lowest, freeBelow;
    bool freeRow, clearCounting, clearIgnoringBlack;
  } cases[] = {
      {{"....", "....", "....", "...."}, -1, 0, 0, 3, true, true, true},
      {{"#...", "....", "..#.", "...."}, -1, 0, 0, 3, true, true, true},
      {{"K...", "....", "....", "...."}, -1, 1, 0, 3, true, false, true},
      {{"ab..", ".c..", "....", "...."}, -1, 3, 1, 2, true, false, false},
      {{"ab..", "....", "c...", "...."}, -1, 3, 2, 1, false, false, false},
      {{"a...", "....", "....", "...b"}, -1, 2, 3, 0, false, false, false},
      {{"a...", "....", "....", "...b"}, 2, 2, 3, 0, true, false, false},
      {{"a...", "....", "....", "...b"}, 4, 2, 3, 0, false, false, false},
  };
  // Rocks never count, and black counts for CountBubbles while IsFieldClear(false) ignores it.
  // FreeRowsBelow is H-1-LowestRow, e.g. 4-1-1 = 2. HasFreeRows(1) depends on owner.maxLevelLines:
  // the same field gives true with 2 but false with -1 or 4.
  int n = 0;
  for (const Case& c : cases) {
    Draw(c.rows);
    owner.maxLevelLines = c.maxLines;
    SCOPED_TRACE(n++);
    EXPECT_EQ(grid.CountBubbles(), c.count);
    EXPECT_EQ(grid.LowestRow(), c.lowest);
    EXPECT_EQ(grid.FreeRowsBelow(), c.freeBelow);
    EXPECT_EQ(grid.HasFreeRows(1), c.freeRow);
    EXPECT_EQ(grid.IsFieldClear(true), c.clearCounting);
    EXPECT_EQ(grid.IsFieldClear(false), c.clearIgnoringBlack);
    EXPECT_EQ(grid.IsEmpty(), c.count == 0);
  }
}

TEST_F(GridGeometry, CollectColorsOncePerColourWithoutSpecials) {
  Draw({"cWaK", "#cbd", "a..b"});
  std::deque<int> out{7, 7};
  // The two 7s are dropped. Scanning from cell 0, colours are added in first-seen order (c=2, a=0,
  // b=1, d=3), skipping W, K, rocks and repeats.
  grid.CollectColors(&out);
  EXPECT_EQ(out, (std::deque<int>{2, 0, 1, 3}));
}

TEST_F(GridGeometry, InitEmptiesAndResizes) {
  Draw({"ab", "cd"});
  grid.NumDiedBubbles = 4;
  grid.m_line_limit = 7;
  // Re-initialising to 3x5 deletes every bubble (the factory has none live), resets NumDiedBubbles
  // and m_line_limit, resizes cellsBackup to 15 and takes the fifth argument as Field_H0.
  grid.Init(&owner, &colors, 3, 5, 2);
  EXPECT_EQ(grid.GetCellCount(), 15);
  EXPECT_EQ(grid.cellsBackup.size(), 15u);
  EXPECT_EQ(Cells("abcd").size(), 0u);
  EXPECT_EQ(grid.NumDiedBubbles, 0);
  EXPECT_EQ(grid.m_line_limit, -1);
  EXPECT_EQ(grid.Field_H0, 2);
  EXPECT_EQ(fakes.factory.live.size(), 0u);
}

}  // namespace
}  // namespace grid_test
