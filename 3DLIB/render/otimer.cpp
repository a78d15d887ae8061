/*
 * Reads time through a table of clock functions: the SDL one unless SetClock installs another. A
 * timer asked for high resolution, with a working counter, scales counter ticks to milliseconds.
 * Otherwise it uses the millisecond counter and shares one static TimeCaps record. The first such
 * timer begins the timer period in that record, and the last one's destructor ends it.
 */
#include "render/otimer.h"

#include <SDL.h>

namespace {
bool SysFrequency(int64_t* f) {
  *f = static_cast<int64_t>(SDL_GetPerformanceFrequency());
  return *f != 0;
}
int64_t SysCounter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }
uint64_t SysMilliseconds() { return SDL_GetTicks64(); }
// The system's timer resolution needs no raising here.
bool SysDevCaps(unsigned* mn, unsigned* mx) {
  *mn = 1;
  *mx = 1000000;
  return true;
}
bool SysBegin(unsigned) { return true; }
void SysEnd(unsigned) {}

const OTimerClock kSystemClock = {SysFrequency, SysCounter, SysMilliseconds,
                                  SysDevCaps,   SysBegin,   SysEnd};
const OTimerClock* gClock = &kSystemClock;
}  // namespace

OTimer::TimeCaps* OTimer::timeCaps = nullptr;
unsigned OTimer::useCount = 0;

void OTimer::SetClock(const OTimerClock* clock) { gClock = clock ? clock : &kSystemClock; }
const OTimerClock& OTimer::SystemClock() { return kSystemClock; }

OTimer::OTimer(bool useHighResolution)
    : highResolution(useHighResolution), msPerTick(0.001), startTime(0.0), lastTime(0.0) {
  int64_t frequency = 0;
  // A reported zero frequency takes the millisecond path, since msPerTick divides by it. For
  // example, 10,000,000 ticks per second gives 0.0001 ms per tick.
  if (useHighResolution && gClock->queryFrequency(&frequency) && frequency != 0) {
    highResolution = true;
    msPerTick = 1000.0 / static_cast<double>(frequency);
  } else {
    if (!timeCaps) {
      timeCaps = new TimeCaps;
      if (gClock->getDevCaps(&timeCaps->periodMin, &timeCaps->periodMax)) {
        // periodMin 0 marks that no period was begun, so the destructor ends none.
        if (!gClock->beginPeriod(timeCaps->periodMin)) timeCaps->periodMin = 0;
      } else {
        timeCaps->periodMin = 0;
      }
    }
    ++useCount;
    highResolution = false;
  }
  startTime = Now();
}

OTimer::~OTimer() {
  // High-resolution timers never counted themselves in useCount.
  if (highResolution) return;
  // The last millisecond timer ends the period and frees the record, so the next one queries the
  // caps again.
  if (useCount > 0 && --useCount == 0 && timeCaps) {
    if (timeCaps->periodMin != 0) gClock->endPeriod(timeCaps->periodMin);
    delete timeCaps;
    timeCaps = nullptr;
  }
}

double OTimer::Now() {
  if (highResolution)
    lastTime = static_cast<double>(gClock->queryCounter()) * msPerTick;
  else
    lastTime = static_cast<double>(gClock->milliseconds());
  return lastTime;
}
