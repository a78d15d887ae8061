/*
 * Runs the numbered MIDI pieces on one active player. Init claims gActiveMusicPlayer, starts a
 * notification thread that waits on an OMusicEvent, and creates the performance that signals that
 * event. Play loads "<folder><n>.mid" into a segment and starts it; when that segment ends, the
 * thread's HandleNotifications plays the current piece again. Play, Stop, IsPlaying, SetVolume and
 * the handler take gMusicLock, and each checks that this player is still the active one. Shutdown
 * undoes Init in reverse order: segment, thread, performance, event, then the active slot.
 */
#include "audio/omusicplayer.h"

#include <cstdio>
#include <vector>

#include "foundation/olog.h"
#include "foundation/orandom.h"
#include "platform/oplatform.h"

// Claimed by Init with a compare-and-swap, so only one player at a time owns a notification thread
// and a performance; cleared at the end of Shutdown.
std::atomic<OMusicPlayer*> gActiveMusicPlayer{nullptr};
// Recursive because the handler, which runs under this lock on the notification thread, calls
// Play, and Play takes the lock again.
std::recursive_mutex gMusicLock;

namespace {
enum { kPathTypeDynamicStereo = 8 };

// The notification thread: waits on the player's event and its own queue,
// and handles the notifications under gMusicLock until it is told to quit.
void MusicNotifyThread(OMusicEvent* event) {
  bool quit = false;
  while (!quit) {
    // kSignalled when the performance has set the event given through SetNotificationHandle,
    // kMessage when PostQuit has queued the quit request.
    int woke = event->Wait();
    if (woke == OMusicEvent::kSignalled) {
      std::lock_guard<std::recursive_mutex> hold(gMusicLock);
      // Read under the lock, so a player whose segment Shutdown has already deleted is skipped.
      OMusicPlayer* player = gActiveMusicPlayer.load();
      if (player && player->segment) player->HandleNotifications();
    } else {
      quit = event->TakeMessages();
    }
  }
}
}  // namespace

OMusicPlayer::OMusicPlayer(OAudioDevice* device, void* window, const char* folder)
    : device(device), window(window) {
  // snprintf cuts the prefix to the 1023 characters the array holds and ends it with a terminator.
  std::snprintf(this->folder, sizeof(this->folder), "%s", folder ? folder : "MIDI\\");
}

OMusicPlayer::~OMusicPlayer() {
  Shutdown();
  // Init stopped before the player became active.
  if (thread.joinable()) {
    event->PostQuit();
    thread.join();
  }
  delete event;
  event = nullptr;
}

bool OMusicPlayer::Init(int count) {
  OMusicPlayer* none = nullptr;
  // An early refusal before anything is allocated; the compare-and-swap below makes the real
  // decision.
  if (gActiveMusicPlayer.load()) return false;
  trackCount = count;
  // The event must exist before the thread starts, because the thread waits on it at once.
  event = new OMusicEvent("MIDI Event");
  try {
    // std::thread throws when no thread can be started; the event is then left for the destructor
    // to delete.
    thread = std::thread(MusicNotifyThread, event);
  } catch (...) {
    return false;
  }
  if (!gActiveMusicPlayer.compare_exchange_strong(none, this)) {
    // Another player became active meanwhile: end our thread again.
    event->PostQuit();
    thread.join();
    return false;
  }
  if (!AudioSucceeded(CreateInterfaces(kPerformanceChannels, kPathTypeDynamicStereo))) return false;
  performance->SetNotificationHandle(event);
  SetSearchFolder(folder);
  return true;
}

OStatus OMusicPlayer::CreateInterfaces(int pchannels, int pathType) {
  OStatus s = OMidiPerformance::Create(device, pchannels, &performance);
  if (!AudioSucceeded(s)) {
    if (s == kAudioNoDriver || s == kAudioNotInitialised)
      ErrorBox("Warning: No sound card found!");
    else
      ErrorBox("Cannot Init Audio System!");
    return s;
  }
  return kAudioOk;
}

void OMusicPlayer::SetSearchFolder(const char* folder) {
  if (!performance) return;
  std::snprintf(searchFolder, sizeof(searchFolder), "%s", folder ? folder : "");
}

OStatus OMusicPlayer::CreateSegmentFromFile(OMusicSegment** out, const char* path, bool download,
                                            bool isMidi) {
  // With a bad argument, *out is left untouched.
  if (!out || !path || !performance) return kAudioInvalidArg;
  *out = nullptr;
  std::vector<unsigned char> file;
  if (!platform::ReadWholeFile(path, &file)) return kAudioLoaderFailedOpen;
  OMidiFileInfo info;
  std::vector<OMidiEvent> events;
  if (!ReadMidiFileInfo(file.data(), file.size(), &info, &events)) {
    ErrorBox("Unable to load object from file");
    return kAudioFail;
  }
  *out = new OMusicSegment(performance, std::move(events), info);
  if (download) return (*out)->Download(nullptr);
  return kAudioOk;
}

