// The hint marker of a level's prescribed shot: the hint's model and the
// animated target marker, shown after a delay of 2500 ms of frames.
#pragma once

#include <string>

#include "game/rules/gseams.h"

class O3D;
class OModel;

class CHint : public GHint {
 public:
  CHint() = default;
  ~CHint() override;
  CHint(const CHint&) = delete;
  CHint& operator=(const CHint&) = delete;

  // Takes both models (either may be null); the marker's animations loop.
  void SetModels(OModel* a, OModel* b);
  void SetPositions(float ax, float ay, float az, float bx, float by, float bz);
  void Update(float dt);
  // Once the delay has passed: the model, then the marker turned to face the
  // viewer, the camera it is drawn with (none keeps its turn), at its load
  // scale.
  void Draw(const O3D* viewer);
  bool IsShowing() const { return elapsed >= delay; }

  OModel* modelA = nullptr;
  OModel* modelB = nullptr;
  float elapsed = 0.0f;
  float delay = 2500.0f;
};

// Loads the hint's model file and the target marker "data/target.krz",
// gives both to the hint and places them at its positions; false (nothing
// given) when either cannot be read.
bool LoadHintModels(CHint* hint, const std::string& modelFile);
