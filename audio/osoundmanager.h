// The audio of the game: opens the output device for the main window and
// owns the effects bank, the music player and the optional Ogg stream.
// Without an output device the game runs silent: the bank and the player
// stay null.
#pragma once

#include "audio/oaudiodevice.h"

class OSoundBank;
class OMusicPlayer;
class OOggStream;

// A seed that differs from launch to launch: the wall clock and the time
// since boot, mixed.
uint32_t LaunchSeed();

class OSoundManager {
 public:
  // Seeds the random numbers with LaunchSeed.
  explicit OSoundManager(void* window);
  ~OSoundManager();
  OSoundManager(const OSoundManager&) = delete;
  OSoundManager& operator=(const OSoundManager&) = delete;

  // Opens the output at 2 channels, 44100 Hz, 16 bits; false at once when
  // a device already exists. When the output cannot be opened it shows the
  // error "Error initializing DirectSound", leaves no device and returns
  // false: no effects and no music are loaded then.
  bool Init();
  OStatus OpenDevice(int channels, int rate, int bits);
  OStatus SetPrimaryBufferFormat(int channels, int rate, int bits);
  // The bank, created and loaded with count effects on the first call.
  // Null without a device.
  OSoundBank* CreateSounds(int count, const char* folder);
  // The music player, created and initialised on the first call; null
  // without a device or when it cannot start.
  OMusicPlayer* CreateMusic(int count, const char* folder);

  OAudioDevice* device = nullptr;  // owned
  OOggStream* oggStream = nullptr;  // owned; never set by the game
  OSoundBank* bank = nullptr;       // owned
  OMusicPlayer* music = nullptr;    // owned
  void* window = nullptr;
};

extern OSoundManager* gSoundManager;
extern OSoundBank* gSoundBank;
extern OMusicPlayer* gMusicPlayer;

// What the start-up takes from the options record (kept by the shell).
struct OAudioSettings {
  int soundVolume = 10000;  // "iSoundVolume"
  bool soundOn = true;      // "iSound"
  int musicVolume = 10000;  // "iMusicVolume"
  const char* folder = "SOUNDS\\";
  int effects = 46;
  int pieces = 6;
};

// The audio start-up of the main window: the manager on the window, the
// output opened (its failure only shows its message), the effects and the
// music loaded, then the volumes and the effects switch applied. Sets
// gSoundManager, gSoundBank and gMusicPlayer (the last two null without an
// output device) and returns the manager. The first music piece is chosen
// by the caller afterwards.
OSoundManager* StartGameAudio(void* window, const OAudioSettings& settings);
// Deletes the manager with everything it owns and clears the three pointers.
void StopGameAudio();
// Reads the music's sound font and the instruments of the first piece
// ("<folder>0.mid") ahead, on a thread of its own, for the music that
// StartGameAudio starts later with the same settings
// (PrepareMusicSynthesiser); the start-up calls it before the window opens,
// so that they are read while the first screens show. Without an output
// device StartGameAudio lets them go.
void PrepareGameAudio(const OAudioSettings& settings);
