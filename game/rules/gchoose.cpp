/*
 * Draws list entries and weighted indices from the game's random stream; for example, weights {2,
 * 3} with r 4 give running bounds 2 and then 5, so the answer is index 1.
 */
#include "game/rules/gchoose.h"

#include "foundation/orandom.h"

int ChooseFromList(const int* list, int length, int none) {
  if (!list || length <= 0) return none;
  return list[ORand() % length];
}

int ChooseFromList(const std::vector<int>& list, int none) {
  return ChooseFromList(list.data(), static_cast<int>(list.size()), none);
}

int ChooseByWeight(const int* weights, int count, int r) {
  long bound = 0;
  for (int i = 0; i < count; ++i) {
    bound += weights[i];
    if (bound > r) return i;
  }
  return -1;
}
