/*
 * Builds the game's audio: the manager opens one output device, then creates the effects bank and
 * the music player on it. StartGameAudio publishes them through three global pointers, and
 * StopGameAudio deletes them. CreateSounds and CreateMusic do nothing until a device exists, and
 * the owned objects are deleted before the device. Each manager seeds the shared random numbers
 * once, with LaunchSeed.
 */
#include "audio/osoundmanager.h"

#include <chrono>
#include <cstdio>

#include "audio/omidiperformance.h"
#include "audio/omusicplayer.h"
#include "audio/ooggstream.h"
#include "audio/osoundbank.h"
#include "foundation/orandom.h"
#include "platform/oplatform.h"

namespace {
// One constant serves both the device rate and the rate handed to the prepared music synthesiser,
// so the two agree.
constexpr int kOutputRate = 44100;
}  // namespace

OSoundManager* gSoundManager = nullptr;
OSoundBank* gSoundBank = nullptr;
OMusicPlayer* gMusicPlayer = nullptr;

uint32_t LaunchSeed() {
  using namespace std::chrono;
  // The wall clock differs between launches; the time since boot differs
  // too where the wall clock is set back or stands still.
  uint64_t wall = static_cast<uint64_t>(
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
  uint64_t boot = static_cast<uint64_t>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
  // Multiply-and-xorshift rounds spread each bit of both clocks over the whole word; the last step
  // folds the 64 bits into the 32 that are returned.
  uint64_t x = wall ^ (boot * 0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<uint32_t>(x ^ (x >> 32));
}

OSoundManager::OSoundManager(void* window) : window(window) { OSeedRandom(LaunchSeed()); }

OSoundManager::~OSoundManager() {
  // The bank, the stream and the player hold the device pointer, so they are deleted before the
  // device.
  delete bank;
  delete oggStream;
  delete music;
  bank = nullptr;
  oggStream = nullptr;
  music = nullptr;
  delete device;
  device = nullptr;
}

bool OSoundManager::Init() {
  if (device) return false;
  if (!AudioSucceeded(OpenDevice(2, kOutputRate, 16))) {
    // A device without output would only hold the effects and the music in
    // memory: without one the game is silent.
    delete device;
    device = nullptr;
    platform::ShowMessageBox("Error initializing DirectSound", "Rer Evizir",
                             platform::kMessageOk | platform::kMessageError);
    return false;
  }
  return true;
}

OStatus OSoundManager::OpenDevice(int channels, int rate, int bits) {
  OStatus s = OAudioDevice::Create(&device);
  if (!AudioSucceeded(s)) return s;
  s = device->SetCooperativeLevel(window, 2);
  if (!AudioSucceeded(s)) return s;
  return SetPrimaryBufferFormat(channels, rate, bits);
}

OStatus OSoundManager::SetPrimaryBufferFormat(int channels, int rate, int bits) {
  if (!device) return kAudioNotInitialised;
  return device->SetOutputFormat(channels, rate, bits);
}

OSoundBank* OSoundManager::CreateSounds(int count, const char* folder) {
  if (!device) return nullptr;
  // Only the first call creates the bank; later calls return it and ignore count and folder.
  if (!bank) {
    bank = new OSoundBank(device, window, folder);
    bank->Load(count);
  }
  return bank;
}

OMusicPlayer* OSoundManager::CreateMusic(int count, const char* folder) {
  if (!device) return nullptr;
  if (!music) {
    music = new OMusicPlayer(device, window, folder);
    if (!music->Init(count)) {
      // A player that fails to start is deleted, so a later call tries again.
      delete music;
      music = nullptr;
    }
  }
  return music;
}

OSoundManager* StartGameAudio(void* window, const OAudioSettings& settings) {
  // Stopping first makes a second start replace the previous manager rather than leak it.
  StopGameAudio();
  gSoundManager = new OSoundManager(window);
  // The result is not checked: without a device, both Create calls below return null and the
  // globals stay null.
  gSoundManager->Init();
  gSoundBank = gSoundManager->CreateSounds(settings.effects, settings.folder);
  gMusicPlayer = gSoundManager->CreateMusic(settings.pieces, settings.folder);
  // Without music a synthesiser read ahead would only take memory.
  DropPreparedMusicSynthesiser();
  if (gSoundBank) {
    gSoundBank->SetVolume(settings.soundVolume);
    gSoundBank->SetEnabled(settings.soundOn);
  }
  if (gMusicPlayer) gMusicPlayer->SetVolume(settings.musicVolume);
  return gSoundManager;
}

void PrepareGameAudio(const OAudioSettings& settings) {
  // The first piece the game plays: the menu music.
  char piece[OMusicPlayer::kMaxFolder + 32];
  // A null folder gives the bare name 0.mid.
  std::snprintf(piece, sizeof(piece), "%s0.mid", settings.folder ? settings.folder : "");
  PrepareMusicSynthesiser(kOutputRate, OMusicPlayer::kPerformanceChannels, piece);
}

void StopGameAudio() {
  gSoundBank = nullptr;
  gMusicPlayer = nullptr;
  delete gSoundManager;
  gSoundManager = nullptr;
}