void OMusicPlayer::Play(int n) {
  std::lock_guard<std::recursive_mutex> hold(gMusicLock);
  // Numbers at or above the count are dropped here; negative numbers are handled below.
  if (gActiveMusicPlayer.load() != this || n >= trackCount) return;
  if (n < 0) {
    if (trackCount <= 0) return;
    // A piece other than the one playing, when there is another. The draw
    // changes nothing in play, so it comes from the cosmetic stream.
    int r;
    // Example: with trackCount 3 and current 1, draws repeat until r is 0 or 2. With a single
    // piece the first draw, 0, is taken even if it is the piece playing.
    do {
      r = CosmeticRandomInRange(0, 32767) % trackCount;
    } while (r == current && trackCount != 1);
    n = r;
  }
  current = n;
  char path[kMaxFolder + 32];
  // Example: folder "MIDI\" and n 3 give "MIDI\3.mid". The buffer leaves 32 characters past the
  // longest folder for the number and the extension.
  std::snprintf(path, sizeof(path), "%s%d.mid", folder, n);
  // The old segment is stopped at once and freed before the new file is read, so a failed load
  // leaves no piece loaded.
  if (segment) {
    segment->Stop(0);
    delete segment;
    segment = nullptr;
  }
  if (!AudioSucceeded(CreateSegmentFromFile(&segment, path, true, true))) {
    delete segment;
    segment = nullptr;
    return;
  }
  // Only a lone piece repeats inside its segment, for ever. With several pieces, each plays once
  // and its end notification replays it through HandleNotifications.
  OStatus s = segment->SetRepeats(autoRepeat && trackCount == 1 ? uint32_t{kRepeatInfinite} : 0u);
  if (AudioSucceeded(s)) segment->Play(kSegmentBeat, nullptr);
}

void OMusicPlayer::Stop() {
  std::lock_guard<std::recursive_mutex> hold(gMusicLock);
  if (gActiveMusicPlayer.load() != this || !segment) return;
  segment->Stop(kSegmentBeat);
}

bool OMusicPlayer::IsPlaying() {
  std::lock_guard<std::recursive_mutex> hold(gMusicLock);
  return gActiveMusicPlayer.load() == this && segment && segment->IsPlaying();
}

void OMusicPlayer::SetVolume(int v) {
  std::lock_guard<std::recursive_mutex> hold(gMusicLock);
  if (gActiveMusicPlayer.load() != this) return;
  // The unsigned cast also rejects negative values; for example, -1 becomes 4294967295.
  if (static_cast<unsigned>(v) > 10000u) return;
  if (v == volume) return;
  volume = v;
  // volume is recorded even without a performance, so a later call with the same value is ignored.
  if (performance) performance->SetMasterVolume(MusicAttenuation(v));
}

OStatus OMusicPlayer::HandleNotifications() {
  OMusicNotification n;
  // Drains every waiting notification. A notification for a segment that has since been replaced
  // is dropped, because its serial no longer matches.
  while (performance && performance->GetNotification(&n) == kAudioOk) {
    // A piece without length ends as soon as it starts: loading it again
    // would only repeat that with every mixed block.
    if (n.option == kNotificationSegmentEnd && segment && n.segment == segment->Serial() &&
        autoRepeat && segment->LengthTicks() > 0) {
      // Loads the same piece from its file again and starts it.
      Play(current);
    }
  }
  return kAudioOk;
}

void OMusicPlayer::Shutdown() {
  // A player that never became active has nothing here to undo.
  if (gActiveMusicPlayer.load() != this) return;
  {
    std::lock_guard<std::recursive_mutex> hold(gMusicLock);
    if (segment) {
      segment->Stop(0);
      delete segment;
      segment = nullptr;
    }
  }
  // Joined after leaving gMusicLock: the thread may be waiting for that lock, and holding it here
  // would block both threads.
  if (thread.joinable()) {
    event->PostQuit();
    thread.join();
  }
  // The performance is deleted only after the thread has ended, because the handler calls into it.
  if (performance) {
    performance->StopAll();
    delete performance;
    performance = nullptr;
  }
  delete event;
  event = nullptr;
  // Cleared last, so another player's Init cannot succeed while this player's resources still
  // exist.
  gActiveMusicPlayer.store(nullptr);
  trackCount = 0;
}
