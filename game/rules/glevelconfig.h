// The level configuration "DATA/bubbles.cfg": one enciphered property set
// holding the field size of each game kind ("mode%d") and the keys of every
// level ("mode%d.level%d.<key>"). Loaded once; the game, the grid and the
// level map read the level selected last.
#pragma once

#include <string>
#include <vector>

#include "foundation/opropertyset.h"

class GBubble;
class GGridEffects;
class GHint;

// The fish swimming in every level, whatever the file says.
constexpr int kLevelFishCount = 3;

class GLevelConfig {
 public:
  GLevelConfig() = default;

  // Reads and deciphers the file. A missing, damaged or wrongly enciphered
  // file, or one without a usable field (no cell pitch, a mode with levels
  // but fewer than 6 rows or no columns), shows "Can not open file
  // bubbles.cfg!", logs "Can not read data/bubbles.cfg" and ends the process
  // with code 255 (platform::ExitProcess).
  void Load(const char* path = "DATA/bubbles.cfg");
  // Takes the text form directly (tests, tools); false when it does not parse.
  bool LoadFromText(const std::string& text);

  // Stores both; the section becomes "mode%d.level%d"; reads num_levels and
  // the title.
  void SelectLevel(int mode, int level);
  int GetNumLevels() const { return num_levels; }
  // "mode%d.num_levels" of any mode, without changing the selection.
  int NumLevelsOf(int mode);
  bool IsBonusLevel();
  const std::string& GetTitle() const { return title; }
  int GetMode() const { return mode; }
  int GetLevel() const { return level; }

  // Keys outside the levels.
  float GetGridDistance();
  int GetFieldW(int mode);
  int GetFieldH(int mode);

  // Typed reads of the selected level's keys; the suffix begins with a dot.
  int LevelInt(const char* suffix, int def);
  float LevelFloat(const char* suffix, float def);
  std::string LevelString(const char* suffix, const std::string& def);
  // Empties out, then appends the items when the key is there.
  void LevelIntList(const char* suffix, std::vector<int>* out);
  void LevelFloatList(const char* suffix, std::vector<double>* out);

  // The level's rocks: new GRock objects of `owner` at their places (not yet
  // in a cell); appended to out, owned by the caller.
  void ReadRocks(std::vector<GBubble*>* out, GGridEffects* owner);
  // The level's hints with their models. A model that cannot be read shows
  // "Some files are corrupted! Please reinstall the game!" and ends the
  // process with code 255.
  void ReadHints(std::vector<GHint*>* out);

  OPropertySet& Store() { return store; }

 private:
  std::string Key(const char* suffix) const { return section + suffix; }
  [[noreturn]] void Fail(const char* detail);

  std::string title;
  int level = 0;
  int mode = 0;
  int num_levels = 0;
  OPropertySet store;
  std::string section = "mode0.level0";
};
