// The sound output of the game: one output device with a software mixer of
// sound buffers, each with its own PCM format, a volume in hundredths of a
// decibel (0 full, -10000 silent) and a pan (-10000 left only .. 10000 right
// only), played once or looping. Stream sources (the MIDI synthesiser) render
// into the same mix. The device plays through SDL's audio output; a detached
// device has no output and is pulled with Mix (offline rendering, tests).
//
// Operations report status codes: negative values are failures.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

using OStatus = int32_t;

enum : OStatus {
  kAudioOk = 0,
  kAudioFalse = 1,
  kAudioFail = static_cast<OStatus>(0x80004005u),
  kAudioOutOfMemory = static_cast<OStatus>(0x8007000Eu),
  kAudioInvalidArg = static_cast<OStatus>(0x80070057u),
  kAudioNotInitialised = static_cast<OStatus>(0x800401F0u),
  kAudioNoDriver = static_cast<OStatus>(0x88780078u),
  kAudioBufferLost = static_cast<OStatus>(0x88780096u),
  kAudioInvalidCall = static_cast<OStatus>(0x88780032u),
};

inline bool AudioSucceeded(OStatus s) { return s >= 0; }

// PCM format record, 16 bytes little-endian as stored in a WAV header.
struct OWaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;

  static OWaveFormat FromBytes(const unsigned char* p);
  // PCM, 1 or 2 channels, 8 or 16 bits, 100..200000 Hz, block align and
  // byte rate consistent with those.
  bool IsPlayablePcm() const;
};

// Buffer status bits.
enum : uint32_t { kBufferPlaying = 1, kBufferLost = 2, kBufferLooping = 4 };
// Play flags.
enum : uint32_t { kPlayLooping = 1 };
// Buffer capabilities.
enum : uint32_t { kBufferCtrlPan = 0x40, kBufferCtrlVolume = 0x80 };

enum { kVolumeMin = -10000, kVolumeMax = 0, kPanLeft = -10000, kPanRight = 10000 };
enum : uint32_t { kBufferSizeMin = 4, kBufferSizeMax = 0x0FFFFFFF };

struct OBufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;
  const OWaveFormat* format = nullptr;
};

class OAudioDevice;

// One secondary buffer. Created by OAudioDevice::CreateSoundBuffer; deleting
// it detaches it from the mixer.
class OAudioBuffer {
 public:
  ~OAudioBuffer();
  OAudioBuffer(const OAudioBuffer&) = delete;
  OAudioBuffer& operator=(const OAudioBuffer&) = delete;

  OStatus GetStatus(uint32_t* status);
  // Makes a lost buffer usable again; its contents are undefined (silence)
  // until it is filled again.
  OStatus Restore();
  // Gives write access to bytes [offset, offset + bytes) of the buffer,
  // split in two parts where the range wraps around its end.
  OStatus Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
               uint32_t* bytes2);
  OStatus Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
  OStatus Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  OStatus Stop();
  OStatus SetCurrentPosition(uint32_t position);
  OStatus GetCurrentPosition(uint32_t* play, uint32_t* write);
  // Hundredths of a decibel, -10000..0.
  OStatus SetVolume(long volume);
  OStatus GetVolume(long* volume);
  // -10000 (left only) .. 10000 (right only).
  OStatus SetPan(long pan);
  OStatus GetPan(long* pan);

  // Called on the mixing thread each time the play position crosses a
  // multiple of every bytes (a streaming buffer's refill signal). Set it
  // before Play; an empty function removes it.
  void SetPositionNotify(uint32_t every, std::function<void()> notify);

  const OWaveFormat& Format() const { return format_; }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }

 private:
  friend class OAudioDevice;
  OAudioBuffer(OAudioDevice* device, const OBufferDesc& desc);
  // Adds frames of this buffer to the stereo float mix; mixer lock held.
  void MixInto(float* stereo, int frames, uint32_t outRate);
  float SampleAt(uint32_t frame, int channel) const;
  void UpdateGains();

  OAudioDevice* device_;
  OWaveFormat format_;
  uint32_t caps_;
  std::vector<unsigned char> data_;
  uint32_t frames_;
  uint64_t position_ = 0;  // frames, 32.32 fixed point
  uint32_t status_ = 0;
  long volume_ = 0;
  long pan_ = 0;
  float gainLeft_ = 1.0f, gainRight_ = 1.0f;
  uint32_t notifyEvery_ = 0;
  std::function<void()> notify_;
};

// A stream that renders into the mix (the MIDI synthesiser). Render is called
// on the mixing thread with the mixer lock held; it adds its stereo frames.
class OAudioSource {
 public:
  virtual ~OAudioSource() = default;
  virtual void Render(float* stereo, int frames) = 0;
};

class OAudioDevice {
 public:
  // Opens the audio system: kAudioNoDriver when there is none. The output
  // starts with the first SetOutputFormat.
  static OStatus Create(OAudioDevice** out);
  // A device without output, pulled by Mix.
  static OAudioDevice* CreateDetached(int channels, int rate, int bits);
  ~OAudioDevice();
  OAudioDevice(const OAudioDevice&) = delete;
  OAudioDevice& operator=(const OAudioDevice&) = delete;

  // Nothing to arbitrate with other programs: accepted and ignored.
  OStatus SetCooperativeLevel(void* window, int level);
  // The format of the mixed output: 1 or 2 channels, 8000..192000 Hz, 8 or
  // 16 bits. Opens (or reopens) the output; buffers keep their contents.
  OStatus SetOutputFormat(int channels, int rate, int bits);
  OStatus CreateSoundBuffer(const OBufferDesc& desc, OAudioBuffer** out);

  // Stops or restarts pulling by the output (no effect when detached).
  void SetOutputPaused(bool paused);
  // Mixes the next frames into out (interleaved in the output format:
  // signed 16-bit, or unsigned 8-bit for an 8-bit output). Every playing
  // buffer and source advances.
  void Mix(void* out, int frames);
  // Marks every buffer lost and silent, as when the output was taken away.
  void LoseBuffers();

  void AddSource(OAudioSource* source);
  void RemoveSource(OAudioSource* source);

  int Channels() const { return channels_; }
  int Rate() const { return rate_; }
  int Bits() const { return bits_; }
  bool HasOutput() const { return output_ != 0; }

  // The mixer lock: held while mixing; buffer operations take it.
  std::mutex& MixerLock() { return lock_; }

 private:
  friend class OAudioBuffer;
  OAudioDevice(int channels, int rate, int bits, bool detached);
  static void OutputCallback(void* self, unsigned char* stream, int length);
  void Unregister(OAudioBuffer* buffer);

  std::mutex lock_;
  std::vector<OAudioBuffer*> buffers_;
  std::vector<OAudioSource*> sources_;
  std::vector<float> mix_;
  int channels_, rate_, bits_;
  bool detached_;
  uint32_t output_ = 0;  // SDL device id, 0 while there is none
  bool paused_ = false;
};

// Effect volume 0..10000 as attenuation: 2000 x log10(v / 10000),
// truncated; 0 gives -10000.
long EffectAttenuation(int volume);
// Music volume 0..10000 as gain: 4000 x log10(v / 10000), truncated; 0
// gives -20000.
long MusicAttenuation(int volume);
// Linear amplitude of an attenuation in hundredths of a decibel; -10000 and
// below are silence.
float AttenuationToGain(long hundredths);
