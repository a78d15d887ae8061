// Random choices from lists and weights.
#include <gtest/gtest.h>

#include "foundation/orandom.h"
#include "game/rules/gchoose.h"

// Checks the random choice helpers. ChooseFromList returns the given default without drawing on an
// empty list, and otherwise the entry at ORand() modulo the length. ChooseByWeight returns the
// first index whose running weight sum exceeds r, or -1. RandomInRange gives 0 for an empty range.
TEST(ChooseFromList, EmptyListDrawsNothing) {
  GameRandom().Seed(5);
  EXPECT_EQ(ChooseFromList(std::vector<int>{}, 13), 13);
  EXPECT_EQ(ChooseFromList(nullptr, 4, -1), -1);
  EXPECT_EQ(GameRandom().State(), 5u);  // no draw was made
}

TEST(ChooseFromList, TakesTheEntryAtRandModuloLength) {
  std::vector<int> list{4, 7, 9};
  GameRandom().Seed(21);
  int r = ORand();
  GameRandom().Seed(21);
  EXPECT_EQ(ChooseFromList(list, -1), list[r % 3]);
  for (int i = 0; i < 100; ++i) {
    int c = ChooseFromList(list, -1);
    EXPECT_TRUE(c == 4 || c == 7 || c == 9);
  }
}

TEST(ChooseByWeight, FirstBoundAboveR) {
  const int w[] = {10, 0, 5, 20};
  struct Row {
    int r, index;
  } rows[] = {{0, 0}, {9, 0}, {10, 2}, {14, 2}, {15, 3}, {34, 3}, {35, -1}, {100, -1}};
  // The running sums are 10, 10, 15 and 35. For r = 10, index 1 is skipped because its bound of 10
  // is not above r, so the choice lands on 2. For r = 35 no bound is above r, so the result is -1.
  for (const Row& row : rows) EXPECT_EQ(ChooseByWeight(w, 4, row.r), row.index) << row.r;
  const int zero[] = {0, 0};
  EXPECT_EQ(ChooseByWeight(zero, 2, 0), -1);
  EXPECT_EQ(ChooseByWeight(nullptr, 0, 0), -1);
}

TEST(RandomInRange, ZeroSumNeverDividesByZero) {
  // The weight draws are RandomInRange(0, sum): a sum of 0 gives 0.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RandomInRange(0, 0), 0);
  EXPECT_EQ(RandomInRange(0, -5), 0);
}
