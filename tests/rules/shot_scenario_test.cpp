// One shot from the gun to the score: path, flight, placing, the group and
// what falls after it.
#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

class ShotScenario : public GridTest {
 protected:
  void SetUp() override {
    Draw({" . . b b a a . .", ". . c . . a . ."}, 12);
    const double D = GridDistance;
    walls[0] = {GPoint(-4 * D - D / 4, 0), GPoint(1, 0), GWall::kReflect};
    walls[1] = {GPoint(0, -6 * D), GPoint(0, 1), GWall::kStop};
    walls[2] = {GPoint(4 * D + D / 4, 0), GPoint(-1, 0), GWall::kReflect};
    walls[3] = {GPoint(0, 6 * D), GPoint(0, -1), GWall::kReflect};
  }

  // Fires a bubble of the colour straight up from the gun, lets it fly and
  // places it; returns its cell.
  int FireUp(int colour) {
    GBubble* shot = grid.MakeBubbleOfKind(kBubblePlain, colour);
    shot->SetPosition(-GridDistance / 4.0, 0.46 * 12 * GridDistance);
    physics.SetShot(shot);
    physics.Shoot(-GridDistance / 4.0, 0.0, 1);
    for (int f = 0; f < 300 && physics.shot; ++f) {
      physics.Step(10);
      shot->Update(10);
      grid.Update(10);
    }
    EXPECT_EQ(physics.shot, nullptr);
    const int cell = physics.PathEndCell();
    EXPECT_TRUE(grid.PlaceBubble(shot, cell));
    return cell;
  }

  void Settle() {
    for (int f = 0; f < 300; ++f) {
      grid.Update(10);
      physics.Step(10);
    }
  }

  GWall walls[4];
  GPhysicalSpace physics{&grid, walls, 4};
};

TEST_F(ShotScenario, AGroupOfThreeBurstsAndWhatHungFromItFalls) {
  const int cell = FireUp(1);
  EXPECT_EQ(cell, 12);
  std::vector<int> group;
  grid.FindGroup(cell, &group, false);
  ASSERT_EQ(Sorted(group), (std::vector<int>{2, 3, 12}));
  grid.RemoveGroup(cell);
  Settle();
  EXPECT_EQ(grid.GridState, GGrid::kIdle);
  EXPECT_EQ(Rows()[0], "....aa..");
  EXPECT_EQ(Rows()[1], ".....a..");
  EXPECT_EQ(owner.banged, 3);
  EXPECT_EQ(owner.fallen, 1);
  EXPECT_TRUE(grid.removedBubbles.empty());
  // The bubbles left rest on their cells.
  for (int c : {4, 5, 13}) {
    const GPoint p = grid.GetCellPosition(c);
    EXPECT_NEAR(grid.cells[c]->x, p.x, 0.01) << c;
    EXPECT_NEAR(grid.cells[c]->y, p.y, 0.01) << c;
  }
}

TEST_F(ShotScenario, AnAnyColourShotJoinsTheFirstColouredNeighbour) {
  const int cell = FireUp(kColorAny);
  ASSERT_EQ(cell, 12);
  // Cell 12 touches "b" (cell 3) and "a" (cell 4); "a" comes first in the
  // neighbour order.
  std::vector<int> group;
  grid.FindGroup(cell, &group, false);
  EXPECT_EQ(Sorted(group), (std::vector<int>{4, 5, 12, 13}));
  EXPECT_EQ(grid.cells[12]->GetColor(), kColorAny);
  grid.RemoveGroup(cell);
  Settle();
  EXPECT_EQ(Rows()[0], "..bb....");
  EXPECT_EQ(Rows()[1], "..c.....");
  EXPECT_EQ(owner.banged, 4);
  EXPECT_EQ(owner.fallen, 0);
}

TEST_F(ShotScenario, AMissLeavesTheShotOnTheField) {
  const int cell = FireUp(3);
  std::vector<int> group;
  grid.FindGroup(cell, &group, false);
  EXPECT_EQ(group.size(), 1u);
  grid.EnterFall();
  Settle();
  EXPECT_EQ(grid.cells[12]->GetColor(), 3);
  EXPECT_EQ(owner.fallen, 0);
}

}  // namespace
}  // namespace grid_test
