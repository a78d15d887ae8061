// What a test program does after its last test: ends SDL's timer and audio
// (the subsystems that run threads) and checks that the process is down to its main thread, so that
// nothing is running when the process exits and the leak checker stops every
// thread to scan memory. A thread left behind fails the program and is named.
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> ThreadNames() {
  std::vector<std::string> names;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      names.push_back(name.empty() ? e->d_name : name);
    }
    closedir(d);
  }
  return names;
}

// Before anything opens the graphics stack: the software renderer draws on
// the calling thread and keeps no shader-cache thread (the game itself keeps
// its threads). The synthesiser's worker pool is sized when its library loads,
// before this runs: OMP_NUM_THREADS=1 comes from CTest's environment.
[[maybe_unused]] const bool kQuietLibraries = [] {
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  return true;
}();

class EndOfProgram : public ::testing::Environment {
 public:
  void TearDown() override {
    // Video stays up: quitting it unloads the system's GL library, and what
    // that library leaks could then no longer be told apart from our leaks.
    SDL_QuitSubSystem(SDL_INIT_TIMER | SDL_INIT_AUDIO);
    // A thread told to stop may take a moment to be gone.
    std::vector<std::string> names = ThreadNames();
    for (int i = 0; i < 200 && names.size() > 1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      names = ThreadNames();
    }
    std::string list;
    for (const std::string& n : names) list += " " + n;
    EXPECT_EQ(names.size(), 1u) << "threads still running after the last test:" << list;
  }
};

[[maybe_unused]] ::testing::Environment* const kEndOfProgram =
    ::testing::AddGlobalTestEnvironment(new EndOfProgram);

}  // namespace
