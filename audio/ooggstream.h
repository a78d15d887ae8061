// An optional streaming player: one Ogg Vorbis stream decoded into a looping
// buffer of the output device, which a worker thread refills as it plays.
// The game itself never creates one.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/oaudiodevice.h"

class OMusicEvent;
struct OggVorbis_File;

// Decodes the stream to 16-bit signed little-endian PCM.
class OOggDecoder {
 public:
  OOggDecoder() = default;
  ~OOggDecoder();
  OOggDecoder(const OOggDecoder&) = delete;
  OOggDecoder& operator=(const OOggDecoder&) = delete;

  // Opens the file (resolved case-insensitively); false when it cannot be
  // opened, is no Ogg Vorbis stream, or has more than two channels.
  bool Open(const char* path);
  OStatus Rewind();
  // Decodes up to length bytes into dest; *count gets the bytes decoded
  // (fewer at the end of the stream or on a decoding error). A damaged page
  // is skipped and the decoding goes on behind it.
  enum { kMaxHoles = 64 };  // gaps in a row before a read gives up
  OStatus Read(unsigned char* dest, uint32_t length, uint32_t* count);
  void Close();

  OWaveFormat* format = nullptr;         // owned
  OggVorbis_File* vorbisFile = nullptr;  // owned
  bool open = false;
};

// The streaming buffer and its positions.
class OStreamBuffer {
 public:
  OStreamBuffer() = default;
  ~OStreamBuffer();
  OStreamBuffer(const OStreamBuffer&) = delete;
  OStreamBuffer& operator=(const OStreamBuffer&) = delete;

  // S_OK (kAudioOk) with restored set when the buffer had been lost,
  // kAudioFalse when it had not.
  OStatus Restore(bool* restored);
  // Fills the whole buffer from the start of the stream; with repeat a
  // short stream is repeated, without it the rest is silence.
  OStatus Fill(bool repeat);
  OStatus Reset();
  OStatus Stop();
  // Refills the part that has been played since the last call. Without
  // repeat, silence follows the end of the stream and the buffer stops once
  // the end has been played.
  OStatus Update(bool repeat);

  OAudioBuffer* buffer = nullptr;  // owned
  uint32_t bufferSize = 0;
  OOggDecoder* decoder = nullptr;  // owned
  uint32_t lastPlayPosition = 0;
  uint32_t playProgress = 0;
  uint32_t notifySize = 0;
  uint32_t nextWriteOffset = 0;
  bool fillNextWithSilence = false;

 private:
  void Silence(unsigned char* p, uint32_t n);
  uint32_t silentBytes_ = 0;
};

class OOggStream {
 public:
  OOggStream() = default;
  ~OOggStream();
  OOggStream(const OOggStream&) = delete;
  OOggStream& operator=(const OOggStream&) = delete;

  // Opens the file on the device with a buffer of about bufferMs of sound,
  // and starts the worker; false when the file cannot be decoded, the
  // buffer cannot be made, or another stream is active.
  bool Open(OAudioDevice* device, const char* path, bool loop, int bufferMs = 1000);
  // Plays from the start of the stream.
  bool Play();
  void Stop();
  void Close();

  bool playing = false;
  bool loop = false;
  OStreamBuffer* streamBuffer = nullptr;  // owned
  OMusicEvent* event = nullptr;           // owned
  std::thread thread;
};

extern std::atomic<OOggStream*> gActiveOggStream;
// Held by the worker while it refills the buffer, and by Play and Stop.
extern std::mutex gOggLock;
