/*
 * Tests GPhysicalSpace's bubble physics on an 8 by 12 grid closed by four walls: the two sides and
 * the wall at positive y reflect, while the wall at negative y, the ceiling, stops. Most tests
 * give the space a shot through NewShot, then either let Shoot compute a path or write path and
 * nextPoint by hand. They then call Step with a time in milliseconds until physics.shot turns
 * null, which marks the arrival. Other tests call the static spring, scale and join helpers on
 * loose GPBubble objects, or move the physical twins of the grid's settled bubbles and watch them
 * return.
 */
#include <cmath>

#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

// The fixture owns the shot it made: TearDown deletes whatever shot is left, so a test that hands
// the shot to the grid must null the pointer first.
class ShotPhysics : public GridTest {
 protected:
  void SetUp() override {
    Make(8, 12);
    const double D = GridDistance;
    // Each wall is a point on its line and a normal pointing into the field; the side walls lie a
    // quarter pitch beyond half the field's width, 4D + D/4 from the centre.
    walls[0] = {GPoint(-8 * D / 2 - D / 4, 0), GPoint(1, 0), GWall::kReflect};
    walls[1] = {GPoint(0, -12 * D / 2), GPoint(0, 1), GWall::kStop};
    walls[2] = {GPoint(8 * D / 2 + D / 4, 0), GPoint(-1, 0), GWall::kReflect};
    walls[3] = {GPoint(0, 12 * D / 2), GPoint(0, -1), GWall::kReflect};
  }
  void TearDown() override { delete shot; }

