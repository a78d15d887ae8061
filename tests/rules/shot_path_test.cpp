#include <cmath>

#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

// The game's field: 8 x 12 cells, the four walls, the gun at (-D/4, 0.46 H D).
class ShotPath : public GridTest {
 protected:
  void SetUp() override {
    Make(kW, kH);
    const double D = GridDistance;
    walls[0] = {GPoint(-kW * D / 2 - D / 4, 0), GPoint(1, 0), GWall::kReflect};
    walls[1] = {GPoint(0, -kH * D / 2), GPoint(0, 1), GWall::kStop};
    walls[2] = {GPoint(kW * D / 2 + D / 4, 0), GPoint(-1, 0), GWall::kReflect};
    walls[3] = {GPoint(0, kH * D / 2), GPoint(0, -1), GWall::kReflect};
    gunX = -D / 4;
    gunY = 0.46 * kH * D;
  }
  void TearDown() override { delete shot; }

  GBubble* NewShot(int kind = kBubblePlain, double x = 1e9, double y = 1e9) {
    delete shot;
    shot = grid.MakeBubbleOfKind(kind, 0);
    shot->SetPosition(x == 1e9 ? gunX : x, y == 1e9 ? gunY : y);
    physics.SetShot(shot);
    return shot;
  }

  void ExpectPoint(int i, double x, double y, double tol = 1e-4) {
    ASSERT_LT(i, static_cast<int>(physics.path.size()));
    EXPECT_NEAR(physics.path[i].x, x, tol) << "point " << i;
    EXPECT_NEAR(physics.path[i].y, y, tol) << "point " << i;
  }

  void FillField() {
    for (int i = 0; i < grid.GetCellCount(); ++i) Put(i, 'a' + i % 4);
  }

  static constexpr int kW = 8, kH = 12;
  GWall walls[4];
  GPhysicalSpace physics{&grid, walls, 4};
  GBubble* shot = nullptr;
  double gunX = 0, gunY = 0;
  // The wall lines moved in by the clearance of 0.5.
  const double kLeft = -8.925 + 0.5, kRight = 8.925 - 0.5, kCeiling = -12.6 + 0.5;
};

TEST_F(ShotPath, StraightIntoAnEmptyFieldEndsAtTheCeiling) {
  NewShot();
  EXPECT_EQ(physics.Shoot(gunX, gunY - 10, 1), 3);
  ASSERT_EQ(physics.path.size(), 2u);
  ExpectPoint(0, -0.525, 11.592);
  ExpectPoint(1, -0.525, kCeiling);
  EXPECT_EQ(physics.nextPoint, 1);
  EXPECT_EQ(physics.passedPoints, 0);
  EXPECT_NEAR(shot->GetPhysical()->velocity.Length(), 0.05, 1e-7);
  EXPECT_EQ(physics.PathEndCell(), 3);
}

TEST_F(ShotPath, StopsOneReachShortOfABubble) {
  Put(3, 'a');
  NewShot();
  // The contact lies 1.05 below the centre of cell 3; cells 11 and 12 are
  // equally near it and the higher index wins.
  EXPECT_EQ(physics.Shoot(gunX, gunY - 10, 1), 12);
  ASSERT_EQ(physics.path.size(), 2u);
  ExpectPoint(1, -0.525, grid.GetCellPosition(3).y + 1.05);
}

TEST_F(ShotPath, BouncesOffASideWall) {
  NewShot();
  // 45 degrees to the left: the left wall, then the ceiling.
  EXPECT_EQ(physics.Shoot(gunX - 10, gunY - 10, 1), 7);
  ASSERT_EQ(physics.path.size(), 3u);
  const double y1 = 11.592 - (kLeft - -0.525) * -1;
  ExpectPoint(1, kLeft, y1);
  ExpectPoint(2, kLeft + (y1 - kCeiling), kCeiling);
  // The angle of incidence is kept and the speed too.
  OVector3 v = shot->GetPhysical()->velocity;
  EXPECT_NEAR(v.x, -0.05 / std::sqrt(2.0), 1e-7);
}

TEST_F(ShotPath, BouncesSeveralTimes) {
  NewShot();
  EXPECT_EQ(physics.Shoot(gunX - 20, gunY - 10, 1), 2);
  ASSERT_EQ(physics.path.size(), 5u);
  const double span = kRight - kLeft;
  double y = 11.592 - (-0.525 - kLeft) / 2;
  ExpectPoint(1, kLeft, y);
  y -= span / 2;
  ExpectPoint(2, kRight, y);
  y -= span / 2;
  ExpectPoint(3, kLeft, y);
  ExpectPoint(4, kLeft + 2 * (y - kCeiling), kCeiling);
}

TEST_F(ShotPath, BouncesOffARockLikeAMirror) {
  Put(43, '#');
  const GPoint c = grid.GetCellPosition(43);
  NewShot(kBubblePlain, c.x + 0.6, 5.0);
  physics.Shoot(c.x + 0.6, -20.0, 1);
  ASSERT_GE(physics.path.size(), 3u);
  const double along = std::sqrt(1.05 * 1.05 - 0.36);
  ExpectPoint(1, c.x + 0.6, c.y + along);
  // Reflected about the line from the rock's centre to the contact.
  const double nx = -0.6, ny = -along, n2 = 1.05 * 1.05;
  const double dx = 0.0, dy = -1.0;
  const double k = 2 * (nx * dx + ny * dy) / n2;
  const double rx = dx - nx * k, ry = dy - ny * k;
  const OVector3 seg = physics.path[2] - physics.path[1];
  EXPECT_NEAR(seg.x / seg.Length(), rx, 1e-5);
  EXPECT_NEAR(seg.y / seg.Length(), ry, 1e-5);
  // It went on to the right wall.
  EXPECT_NEAR(physics.path[2].x, kRight, 1e-4);
}

