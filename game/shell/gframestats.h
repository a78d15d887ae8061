// Frame statistics for measuring runs: when the environment names a file in
// FRL_FRAME_STATS, the main window appends one line per second and one at
// every change of screen:
//   <wall-clock ms since the epoch> <screen> <frames since the last line> <ms covered>
// The screen is the name of what the frame showed ("logo", "intro", "menu",
// "play", ...). Timed steps add "# <what> <ms>". Nothing is written without
// the variable.
#pragma once

#include <cstdio>
#include <string>

class GFrameStats {
 public:
  GFrameStats();
  ~GFrameStats();
  GFrameStats(const GFrameStats&) = delete;
  GFrameStats& operator=(const GFrameStats&) = delete;

  bool Enabled() const { return file_ != nullptr; }
  // One frame of `screen` has been drawn.
  void Frame(const char* screen);
  // A line "# <what> <ms>" for a timed step (the asset load).
  void Note(const char* what, double ms);
  // Writes what is pending.
  void Flush();

 private:
  std::FILE* file_ = nullptr;
  std::string screen_;
  double start_ = 0.0;
  int frames_ = 0;
};

// The name the statistics use for a screen id.
const char* FrameStatsScreenName(int screenId);
