// The fish under the water surface: the fish object, the population that
// grows or thins to a wanted count, and the steering that moves every fish
// each frame. Fish swim across the field, turn away from rocks, the field's
// edges and each other, dart off when the pointer comes close, leave at the
// top edge and come back later as a new kind; surplus fish swim off and are
// dropped. Every random choice comes from the cosmetic stream: the fish
// change nothing in play.
//
// The scene (GVisualSpace::SetFishCount, SteerFish, IsFishSpotFree) forwards
// to the functions below with a GFishPond describing what the fish see.
#pragma once

#include <vector>

#include "foundation/orefptr.h"
#include "game/rules/gpoint.h"
#include "scene/maths/omath.h"
#include "scene/ogroupmodel.h"

class GGrid;
class shallow_water;

class GVFish : public OGroupModel {
 public:
  GVFish();
  ~GVFish() override;

  // Back to the start point (-D / 2, rows * D / 2, 2) heading down the field
  // at 0.001 units per ms; not leaving, not boosted.
  void Reset(const float* cols, const float* rows);

  OVector3 heading;  // units per ms
  double delay = 0.0;  // ms before it swims (again)
  int kind = 0;        // 0..5: resource model 23 + kind
  bool leaving = false;
  bool boosted = false;  // sped up by the pointer
};

// Turns the fish so that its X axis lies along the horizontal part of the
// direction (Z up); a vertical direction leaves it as it is.
void SetHeading(GVFish* fish, const OVector3& direction);
// The same with the direction as three floats.
void SetHeading(GVFish* fish, const float* direction);

using GFishList = std::vector<ORefPtr<GVFish>>;

// What the fish see of the scene.
struct GFishPond {
  int fieldCols = 0;
  int fieldRows = 0;
  GGrid* grid = nullptr;                 // rocks to avoid; may be null
  const shallow_water* water = nullptr;  // resting fish lie along its normals; may be null
  int waterCols = 64;
  int waterRows = 64;
  bool hasPointer = false;  // the pointer's field point is known
  GPoint pointer;
};

// Grows the population to n (new fish wait off the field, one after
// another) or marks the first surplus fish as leaving; *wanted = n.
void SetFishPopulation(GFishList& fish, int* wanted, int n, const GFishPond& pond);
// Whether fish k may head for point p from `from`: inside the field's
// extents (no upper bound on y), no rock at p or half-way, no other fish
// within sqrt(2) units of p.
bool FishSpotFree(const GFishList& fish, int k, const OVector3& from, const OVector3& p, GGrid* grid,
                  float maxX, float maxY);
// One steering step of every fish.
void SteerFishes(GFishList& fish, float dtMs, const GFishPond& pond);
