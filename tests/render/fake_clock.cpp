/*
 * Stands in for the frame timer's clock: each hook reads or records the one shared State, and a
 * Scope resets that state and installs the hooks until it ends.
 */
#include "render/fake_clock.h"

namespace fake_clock {
namespace {
State gState;
bool Frequency(int64_t* f) {
  *f = gState.haveCounter ? gState.frequency : 0;
  return gState.haveCounter;
}
int64_t Counter() {
  // Converts the set milliseconds to ticks, rounded: 2.5 ms at 1000000 per second gives 2500.
  return static_cast<int64_t>(gState.nowMs * static_cast<double>(gState.frequency) / 1000.0 + 0.5);
}
uint64_t Milliseconds() { return static_cast<uint64_t>(gState.nowMs); }
bool DevCaps(unsigned* mn, unsigned* mx) {
  *mn = 3;
  *mx = 100;
  return gState.devCapsOk;
}
bool Begin(unsigned ms) {
  ++gState.begins;
  gState.lastBegin = ms;
  return gState.beginOk;
}
void End(unsigned ms) {
  ++gState.ends;
  gState.lastEnd = ms;
}
const OTimerClock kFake = {Frequency, Counter, Milliseconds, DevCaps, Begin, End};
}  // namespace

State& Get() { return gState; }
Scope::Scope() {
  gState = State();
  OTimer::SetClock(&kFake);
}
Scope::~Scope() { OTimer::SetClock(nullptr); }

}  // namespace fake_clock
