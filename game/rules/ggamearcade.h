// The arcade kind: no tries and no pushed rows; the field scrolls down by
// itself at a speed the level gives, faster whenever a colour vanishes, and
// the level is won when the field is clear or the finish-level bonus fires.
#pragma once

#include <vector>

#include "game/rules/ggame.h"

class GGameArcade : public GGame {
 public:
  GGameArcade() = default;
  ~GGameArcade() override = default;

  bool Init(GLevelConfig* config) override;
  bool TickState() override;
  void SetGameState(int s) override;
  void ActivateTurtle(int colour) override;
  void StartLevel(int n) override;
  void ReadLevelSettings() override;

  // The speed step for a number of colours (index colours - 1): the last
  // entry past the end, 0 when there is none.
  double SpeedFor(int index) const { return EntryAt(speed_list, index); }

  std::vector<double> speed_list;  // ".speed_add_lines"
};
