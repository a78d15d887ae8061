// The dragonfly that flies over the field: launched toward a point it climbs,
// cruises level until it is above the point, descends and perches there for
// 4 to 6 seconds. Perched on a bubble it follows the bubble, and now and then
// (one landing in ten) it eats it, which the game then treats like a shot
// result. Where it goes next is the scene's choice (the creature steering);
// its random draws come from the cosmetic stream, and the draw to eat is the
// one draw of that stream that changes play: the field loses a bubble.
#pragma once

#include <vector>

#include "scene/maths/omath.h"
#include "scene/ogroupmodel.h"

class GGame;
class GBubble;
class GVBubble;

class GVDragonFly : public OGroupModel {
 public:
  enum State { kCruise = 0, kClimb = 1, kDescend = 2, kPerched = 3 };

  GVDragonFly();
  ~GVDragonFly() override;

  // Climbs 2 to 3 units from where it is, then heads for the target; its
  // wing animations loop. The scene sets targetCell right after.
  void Launch(const OVector3& targetPoint);
  void Update(float dtMs) override;
  // Turns the Y axis along the horizontal part of v (nothing for a vertical v).
  void FaceDirection(const OVector3& v);

  GGame* game;
  double timer;  // ms of rest left while perched; -1 once over
  OVector3 velocity;
  OVector3 target;
  OVector3 climbPoint;
  int targetCell;
  int eatChance;  // out of 10000
  bool eat;
  int state;

 private:
  // The bubble of targetCell in the game's grid, or null.
  GBubble* TargetBubble() const;
};

// Where a bubble is drawn (its visual twin when it has one).
OVector3 BubbleDrawPosition(const GBubble* bubble);

// Where the scene sends the dragonfly: the retarget count since the last
// reset and whether it has been sent off the field (process-wide).
struct GDragonFlyPicks {
  int picks = 0;
  bool away = false;
};
extern GDragonFlyPicks gDragonFlyPicks;

// The scene's check of every update: once the dragonfly has landed near a
// moving bubble, or rests away from the bubbles, or its rest is over, it is
// sent to a random bubble (the first ten times), then once to a corner
// beyond the field, and after more than a hundred checks the count starts
// again.
void CheckDragonFlyRetarget(GVDragonFly* fly, const std::vector<GVBubble*>& bubbles, int fieldCols,
                            int fieldRows);
// The pointer poked the dragonfly: off at once to a random bubble, or to a
// corner when there is none to go to.
void PokeDragonFlyAway(GVDragonFly* fly, const std::vector<GVBubble*>& bubbles, int fieldCols, int fieldRows);
