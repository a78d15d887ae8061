// Random choices shared by the rules, drawn from the game stream.
#pragma once

#include <vector>

// A uniformly random entry of the list (rand() modulo its length). An empty
// list draws nothing and gives `none`.
int ChooseFromList(const std::vector<int>& list, int none);
int ChooseFromList(const int* list, int length, int none);

// Walks the weights in order with a running bound and answers the index of
// the first whose bound exceeds r, or -1 when none does (r at or beyond the
// sum).
int ChooseByWeight(const int* weights, int count, int r);
