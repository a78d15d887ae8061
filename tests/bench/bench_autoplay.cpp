// Simulated frames per second of a headless game: the rules alone, the demo
// player aiming, a fixed step of 16 ms, from the first level of each kind.
// Reads the built level set next to the benchmark (../game/DATA/bubbles.cfg).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "game/rules/gautoplay.h"
#include "game/rules/ggame.h"
#include "game/rules/glevelconfig.h"
#include "platform/oplatform.h"

namespace {

std::string LevelSetPath() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "DATA/bubbles.cfg";
  std::string path(exe, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/')) + "/../game/DATA/bubbles.cfg";
}

void BM_AutoplayFrames(benchmark::State& state) {
  const std::string path = LevelSetPath();
  if (!platform::FileExists(path)) {
    state.SkipWithError("no level set next to the benchmark");
    return;
  }
  static GLevelConfig config;
  static bool loaded = false;
  if (!loaded) {
    config.Load(path.c_str());
    loaded = true;
  }
  GGame::saveFolder = "/nonexistent-folder/";  // a lost game deletes nothing real
  long frames = 0;
  for (auto _ : state) {
    GAutoPlay play(&config);
    GAutoPlay::Options o;
    o.kind = static_cast<int>(state.range(0));
    o.level = 0;
    o.seed = 1;
    o.frames = 20000;
    const bool ok = play.Run(o, nullptr);
    if (!ok) state.SkipWithError(play.Problem().c_str());
    frames += play.FramesRun();
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AutoplayFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
