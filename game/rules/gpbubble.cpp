/*
 * Keeps one process-wide set of sub-step factors and advances a twin with them; Integrate reads
 * whatever SetPhysicalFactors last wrote and leaves damping by kV to the caller.
 */
#include "game/rules/gpbubble.h"

#include <cmath>

GPhysicalFactors& PhysicalFactors() {
  static GPhysicalFactors factors;
  return factors;
}

void SetPhysicalFactors(float h) {
  GPhysicalFactors& f = PhysicalFactors();
  f.kV = std::exp(-0.003f * h);
  f.kS = std::exp(-h / 800.0f);
  f.dP = 6.2831855f * h / 1000.0f;
}

void ResetPhysicalFactors() { PhysicalFactors() = GPhysicalFactors(); }

void GPhysicalModel::Integrate(float h) {
  const GPhysicalFactors& f = PhysicalFactors();
  // Position moves with the velocity from before this step's force is added.
  position += velocity * h;
  velocity += force * h;
  squash *= f.kS;
  phase += f.dP;
}

bool GPhysicalModel::IsMoving() const {
  return velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f || force.x != 0.0f ||
         force.y != 0.0f || force.z != 0.0f;
}
