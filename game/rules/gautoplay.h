// Games played by the rules alone, without a window: the demo player aims,
// a fixed frame step drives the game, a small shell stands in for the
// screens (a won level goes straight on to the next one) and the visuals are
// the headless ones, whose animations end at their next update. Used by the
// development tool "autoplay", the benchmarks and the tests; every frame the
// game's invariants are checked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "game/rules/gseams.h"

class GGame;
class GLevelConfig;

// Empty when the game is in a state its rules can reach, else what is wrong:
// states in range, every cell's bubble coloured and in one cell only, the
// flying bubble in none, the level one of the configuration's, the score not
// negative and the gun holding a colour. Checked every frame of a headless
// game and after every load of a saved game that the tests make.
std::string GCheckGameInvariants(const GGame& game);

// The shell of a headless game: options in a map, screens recorded.
class GHeadlessShell : public GShellHooks {
 public:
  void ShowScreen(int id) override { lastScreen = id; }
  bool IsScreenOpen() override { return false; }
  void SetFrameInterval(double ms, bool idleWait) override {}
  int GetOption(const char* name) override {
    auto it = options.find(name);
    return it == options.end() ? 0 : it->second;
  }
  void SetOption(const char* name, int value) override { options[name] = value; }
  void SetBonusInfo(const std::string& list, int index) override {}

  int lastScreen = -1;  // the screen asked for last, -1 none
  std::map<std::string, int> options;
};

class GAutoPlay {
 public:
  struct Options {
    int kind = 0;             // 0 strategy, 1 arcade
    int level = 0;            // the level to start with
    uint32_t seed = 1;        // the game's random stream
    long frames = 500000;     // frames at most, over all levels
    int count = 0;            // levels to play at most (0: until the game ends)
    double step = 16.0;       // ms per frame
    bool sniper = false;
  };
  struct LevelEnd {
    int level = 0;  // the level number as the game counts it
    bool won = false;
    int score = 0;
    int shots = 0;   // shots in this level
    long frames = 0;  // frames in this level
  };

  explicit GAutoPlay(GLevelConfig* config) : config_(config) {}

  // Plays from the level until the game is lost, the last level is won, the
  // level count is reached or the frames run out. onLevelEnd is called at
  // every won or lost level. True when no invariant broke; otherwise
  // Problem() tells which.
  bool Run(const Options& options, const std::function<void(const LevelEnd&)>& onLevelEnd);

  const std::string& Problem() const { return problem_; }
  long FramesRun() const { return framesRun_; }
  int LevelsWon() const { return won_; }
  int LevelsLost() const { return lost_; }
  int FinalScore() const { return finalScore_; }
  // Whether the run stopped because its frames ran out in the middle of a level.
  bool OutOfFrames() const { return outOfFrames_; }

 private:
  // Empty when the game is sound, else what is wrong.
  std::string CheckInvariants(GGame& game, int* lastScore);

  GLevelConfig* config_;
  std::string problem_;
  long framesRun_ = 0;
  int won_ = 0, lost_ = 0, finalScore_ = 0;
  bool outOfFrames_ = false;
};
