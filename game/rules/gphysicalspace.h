// The shot physics: the whole path of a shot with its bounces, worked out
// before it flies, and the soft field that moves every frame: bubbles hang on
// springs to their cells and to their neighbours, wobble, are squashed by the
// walls and hop into new cells; the flying shot follows its path, pushes the
// bubbles it passes aside and, as a superman shot, knocks them out.
//
// Lengths in field units, times in milliseconds, velocities in field units
// per millisecond.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/gpoint.h"
#include "scene/maths/omath.h"

class GBubble;
class GGrid;
class GPBubble;

// One straight boundary of the field for the shot.
struct GWall {
  enum { kIgnored = 0, kReflect = 1, kStop = 2 };
  GPoint point;   // a point on the wall's line
  GPoint normal;  // unit normal into the field
  int type = kIgnored;
};

class GPhysicalSpace {
 public:
  // The flight speed of a shot.
  static constexpr float kShotSpeed = 0.05f;
  // Path points (counting those already flown) after which a shot no longer
  // bounces.
  static constexpr int kMaxPathPoints = 20;

  // walls: an array of count walls, not owned; the grid is not owned.
  GPhysicalSpace(GGrid* grid, const GWall* walls, int count);
  virtual ~GPhysicalSpace() = default;

  // One frame of dt milliseconds (capped at 100), in sub-steps of at most 5 ms.
  virtual void Step(int16_t dt);

  void SetShot(GBubble* b) { shot = b; }
  GBubble* TakeShot() {
    GBubble* b = shot;
    shot = nullptr;
    return b;
  }
  // Fires the shot at the field point (ax, ay); returns the target cell.
  int Shoot(double ax, double ay, double t);
  // Rebuilds the path and the target from the shot's position and velocity;
  // -1 without a shot (the path is then left as it was).
  int ComputePath(double t);
  // The empty cell nearest to the last path point (-1 without a path).
  int PathEndCell() const;
  void ClearPath() { path.clear(); }

  // The grid's field velocity while it scrolls, else 0.
  OVector3 FieldVelocity() const;

  std::vector<OVector3> path;
  const GWall* walls = nullptr;
  int nextPoint = 0;
  int target = -1;
  GGrid* grid = nullptr;
  GBubble* shot = nullptr;
  int wallCount = 0;
  int passedPoints = 0;

  // The pieces of a step, open for tests.
  static void SpringHome(GPBubble* m, const OVector3& cellPoint);
  static void SpringPair(GPBubble* a, GPBubble* b, const OVector3& rest);
  static bool JoinCell(GPBubble* m, const OVector3& cell, const OVector3& fv, float dt);
  // forShot: the walls that reflect; otherwise the last wall and the
  // reflecting walls before it.
  void WallSquash(GPBubble* m, bool forShot) const;
  static void UpdateScale(GPBubble* m);

 private:
  int SweepBubbles(OVector3* dir, float reach, double* travelled, bool superman);
  void StepShot(float h);
  // The twin of the bubble in the cell when it is a settled non-rock.
  GPBubble* SettledTwin(int cell) const;
  OVector3 CellPoint(int cell) const;
};
