// The millisecond clock of the main loop: the high-resolution counter when
// there is one, else the millisecond counter with the finest timer period
// held for as long as any such timer lives.
#pragma once

#include <cstdint>

// The clock services the timer reads; tests put their own.
struct OTimerClock {
  bool (*queryFrequency)(int64_t* ticksPerSecond);
  int64_t (*queryCounter)();
  uint64_t (*milliseconds)();  // 64-bit: no wrap after 49.7 days
  bool (*getDevCaps)(unsigned* periodMin, unsigned* periodMax);
  bool (*beginPeriod)(unsigned ms);
  void (*endPeriod)(unsigned ms);
};

class OTimer {
 public:
  struct TimeCaps {
    unsigned periodMin = 0;
    unsigned periodMax = 0;
  };

  explicit OTimer(bool useHighResolution);
  ~OTimer();
  OTimer(const OTimer&) = delete;
  OTimer& operator=(const OTimer&) = delete;

  // Milliseconds on the timer's own scale; only differences mean anything.
  double Now();

  bool highResolution;
  double msPerTick;
  double startTime;
  double lastTime;

  static TimeCaps* timeCaps;
  static unsigned useCount;

  // Null puts the system clock back.
  static void SetClock(const OTimerClock* clock);
  static const OTimerClock& SystemClock();
};