  // Deletes the previous shot before making the next, so one fixture can fire several shots in a
  // row without leaking any.
  GBubble* NewShot(int kind, double x, double y) {
    delete shot;
    shot = grid.MakeBubbleOfKind(kind, 0);
    shot->SetPosition(x, y);
    physics.SetShot(shot);
    return shot;
  }
  // The cell must hold a bubble, since its pointer is used without a check.
  GPBubble* Twin(int cell) { return grid.cells[cell]->GetPhysical(); }
  // Converts to a float vector with z 0, so it can be compared directly with the float positions
  // of the twins.
  static OVector3 At(const GPoint& p) {
    return OVector3(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
  }

  GWall walls[4];
  // Declared after walls, so the array exists when its address is passed in; SetUp fills it only
  // later.
  GPhysicalSpace physics{&grid, walls, 4};
  GBubble* shot = nullptr;
};

TEST_F(ShotPhysics, SubStepsOfAtMostFiveMilliseconds) {
  // Step cuts dt into sub-steps of at most 5 ms and makes no more than 20 of them: 7 ms gives 2
  // sub-steps of 3.5, while 100 and 250 ms both give 20 of 5, so the time past 100 ms is dropped.
  // A dt of 0 or below does nothing.
  struct Case {
    int dt;
    int steps;  // 0: nothing happens
    float h;
  } cases[] = {{0, 0, 0}, {-3, 0, 0}, {1, 1, 1}, {5, 1, 5}, {6, 2, 3}, {7, 2, 3.5f},
               {100, 20, 5}, {250, 20, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    // Resets the global factors, so a case that does nothing is seen to leave kV at 1 rather than
    // at the previous case's value.
    ResetPhysicalFactors();
    NewShot(kBubblePlain, 0.0, 0.0);
    GPBubble* p = shot->GetPhysical();
    p->velocity.Set(0.001f, 0, 0);
    // The end point lies 50 units away, so the shot never arrives during a case and keeps its set
    // speed.
    physics.path = {OVector3(0, 0, 0), OVector3(50, 0, 0)};
    physics.nextPoint = 1;
    physics.Step(static_cast<int16_t>(c.dt));
    if (c.steps == 0) {
      EXPECT_EQ(p->position, 0.0f);
      EXPECT_EQ(PhysicalFactors().kV, 1.0f);
      EXPECT_EQ(p->phase, 0.0f);
      continue;
    }
    // Both factors come from the sub-step length, not from dt: for dt 100, h is 5, so kV is
    // exp(-0.015).
    EXPECT_FLOAT_EQ(PhysicalFactors().kV, std::exp(-0.003f * c.h));
    EXPECT_FLOAT_EQ(PhysicalFactors().kS, std::exp(-c.h / 800.0f));
    // The wobble turns by dP once per sub-step.
    EXPECT_NEAR(p->phase, c.steps * 6.2831855f * c.h / 1000.0f, 1e-6);
    // The distance flown is the speed times the sub-steps times h; for dt 250 that is 0.001 * 20 *
    // 5 = 0.1, not 0.25.
    EXPECT_NEAR(p->position.x, 0.001f * c.steps * c.h, 1e-6);
  }
}

// The home spring is stiffer along y than along x: an offset of 0.5 in x gives -0.5 * 1.25e-5, and
// an offset of -3 in y gives 3 * 2e-5.
TEST_F(ShotPhysics, HomeSpringPullsBack) {
  GPBubble m;
  m.position.Set(0.5f, 0, 0);
  GPhysicalSpace::SpringHome(&m, OVector3());
  EXPECT_FLOAT_EQ(m.force.x, -0.5f * 1.25e-5f);
  m.position.Set(0, -3.0f, 0);
  m.force.Set(9, 9, 9);  // set, not added
  GPhysicalSpace::SpringHome(&m, OVector3());
  EXPECT_FLOAT_EQ(m.force.y, 3.0f * 2e-5f);
  EXPECT_EQ(m.force.x, 0.0f);

  GPBubble a, b;
  b.position.Set(2.5f, 0, 0);
  // b sits 0.5 beyond the rest offset of 2, so the pair spring pulls a towards b with 1e-5 and b
  // back with the opposite force.
  GPhysicalSpace::SpringPair(&a, &b, OVector3(2, 0, 0));
  EXPECT_FLOAT_EQ(a.force.x, 1e-5f);
  EXPECT_FLOAT_EQ(b.force.x, -1e-5f);
}

TEST_F(ShotPhysics, SettledBubblesRelaxTowardsTheirCells) {
  Draw({" a a a .", "a a a .", " . . . .", ". . . ."});
  GPBubble* m = Twin(1);
  const OVector3 home = At(grid.GetCellPosition(1));
  // The bubble starts 0.67 from home; after 4 s of 10 ms frames it must be within 5% of that.
  m->position = home + OVector3(0.6f, 0.3f, 0.0f);
  float start = (m->position - home).Length();
  for (int f = 0; f < 400; ++f) physics.Step(10);
  EXPECT_LT((m->position - home).Length(), 0.05f * start);
  // Its neighbours were pulled along by the springs between them, and came back.
  EXPECT_LT((Twin(2)->position - At(grid.GetCellPosition(2))).Length(), 0.05f);
  // Rocks never move.
  Put(6, '#');
  // A rock is moved by hand, and the next ten frames must leave it exactly where it was put,
  // neither pulled home nor pushed.
  grid.cells[6]->GetPhysical()->position += OVector3(0.5f, 0, 0);
  const OVector3 rock = grid.cells[6]->GetPhysical()->position;
  for (int f = 0; f < 10; ++f) physics.Step(10);
  EXPECT_EQ(grid.cells[6]->GetPhysical()->position, rock);
}

TEST_F(ShotPhysics, FollowsAThreePointPath) {
  NewShot(kBubblePlain, 0.0, 0.0);
  GPBubble* p = shot->GetPhysical();
  // On reaching point 1 the speed of 0.05 is turned along the next segment; the loop checks that
  // it then points along +y.
  p->velocity.Set(0.05f, 0, 0);
  physics.path = {OVector3(0, 0, 0), OVector3(1, 0, 0), OVector3(1, 1, 0)};
  physics.nextPoint = 1;
  physics.passedPoints = 0;
  int frames = 0;
  bool turned = false;
  // The frame limit stops the loop even if the shot never arrives.
  while (physics.shot && frames < 100) {
    physics.Step(5);
    ++frames;
    if (physics.nextPoint == 2 && physics.shot) {
      turned = true;
      EXPECT_NEAR(p->velocity.x, 0.0f, 1e-6);
      EXPECT_NEAR(p->velocity.y, 0.05f, 1e-6);
    }
  }
  EXPECT_TRUE(turned);
  EXPECT_EQ(physics.shot, nullptr);
  EXPECT_EQ(physics.passedPoints, 2);
  EXPECT_EQ(p->position, OVector3(1, 1, 0));
  // On arrival the shot is snapped onto the last point, its velocity is cut to 3%, and sound 13
  // plays once.
  EXPECT_NEAR(p->velocity.y, 0.05f * 0.03f, 1e-7);
  EXPECT_EQ(fakes.sound.played, (std::vector<int>{13}));
  // 2 units at 0.05 per ms in frames of 5 ms; a point counts as passed once
  // the shot is beyond it.
  EXPECT_EQ(frames, 10);
}

TEST_F(ShotPhysics, ShotPushesTheBubblesItPasses) {
  Put(3, 'a');
  const OVector3 home = At(grid.GetCellPosition(3));
  // A shot flying past just below the bubble.
  NewShot(kBubblePlain, home.x - 3.0, home.y + 1.2);
  shot->GetPhysical()->velocity.Set(0.05f, 0, 0);
  physics.path = {shot->GetPhysical()->position, OVector3(home.x + 3.0f, home.y + 1.2f, 0)};
  physics.nextPoint = 1;
  float highest = home.y;
  while (physics.shot) {
    physics.Step(5);
    // Smaller y is upwards, so the minimum seen over the flight records how far the bubble was
    // pushed.
    highest = std::min(highest, Twin(3)->position.y);
  }
  // Pushed away from the shot: upwards (towards smaller y).
  EXPECT_LT(highest, home.y - 1e-3f);
}

TEST_F(ShotPhysics, ShotSettlesInItsCell) {
  Put(3, 'a');
  NewShot(kBubblePlain, -0.525, 11.592);
  // Aimed straight up from the gun with cell 3 filled, the shot stops below it and lands in cell
  // 12, as in the path tests.
  const int target = physics.Shoot(-0.525, 0.0, 1);
  ASSERT_EQ(target, 12);
  int frames = 0;
  while (physics.shot && frames < 200) {
    physics.Step(10);
    shot->Update(10);
    ++frames;
  }
  ASSERT_EQ(physics.shot, nullptr);
  const int cell = physics.PathEndCell();
  ASSERT_EQ(cell, 12);
  // PlaceBubble takes the shot into cell 12; the 400 frames that follow let the springs pull it
  // within 0.02 of the cell's centre.
  ASSERT_TRUE(grid.PlaceBubble(shot, cell));
  GBubble* placed = shot;
  shot = nullptr;  // the grid owns it now
  for (int f = 0; f < 400; ++f) physics.Step(10);
  const OVector3 home = At(grid.GetCellPosition(12));
  EXPECT_LT((placed->GetPhysical()->position - home).Length(), 0.02f);
}

TEST_F(ShotPhysics, WallSquash) {
  Put(8, 'a');  // column 0 of a parity-1 row: 1.05 from the left wall
  GPBubble* m = Twin(8);
  m->position.x += -0.15f;  // 0.9 from the wall
  // At 0.9 from the wall, the squash is 0.1 across the wall and -0.1 on the other two axes; the
  // wobble phase is left at 0.
  physics.WallSquash(m, false);
  EXPECT_NEAR(m->squash.x, 0.1f, 1e-5);
  EXPECT_NEAR(m->squash.y, -0.1f, 1e-5);
  EXPECT_NEAR(m->squash.z, -0.1f, 1e-5);
  EXPECT_EQ(m->phase, 0.0f);
  // The scale is 1 minus the squash on each axis: 1 - 0.1 = 0.9, and 1 - (-0.1) = 1.1.
  GPhysicalSpace::UpdateScale(m);
  EXPECT_NEAR(m->scale.x, 0.9f, 1e-5);
  EXPECT_NEAR(m->scale.y, 1.1f, 1e-5);
  EXPECT_NEAR(m->scale.z, 1.1f, 1e-5);

  // The squash is capped.
  m->squash = OVector3();
  m->position.x += -0.4f;  // 0.5 from the wall
  physics.WallSquash(m, false);
  // At 0.5 from the wall the squash is capped near 0.2; the exact float pins its rounding.
  EXPECT_EQ(m->squash.x, 0.20000005f);

  // The ceiling squashes the shot's neighbours never.
  Put(3, 'b');
  GPBubble* top = Twin(3);
  // Even 0.3 from the ceiling, which stops rather than reflects, no squash appears.
  top->position.y = -12.6f + 0.3f;
  physics.WallSquash(top, false);
  EXPECT_EQ(top->squash, 0.0f);
  // The wall behind the gun does, top to bottom.
  top->position.y = 12.6f - 0.5f;
  physics.WallSquash(top, false);
  EXPECT_NEAR(top->squash.y, 0.2f, 1e-5);
  EXPECT_LT(top->squash.x, 0.0f);
}

// Runs once with 5 ms frames and once with 20 ms frames; the hop must take about 500 ms with
// either.
TEST_F(ShotPhysics, JoiningBubbleHopsIntoItsCell) {
  for (int dt : {5, 20}) {
    SCOPED_TRACE(dt);
    // Rebuilds the grid so that the second run starts from a fresh field.
    Make(8, 12);
    Put(20, 'a');
    GPBubble* m = Twin(20);
    const OVector3 home = At(grid.GetCellPosition(20));
    m->position = home + OVector3(-4.2f, 1.8f, 0.0f);
    // A joining bubble leaves the plane, dipping below z -1, and returns to kSettled once it lands
    // on its cell.
    m->SetMode(GPBubble::kJoining);
    int ms = 0;
    bool dipped = false;
    while (m->mode == GPBubble::kJoining && ms < 2000) {
      physics.Step(static_cast<int16_t>(dt));
      ms += dt;
      if (m->position.z < -1.0f) dipped = true;
    }
    EXPECT_EQ(m->mode, GPBubble::kSettled);
    EXPECT_TRUE(dipped);
    EXPECT_NEAR(ms, 500, 25);
    // It landed on the cell, and the springs hold it there.
    EXPECT_LT((m->position - home).Length(), 0.01f);
  }
}

// JoinCell returns true only once the bubble has both passed its cell and is falling back in z.
TEST_F(ShotPhysics, JoinCellLandsOnlyFallingBackAndPastTheCell) {
  GPBubble m;
  m.position.Set(-1, 0, 0);
  m.mode = GPBubble::kJoining;
  const OVector3 cell(0, 0, 0);
  EXPECT_FALSE(GPhysicalSpace::JoinCell(&m, cell, OVector3(), 10));
  // One unit to the cell is covered in 500 ms, so the horizontal speed is 1/500 per ms.
  EXPECT_NEAR(m.velocity.x, 1.0f / 500.0f, 1e-8);
  EXPECT_NEAR(m.velocity.z, -0.04f + 0.0016f, 1e-7);
  int calls = 1;
  while (!GPhysicalSpace::JoinCell(&m, cell, OVector3(), 10) && calls < 200) ++calls;
  EXPECT_EQ(m.position, cell);
  EXPECT_GT(m.velocity.z, 0.0f);
  // Back at z 0 and past the cell after about 500 ms.
  EXPECT_GE(calls, 49);
  // 49 to 52 calls of 10 ms bracket the 500 ms flight.
  EXPECT_LE(calls, 52);
}

// Row 3 reads a a a K a a from cell 24, so the shot flies through cells 24, 25 and 26 before K in
// cell 27.
TEST_F(ShotPhysics, SupermanKnocksOutOnItsWayAndStopsAtBlack) {
  Draw({" . . . . . . . .", ". . . . . . . .", " . . . . . . . .", "a a a K a a . .",
        " . . . . . . . .", ". . . . . . . ."},
       12);
  // Across row 3 from the left, just along the centres.
  const GPoint start = grid.GetCellPosition(24);
  NewShot(kBonusSuperman, start.x - 2.0, start.y);
  shot->GetPhysical()->velocity.Set(0.05f, 0, 0);
  physics.path = {shot->GetPhysical()->position, OVector3(8.4f, static_cast<float>(start.y), 0)};
  physics.nextPoint = 1;
  int frames = 0;
  while (physics.shot && frames < 500) {
    physics.Step(10);
    ++frames;
  }
  EXPECT_EQ(physics.shot, nullptr);
  // The three bubbles before K are knocked out (banged 3), while K stays and shields 28 and 29.
  EXPECT_EQ(Cells("a"), (std::vector<int>{28, 29}));
  EXPECT_EQ(Cells("K"), (std::vector<int>{27}));
  EXPECT_EQ(owner.banged, 3);
  // Stopping at K ends the flight like an arrival: the velocity is cut to 3%.
  EXPECT_NEAR(shot->GetPhysical()->velocity.x, 0.05f * 0.03f, 1e-6);
}

// Two spaces share one grid; Shoot, SetShot and TakeShot on the second must leave the first
// space's shot and path as they were.
TEST_F(ShotPhysics, APreviewOnItsOwnPhysicsLeavesTheShotAlone) {
  NewShot(kBubblePlain, -0.525, 11.592);
  physics.Shoot(-5.0, 0.0, 1);
  const std::vector<OVector3> path = physics.path;
  // A second space over the same grid and walls acts as the preview.
  GPhysicalSpace preview(&grid, walls, 4);
  GBubble* probe = grid.MakeBubbleOfKind(kBubblePlain, 1);
  probe->SetPosition(-0.525, 11.592);
  preview.SetShot(probe);
  preview.Shoot(5.0, 0.0, 1);
  // TakeShot detaches the probe from the preview, and the test then deletes it itself.
  preview.TakeShot();
  delete probe;
  EXPECT_EQ(physics.shot, shot);
  EXPECT_EQ(physics.path.size(), path.size());
  EXPECT_EQ(physics.path.back(), path.back());
}

}  // namespace
}  // namespace grid_test