TEST_F(ShotPath, StopsBouncingAfterTwentyPoints) {
  NewShot();
  // Nearly level: it would cross the field some thirty times.
  const int end = physics.Shoot(gunX - 100, gunY - 5, 1);
  ASSERT_EQ(physics.path.size(), 21u);
  const OVector3 last = physics.path.back();
  EXPECT_NEAR(std::fabs(last.x), kRight, 1e-3);
  EXPECT_EQ(end, grid.NearestEmptyCell(last.x, last.y));
  EXPECT_GE(end, 0);

  // Points already flown count towards the limit.
  physics.passedPoints = 5;
  physics.ComputePath(1);
  EXPECT_EQ(physics.path.size(), 16u);
}

TEST_F(ShotPath, FullFieldEndsWithoutATarget) {
  FillField();
  NewShot();
  EXPECT_EQ(physics.Shoot(gunX - 3, gunY - 10, 1), -1);
  EXPECT_LE(physics.path.size(), 22u);
  EXPECT_EQ(physics.PathEndCell(), -1);
}

TEST_F(ShotPath, ZeroAimEndsAtOnce) {
  NewShot();
  EXPECT_EQ(physics.Shoot(gunX, gunY, 1), -1);
  EXPECT_EQ(physics.path.size(), 1u);
  EXPECT_EQ(shot->GetPhysical()->velocity, 0.0f);
  // The physics lets the shot arrive instead of waiting for it for ever.
  physics.Step(5);
  EXPECT_EQ(physics.shot, nullptr);
}

TEST_F(ShotPath, NoShotNoPath) {
  physics.path.push_back(OVector3(1, 2, 0));
  EXPECT_EQ(physics.ComputePath(1), -1);
  EXPECT_EQ(physics.path.size(), 1u);
  EXPECT_EQ(physics.TakeShot(), nullptr);
  physics.ClearPath();
  EXPECT_EQ(physics.PathEndCell(), -1);
}

TEST_F(ShotPath, SupermanPassesBubblesAndStopsAtRocksAndWalls) {
  FillField();
  for (int c : {0, 1, 2, 3, 4, 5}) {
    delete grid.cells[c];
    grid.cells[c] = nullptr;
  }
  NewShot(kBonusSuperman);
  physics.Shoot(gunX, gunY - 10, 1);
  ASSERT_EQ(physics.path.size(), 2u);
  ExpectPoint(1, -0.525, kCeiling);
  EXPECT_EQ(physics.target, 3);

  // A rock stops it.
  Put(43, '#');
  NewShot(kBonusSuperman, grid.GetCellPosition(43).x, gunY);
  physics.Shoot(grid.GetCellPosition(43).x, -20, 1);
  ASSERT_EQ(physics.path.size(), 2u);
  ExpectPoint(1, grid.GetCellPosition(43).x, grid.GetCellPosition(43).y + 1.05);

  // So does a side wall.
  NewShot(kBonusSuperman);
  physics.Shoot(gunX - 10, gunY - 10, 1);
  ASSERT_EQ(physics.path.size(), 2u);
  EXPECT_NEAR(physics.path[1].x, kLeft, 1e-4);
}

TEST_F(ShotPath, MovingFieldIsMetWhereItWillBe) {
  grid.SetArcadeMode(true, 0.0, 0.0);
  grid.arcade_speed = 0.004;
  // The field moves a row's height, sqrt(3) / 2 cell pitches, in the time the
  // speed takes for a cell pitch.
  const float fv = static_cast<float>(0.004 * 0.8660254037844386);
  Put(29, 'a');
  NewShot();
  // Off the left wall first, then into the bubble.
  const int end = physics.Shoot(gunX - 10, gunY - 10, 1);
  ASSERT_EQ(physics.path.size(), 3u);
  const OVector3 wall = physics.path[1];
  const double t1 = (wall - physics.path[0]).Length() / 0.05;
  // The bubble is tested where it will be when the shot leaves the wall.
  GPoint c = grid.GetCellPosition(29);
  c.y += fv * t1;
  const OVector3 contact = physics.path[2];
  // In the field's frame the shot moves along dir - fv.
  const OVector3 dir(0.05f / std::sqrt(2.0f), -0.05f / std::sqrt(2.0f), 0.0f);
  const OVector3 rel = dir - OVector3(0.0f, fv, 0.0f);
  const OVector3 d = contact - wall;
  EXPECT_NEAR(d.x * rel.y - d.y * rel.x, 0.0, 1e-5);  // along rel
  EXPECT_NEAR(std::hypot(contact.x - c.x, contact.y - c.y), 1.05, 1e-4);
  const double t2 = t1 + d.Length() / rel.Length();
  EXPECT_EQ(end, grid.NearestEmptyCell(contact.x, contact.y - fv * t2));
}

}  // namespace
}  // namespace grid_test
