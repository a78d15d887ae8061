/*
 * Batches drawn frames per screen and appends them as one line to the file named by
 * FRL_FRAME_STATS. A line is written when the screen name changes or a second has passed. Note
 * flushes the pending batch first, so timed-step lines fall in order. The destructor writes the
 * last batch.
 */
#include "game/shell/gframestats.h"

#include <chrono>
#include <cstdlib>

#include "game/shell/gscreenresult.h"

namespace {

double WallMs() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

GFrameStats::GFrameStats() {
  const char* path = std::getenv("FRL_FRAME_STATS");
  if (path && *path) file_ = std::fopen(path, "a");
}

GFrameStats::~GFrameStats() {
  Flush();
  if (file_) std::fclose(file_);
}

void GFrameStats::Frame(const char* screen) {
  if (!file_) return;
  const double now = WallMs();
  // Comparing the std::string with the C string compares text, so only a different name or 1000 ms
  // since the batch's first frame ends a batch. The frame that ends it then starts the next one.
  if (frames_ > 0 && (screen_ != screen || now - start_ >= 1000.0)) Flush();
  if (frames_ == 0) {
    screen_ = screen;
    start_ = now;
  }
  ++frames_;
}

void GFrameStats::Note(const char* what, double ms) {
  if (!file_) return;
  Flush();
  std::fprintf(file_, "# %s %.1f\n", what, ms);
  std::fflush(file_);
}

void GFrameStats::Flush() {
  if (!file_ || frames_ == 0) return;
  const double now = WallMs();
  // The first column is the flush time. The last column is the span from the batch's first frame
  // to now.
  std::fprintf(file_, "%.0f %s %d %.1f\n", now, screen_.c_str(), frames_, now - start_);
  std::fflush(file_);
  frames_ = 0;
}

const char* FrameStatsScreenName(int id) {
  switch (id) {
    case kShowLogo: return "logo";
    case kShowIntro: return "intro";
    case kShowMainMenu:
    case kShowMenuQuiet: return "menu";
    case kShowOptions: return "options";
    case kShowTopTen:
    case kShowTopTenHighlighted: return "top10";
    case kShowHelp: return "help";
    case kShowPickGame: return "pick-game";
    case kShowQuitQuestion: return "quit";
    case kShowMap: return "map";
    case kShowHiScoreEntry: return "hi-score";
    default: return "screen";
  }
}
