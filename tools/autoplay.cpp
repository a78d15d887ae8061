// autoplay: plays the game's levels with the rules alone (no window, no
// sound), the demo player aiming and a fixed frame step, and checks the
// game's invariants every frame. A development tool.
//
//   autoplay --kind K --level N --seed S [--frames F] [--count C]
//            [--step MS] [--config FILE]
//
// K: 0 strategy, 1 arcade. Plays from level N (counted from 0) until the game
// is lost, the last level is won, C levels have ended or F frames have run.
// Prints one line per level end:
//   level N won|lost score S shots T frames F
// and a final line:
//   end levels L won W lost X score S frames F ok|broken: <what>
// Exit status: 0 when no invariant broke, 1 when one did, 2 on a usage error.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/rules/gautoplay.h"
#include "game/rules/ggame.h"
#include "game/rules/glevelconfig.h"
#include "platform/oplatform.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: autoplay --kind K --level N --seed S [--frames F] [--count C] [--step MS] "
               "[--config FILE]\n");
  return 2;
}

bool ParseLong(const char* text, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!text[0] || *end) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  GAutoPlay::Options o;
  std::string configPath = "DATA/bubbles.cfg";
  bool haveKind = false, haveLevel = false, haveSeed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    long n = 0;
    if (a == "--config") {
      configPath = v;
      continue;
    }
    if (a == "--step") {
      char* end = nullptr;
      o.step = std::strtod(v, &end);
      if (*end || !(o.step > 0.0) || o.step > 100.0) return Usage();
      continue;
    }
    if (!ParseLong(v, &n)) return Usage();
    if (a == "--kind" && (n == 0 || n == 1)) {
      o.kind = static_cast<int>(n);
      haveKind = true;
    } else if (a == "--level" && n >= 0 && n < 100000) {
      o.level = static_cast<int>(n);
      haveLevel = true;
    } else if (a == "--seed" && n >= 0 && n <= 0xFFFFFFFFL) {
      o.seed = static_cast<uint32_t>(n);
      haveSeed = true;
    } else if (a == "--frames" && n > 0) {
      o.frames = n;
    } else if (a == "--count" && n >= 0 && n < 100000) {
      o.count = static_cast<int>(n);
    } else {
      return Usage();
    }
  }
  if (!haveKind || !haveLevel || !haveSeed) return Usage();

  GLevelConfig config;
  config.Load(configPath.c_str());  // ends the process with 255 when it cannot
  if (o.level >= config.NumLevelsOf(o.kind)) {
    std::fprintf(stderr, "autoplay: kind %d has %d levels\n", o.kind, config.NumLevelsOf(o.kind));
    return 2;
  }

  // A lost game deletes its saved game: keep that away from real ones.
  char folder[] = "/tmp/autoplay.XXXXXX";
  if (!mkdtemp(folder)) {
    std::perror("autoplay: mkdtemp");
    return 1;
  }
  GGame::saveFolder = std::string(folder) + "/";

  GAutoPlay play(&config);
  const bool ok = play.Run(o, [](const GAutoPlay::LevelEnd& e) {
    std::printf("level %d %s score %d shots %d frames %ld\n", e.level, e.won ? "won" : "lost", e.score, e.shots,
                e.frames);
    std::fflush(stdout);
  });
  std::printf("end levels %d won %d lost %d score %d frames %ld %s%s%s\n", play.LevelsWon() + play.LevelsLost(),
              play.LevelsWon(), play.LevelsLost(), play.FinalScore(), play.FramesRun(), ok ? "ok" : "broken: ",
              ok ? "" : play.Problem().c_str(), play.OutOfFrames() ? " (out of frames)" : "");
  platform::RemoveFile(GGame::saveFolder + "game0.sav");
  platform::RemoveFile(GGame::saveFolder + "game1.sav");
  platform::RemoveFile(GGame::saveFolder + "tmp.sav");
  rmdir(folder);
  return ok ? 0 : 1;
}
