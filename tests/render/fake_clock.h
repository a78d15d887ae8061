// A settable clock for the frame timer and the main loop.
#pragma once

#include <cstdint>

#include "render/otimer.h"

namespace fake_clock {

struct State {
  double nowMs = 0.0;
  int64_t frequency = 1000000;  // counter ticks per second
  bool haveCounter = true;
  bool devCapsOk = true;
  bool beginOk = true;
  int begins = 0, ends = 0;
  unsigned lastBegin = 0, lastEnd = 0;
};
State& Get();

// Installs the fake (fresh state) for the scope.
class Scope {
 public:
  Scope();
  ~Scope();
};

}  // namespace fake_clock
