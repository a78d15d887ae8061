#include <gtest/gtest.h>

#include "foundation/orandom.h"

TEST(Random, FifteenBitsAndRepeatableFromSeed) {
  ORandomGenerator a(42), b(42);
  int maxSeen = 0;
  for (int i = 0; i < 100000; ++i) {
    int x = a.Next();
    ASSERT_EQ(x, b.Next());
    ASSERT_GE(x, 0);
    ASSERT_LE(x, 32767);
    if (x > maxSeen) maxSeen = x;
  }
  EXPECT_GT(maxSeen, 32000);
  // The classic sequence of the C library's reference generator from seed 1.
  ORandomGenerator c(1);
  EXPECT_EQ(16838, c.Next());
  EXPECT_EQ(5758, c.Next());
  EXPECT_EQ(10113, c.Next());
}

TEST(Random, RangesAndStreamsAreIndependent) {
  OSeedRandom(5);
  for (int i = 0; i < 1000; ++i) {
    int v = RandomInRange(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 6);
    float f = Random01();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_EQ(7, RandomInRange(7, 7));
  EXPECT_EQ(7, RandomInRange(7, 2));  // reversed range: no division by zero
  // Cosmetic draws do not move the game stream.
  OSeedRandom(9);
  int first = ORand();
  OSeedRandom(9);
  for (int i = 0; i < 10; ++i) CosmeticRandom01();
  EXPECT_EQ(first, ORand());
}
