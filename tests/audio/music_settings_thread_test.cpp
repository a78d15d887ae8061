// The music's read-ahead thread never makes the synthesiser's settings:
// making them asks SDL for its sound output devices, and that must not run
// beside the main thread opening or closing the output (the two once hung,
// the thread on an SDL audio lock while a failed open was being undone).
#include <dlfcn.h>
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio/omidiperformance.h"

namespace {
std::atomic<bool> gWatching{false};
std::thread::id gWatchedThread;
std::atomic<int> gOnWatchedThread{0};
std::atomic<int> gElsewhere{0};
}  // namespace

// Every settings object the audio code makes comes through here.
extern "C" fluid_settings_t* new_fluid_settings(void) {
  using Make = fluid_settings_t* (*)(void);
  static const Make real = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "new_fluid_settings"));
  if (gWatching) ++(std::this_thread::get_id() == gWatchedThread ? gOnWatchedThread : gElsewhere);
  return real ? real() : nullptr;
}

TEST(MusicReadAhead, MakesTheSynthesiserSettingsOnTheCallingThread) {
  if (FindSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font";
  gWatchedThread = std::this_thread::get_id();
  gOnWatchedThread = 0;
  gElsewhere = 0;
  gWatching = true;
  PrepareMusicSynthesiser(44100, 2);
  DropPreparedMusicSynthesiser();  // waits for the thread to end
  gWatching = false;
  EXPECT_EQ(gOnWatchedThread.load(), 1);
  EXPECT_EQ(gElsewhere.load(), 0);
}
