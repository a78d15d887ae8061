// The physical twin of a field object. The shot physics moves it; the bubble
// copies its position every frame and the visual twin scales its model by
// `scale`.
//
// Lengths in field units, times in milliseconds, velocities in field units
// per millisecond.
#pragma once

#include "scene/maths/omath.h"

// The three factors every twin shares. The physics rewrites them for the
// length of its sub-step before it integrates; before the first step they
// leave the wobble alone.
struct GPhysicalFactors {
  float kV = 1.0f;  // velocity damping per sub-step, exp(-0.003 h)
  float kS = 1.0f;  // squash decay per sub-step, exp(-h / 800)
  float dP = 0.0f;  // phase increment per sub-step, 2 pi h / 1000
};

// Process-wide; main thread only.
GPhysicalFactors& PhysicalFactors();
// Sets the factors for a sub-step of h milliseconds.
void SetPhysicalFactors(float h);
// Back to the values before any step (1, 1, 0).
void ResetPhysicalFactors();

class GPhysicalModel {
 public:
  GPhysicalModel() = default;
  virtual ~GPhysicalModel() = default;

  // position += velocity h; velocity += force h; squash *= kS; phase += dP.
  virtual void Integrate(float h);
  // Nothing to do for the models of this game.
  virtual void Idle() {}
  // Any component of the velocity or the force is not 0.
  virtual bool IsMoving() const;

  OVector3 force;     // acceleration, added to the velocity times the step
  OVector3 velocity;
  OVector3 squash;    // amplitude of the wobble
  float phase = 0.0f;  // radians
  OVector3 position;
  OVector3 scale{1.0f, 1.0f, 1.0f};
};

class GPBubble : public GPhysicalModel {
 public:
  enum Mode { kSettled = 0, kJoining = 1 };

  GPBubble() = default;

  virtual void SetRadius(float r) { radius = r; }
  // Also stops the twin; a joining twin takes a zero velocity as the start
  // of its hop into the cell.
  void SetMode(int m) {
    mode = m;
    velocity = OVector3();
  }

  float radius = 1.0f;  // the length unit
  int mode = kSettled;
};
