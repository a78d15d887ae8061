/*
 * Keeps the two generators as function-local statics made on first use with seeds 1 and 7, and
 * wraps them in range helpers; OSeedRandom reseeds both, the cosmetic one with the seed XORed by a
 * constant so the two streams start apart.
 */
#include "foundation/orandom.h"

ORandomGenerator& GameRandom() {
  static ORandomGenerator g(1);
  return g;
}

ORandomGenerator& CosmeticRandom() {
  static ORandomGenerator g(7);
  return g;
}

void OSeedRandom(uint32_t seed) {
  GameRandom().Seed(seed);
  CosmeticRandom().Seed(seed ^ 0x5DEECE6Du);
}

namespace {
int InRange(ORandomGenerator& g, int lo, int hi) {
  if (hi <= lo) return lo;
  long span = static_cast<long>(hi) - lo + 1;
  // Next() is at most 32767, so no result exceeds lo + 32767: RandomInRange(0, 99999) tops out at
  // 32767.
  return static_cast<int>(lo + g.Next() % span);
}
}  // namespace

int RandomInRange(int lo, int hi) { return InRange(GameRandom(), lo, hi); }
// Dividing by 32767 makes a draw of 32767 give exactly 1.0, so both ends are reachable.
float Random01() { return static_cast<float>(GameRandom().Next()) / 32767.0f; }
float RandomRange(float lo, float hi) { return lo + Random01() * (hi - lo); }

float CosmeticRandom01() { return static_cast<float>(CosmeticRandom().Next()) / 32767.0f; }
float CosmeticRandomRange(float lo, float hi) { return lo + CosmeticRandom01() * (hi - lo); }
int CosmeticRandomInRange(int lo, int hi) { return InRange(CosmeticRandom(), lo, hi); }
