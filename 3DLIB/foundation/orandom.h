// The game's random numbers: a seedable generator with 15-bit output
// (0..32767), the range every "rand() / 32767" of the game assumes.
//
// Two streams: the game stream takes every decision of the rules and the
// level set-up; the cosmetic stream feeds what the scene does on its own
// (particles, wobble, tilt, the creatures' moves). The scene never draws from
// the game stream, so showing a game adds no draws to it. One cosmetic draw
// does change play: the dragonfly, perched on a bubble, eats it when its draw
// says so, and the game takes that like a shot result. A game without a
// scene and a shown game thus take the same decisions from the same seed
// only until the dragonfly first eats a bubble.
#pragma once

#include <cstdint>

class ORandomGenerator {
 public:
  static constexpr int kMax = 32767;
  explicit ORandomGenerator(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  uint32_t State() const { return state_; }
  // 0..32767
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ / 65536u) % 32768u);
  }

 private:
  uint32_t state_;
};

ORandomGenerator& GameRandom();
ORandomGenerator& CosmeticRandom();

// The game stream (what the rules know as rand()).
inline int ORand() { return GameRandom().Next(); }
void OSeedRandom(uint32_t seed);  // seeds both streams

// lo + rand() % (hi - lo + 1); both ends included. An empty or reversed range gives lo.
int RandomInRange(int lo, int hi);
// rand() / 32767 as a float, 0..1.
float Random01();
// lo + Random01() * (hi - lo)
float RandomRange(float lo, float hi);

// The same helpers over the cosmetic stream.
float CosmeticRandom01();
float CosmeticRandomRange(float lo, float hi);
int CosmeticRandomInRange(int lo, int hi);
