// One shot from the gun to the grid, with the visuals faked: the gun hands
// over its loaded bubble, the physics flies it, the grid places it and
// removes the group, and the visual twins' ends of animation move every
// object on until the field rests.
#include <gtest/gtest.h>

#include <memory>

#include "game/rules/gbonus.h"
#include "game/rules/ggun.h"
#include "game/rules/gphysicalspace.h"
#include "grid_fixture.h"

namespace grid_test {
namespace {

class GunShot : public GridTest {
 protected:
  // A W x H field with the game's four walls and the gun below it.
  void Field(const std::vector<std::string>& rows, int h) {
    Draw(rows, h);
    grid.SetState(GGrid::kIdle);  // also when the fixture is used again
    grid.vBornBubbles.clear();
    const double D = GridDistance;
    const double W = grid.Field_W, H = grid.Field_H;
    walls[0] = {GPoint(-W * D / 2 - D / 4, 0), GPoint(1, 0), GWall::kReflect};
    walls[1] = {GPoint(0, -H * D / 2), GPoint(0, 1), GWall::kStop};
    walls[2] = {GPoint(W * D / 2 + D / 4, 0), GPoint(-1, 0), GWall::kReflect};
    walls[3] = {GPoint(0, H * D / 2), GPoint(0, -1), GWall::kReflect};
    physics.reset(new GPhysicalSpace(&grid, walls, 4));
    gun.Create(&owner);
    gunAt = GPoint(-D / 4, 0.46 * H * D);
    gun.SetPosition(gunAt);
    gun.SetVisible(true);
  }

  // Fires the loaded bubble at the point and runs frames until it arrives;
  // answers the frames taken (-1 when it never arrives).
  int Fire(double x, double y) {
    shot = gun.CreateLoadedBubble();
    physics->SetShot(shot);
    physics->Shoot(x, y, 1.0);
    gun.HideLoaded();
    for (int f = 1; f <= 1000; ++f) {
      Frame();
      if (!physics->shot) return f;
    }
    return -1;
  }

  void Frame(double dt = 10.0) {
    physics->Step(static_cast<int16_t>(dt));
    if (shot && physics->shot == shot) shot->Update(dt);
    grid.Update(dt);
    gun.Update(dt);
  }

  // Places the arrived shot and resolves it as the game does: a group of
  // three or more bursts.
  int Land() {
    const int cell = physics->PathEndCell();
    EXPECT_TRUE(grid.PlaceBubble(shot, cell));
    std::vector<int> group;
    grid.FindGroup(cell, &group, false);
    if (group.size() >= 3) grid.RemoveGroup(cell);
    shot = nullptr;
    return static_cast<int>(group.size());
  }

  int Count(int id) const {
    int n = 0;
    for (int s : fakes.sound.played) n += s == id;
    return n;
  }

  GWall walls[4];
  std::unique_ptr<GPhysicalSpace> physics;
  GGun gun;
  GPoint gunAt;
  GBubble* shot = nullptr;
};

TEST_F(GunShot, StraightShotCompletesAGroup) {
  // The gun stands under cell 3; straight up the shot meets the pair.
  Field({"...aa...", "........"}, 12);
  gun.Advance(0, 0);
  gun.Advance(1, 0);  // loaded (0, 0), next (1, 0)
  ASSERT_GT(Fire(gunAt.x, -100.0), 0);
  EXPECT_EQ(Count(14), 1);  // the gun hid its loaded bubble
  EXPECT_EQ(Land(), 3);
  gun.Recharge(2, 0);
  EXPECT_GE(RunUntilRest(), 1);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Cells("abcdefghijklmWK#").empty());
  EXPECT_EQ(owner.banged, 3);
  EXPECT_EQ(Count(32), 3);  // every burst bubble
  EXPECT_TRUE(grid.removedBubbles.empty());
  EXPECT_TRUE(fakes.factory.live.empty());  // every field visual deleted
  // The gun threw its bubbles away and loaded the next pair.
  EXPECT_TRUE(gun.IsReady());
  EXPECT_EQ(gun.current_color, 1);
  EXPECT_EQ(gun.next_color, 2);
}

TEST_F(GunShot, RealPaceTakesTheAnimationsTime) {
  fakes.factory.pace = rules_fakes::Pace::kReal;
  Field({"...aa...", "........"}, 12);
  gun.Advance(0, 0);
  gun.Advance(0, 0);
  ASSERT_GT(Fire(gunAt.x, -100.0), 0);
  ASSERT_EQ(Land(), 3);
  // Bursting takes 300 ms: the group is off the field at once but its
  // bubbles are deleted only when their animations have ended.
  grid.Update(10.0);
  EXPECT_EQ(grid.removedBubbles.size(), 3u);
  for (int i = 0; i < 25; ++i) grid.Update(10.0);
  EXPECT_EQ(grid.removedBubbles.size(), 3u);
  for (int i = 0; i < 10; ++i) grid.Update(10.0);
  EXPECT_TRUE(grid.removedBubbles.empty());
}

TEST_F(GunShot, TimerBombShotArmsThenExplodesOnce) {
  // The bomb lands under the pair "a a" and keeps its hold through the "b"
  // beside it.
  Field({"b b b a a b b b", " . . . . . b . ."}, 12);
  gun.Advance(0, kBonusTimerBomb);
  gun.Advance(0, 0);
  ASSERT_GT(Fire(gunAt.x, -100.0), 0);
  // The bomb joins its colour's group; the burst arms it instead of taking
  // it off the field.
  EXPECT_EQ(Land(), 3);
  EXPECT_GE(RunUntilRest(), 1);
  std::vector<int> bombs = Cells("T");
  ASSERT_EQ(bombs.size(), 1u);
  auto* bomb = static_cast<GTimerBomb*>(grid.cells[bombs[0]]);
  EXPECT_TRUE(bomb->IsActivated());
  EXPECT_EQ(Count(41), 0);
  // Within 2.5 s it explodes, once, and leaves the field.
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(Count(41), 1);
  EXPECT_TRUE(Cells("T").empty());
  EXPECT_EQ(grid.GridState, GGrid::kIdle);
}

// The rules draw only from the game stream: effects that draw from the
// cosmetic stream change no decision.
TEST_F(GunShot, CosmeticDrawsChangeNoDecision) {
  auto run = [this](bool cosmetic) {
    GameRandom().Seed(4242);
    Field({"b b b a a b b b", " . . . . . b . ."}, 12);
    gun.Advance(0, kBonusTimerBomb);
    gun.Advance(0, 0);
    Fire(gunAt.x, -100.0);
    Land();
    int frame = -1;
    for (int f = 0; f < 400 && frame < 0; ++f) {
      if (cosmetic) CosmeticRandomRange(0.0f, 1.0f);
      Frame();
      if (Count(41) > 0) frame = f;
    }
    fakes.sound.played.clear();
    return frame;
  };
  const int plain = run(false);
  EXPECT_GT(plain, 0);
  EXPECT_EQ(run(false), plain) << "again";
  EXPECT_EQ(run(true), plain);
}

}  // namespace
}  // namespace grid_test
