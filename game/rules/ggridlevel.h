// The level the grid fills and feeds: typed reads of the selected level's
// keys and the level's rocks and hints. The game hands the grid one (it
// forwards to its level configuration); tests hand it a small fake.
#pragma once

#include <vector>

class GBubble;
class GHint;

class GGridLevel {
 public:
  virtual ~GGridLevel() = default;
  // Typed reads of the selected level's keys (the suffix begins with a dot,
  // as ".bonus_coeff"); a missing key gives the default.
  virtual int LevelInt(const char* suffix, int def) = 0;
  virtual float LevelFloat(const char* suffix, float def) = 0;
  // Empties out, then appends the list's items when the key is there.
  virtual void LevelIntList(const char* suffix, std::vector<int>* out) = 0;
  // Appends the level's rocks (new, not placed yet) and hints; the caller
  // owns them.
  virtual void ReadRocks(std::vector<GBubble*>* rocks) = 0;
  virtual void ReadHints(std::vector<GHint*>* hints) = 0;
};
