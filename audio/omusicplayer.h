// The music: numbered standard MIDI pieces "<folder><n>.mid" played one at a
// time on the MIDI performance. A piece plays until another is chosen or it
// is stopped: a lone piece repeats by its repeat count, otherwise the end of
// a piece reloads and restarts it from the notification thread.
//
// Two threads use the player: the main thread (Init, Play, Stop, IsPlaying,
// SetVolume, Shutdown) and the notification thread, which handles the end
// notifications while it holds gMusicLock. The main thread's operations take
// the same lock, so they never overlap the handler.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "audio/oaudiodevice.h"
#include "audio/omidiperformance.h"

class OMusicPlayer;

// The one initialised player, null while there is none.
extern std::atomic<OMusicPlayer*> gActiveMusicPlayer;
// Held by the notification thread while it handles notifications, and by
// the main thread's operations.
extern std::recursive_mutex gMusicLock;

class OMusicPlayer {
 public:
  // The channels of the performance Init creates.
  enum { kMaxFolder = 1023, kPerformanceChannels = 128 };

  // folder: the prefix of the file names (at most 1023 characters kept);
  // "MIDI\" when null.
  OMusicPlayer(OAudioDevice* device, void* window, const char* folder);
  ~OMusicPlayer();
  OMusicPlayer(const OMusicPlayer&) = delete;
  OMusicPlayer& operator=(const OMusicPlayer&) = delete;

  // Starts the notification thread and the performance for count pieces;
  // false while another player is active or when the audio cannot start.
  bool Init(int count);
  OStatus CreateInterfaces(int pchannels, int pathType);
  void SetSearchFolder(const char* folder);
  // Plays piece n (0..count-1); a negative n picks another piece at random.
  // A number at or above the count is ignored.
  void Play(int n);
  // Stops the piece at its next beat; it stays loaded.
  void Stop();
  // True while a piece plays and no stop is waiting for its beat.
  bool IsPlaying();
  // 0..10000 as master volume 4000 x log10(v / 10000); other values and the
  // volume already set are ignored.
  void SetVolume(int volume);
  void Shutdown();
  // Loads a piece: kAudioLoaderFailedOpen (silently) when the file cannot be
  // opened; any other failure shows "Unable to load object from file".
  OStatus CreateSegmentFromFile(OMusicSegment** out, const char* path, bool download, bool isMidi);
  // On the notification thread: restarts the current piece at its end.
  OStatus HandleNotifications();

  int trackCount = 0;
  int current = -1;
  bool autoRepeat = true;
  int volume = 10000;
  OMidiPerformance* performance = nullptr;  // owned
  OMusicSegment* segment = nullptr;         // owned; the piece loaded
  OAudioDevice* device = nullptr;           // not owned
  OMusicEvent* event = nullptr;             // owned
  std::thread thread;
  void* window = nullptr;
  char folder[kMaxFolder + 1] = {};
  char searchFolder[kMaxFolder + 1] = {};
};

// A file that cannot be opened.
enum : OStatus { kAudioLoaderFailedOpen = static_cast<OStatus>(0x88781182u) };
