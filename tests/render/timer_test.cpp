/*
 * Tests OTimer against fake_clock, whose frequency, millisecond time and period calls the test
 * controls. A timer asked for high resolution uses the counter when one exists, with msPerTick
 * equal to 1000 divided by the frequency. Otherwise it falls back to the millisecond clock.
 * Millisecond timers share the static timeCaps and useCount: the first one begins the period, and
 * only the last one deleted ends it.
 */
#include <gtest/gtest.h>

#include "render/fake_clock.h"
#include "render/otimer.h"

namespace {

TEST(FrameTimer, CounterTicksReadAsMilliseconds) {
  fake_clock::Scope scope;
  fake_clock::Get().frequency = 3579545;
  OTimer t(true);
  EXPECT_TRUE(t.highResolution);
  EXPECT_DOUBLE_EQ(1000.0 / 3579545, t.msPerTick);
  double a = t.Now();
  // The tick count advances with nowMs, so 1000 ms gives frequency ticks, and multiplying by
  // msPerTick reads back as 1000 ms.
  fake_clock::Get().nowMs += 1000.0;  // as many ticks as the frequency
  double b = t.Now();
  EXPECT_NEAR(1000.0, b - a, 1e-6);
  EXPECT_EQ(b, t.lastTime);
  EXPECT_EQ(nullptr, OTimer::timeCaps);
  EXPECT_EQ(0, fake_clock::Get().begins);
}

TEST(FrameTimer, WithoutACounterTheMillisecondClockServes) {
  fake_clock::Scope scope;
  fake_clock::Get().haveCounter = false;
  fake_clock::Get().nowMs = 5000;
  OTimer t(true);
  EXPECT_FALSE(t.highResolution);
  EXPECT_DOUBLE_EQ(0.001, t.msPerTick);
  EXPECT_DOUBLE_EQ(5000.0, t.startTime);
  fake_clock::Get().nowMs = 5017;
  EXPECT_DOUBLE_EQ(5017.0, t.Now());
}

TEST(FrameTimer, MillisecondClockDoesNotWrapAt32Bits) {
  fake_clock::Scope scope;
  // Starting just below 2^32 and moving past it gives a 10 ms difference, so the millisecond
  // reading does not wrap at 32 bits.
  fake_clock::Get().nowMs = 4294967290.0;
  OTimer t(false);
  double a = t.Now();
  fake_clock::Get().nowMs = 4294967300.0;
  EXPECT_DOUBLE_EQ(10.0, t.Now() - a);
}

TEST(FrameTimer, PeriodHeldOnceForAllMillisecondTimers) {
  fake_clock::Scope scope;
  {
    // Asked not to use the counter, it does not, even though there is one.
    auto* a = new OTimer(false);
    EXPECT_FALSE(a->highResolution);
    auto* b = new OTimer(false);
    OTimer c(true);  // the counter: takes no part
    // a and b share one begin with period 3, and the counter timer c adds nothing to useCount.
    EXPECT_EQ(1, fake_clock::Get().begins);
    EXPECT_EQ(3u, fake_clock::Get().lastBegin);
    EXPECT_EQ(2u, OTimer::useCount);
    delete a;
    EXPECT_EQ(0, fake_clock::Get().ends);
    delete b;
    EXPECT_EQ(1, fake_clock::Get().ends);
    EXPECT_EQ(3u, fake_clock::Get().lastEnd);
    EXPECT_EQ(nullptr, OTimer::timeCaps);
  }
  // A failed begin holds no period, so none is ended.
  fake_clock::Get().beginOk = false;
  { OTimer d(false); EXPECT_EQ(0u, OTimer::timeCaps->periodMin); }
  EXPECT_EQ(1, fake_clock::Get().ends);
  fake_clock::Get().devCapsOk = false;
  int begins = fake_clock::Get().begins;
  { OTimer e(false); }
  EXPECT_EQ(begins, fake_clock::Get().begins);
  EXPECT_EQ(1, fake_clock::Get().ends);
}

}  // namespace
