/*
 * A software mixer on SDL audio. The device's SDL output calls OutputCallback, which runs Mix.
 * Under the device lock_, Mix sums every registered buffer and every source into a float stereo
 * block, then clamps it and converts it to the output format. Buffers hold PCM bytes filled
 * through Lock and play according to status bits. Each buffer registers with the device when
 * created and unregisters when destroyed, so every buffer must be deleted before its device.
 * Detached devices open no SDL output and never touch the SDL subsystem, so they mix only when Mix
 * is called directly.
 */
#include "audio/oaudiodevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// mix_ holds 2 * kMixBlock floats, so Mix works in passes of at most 256 frames.
constexpr int kMixBlock = 256;  // frames mixed per pass

// Reads little-endian values byte by byte, whatever the host byte order.
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
}  // namespace

// Reads the 16-byte WAVEFORMAT layout, so p needs at least 16 readable bytes.
OWaveFormat OWaveFormat::FromBytes(const unsigned char* p) {
  OWaveFormat f;
  f.formatTag = Le16(p);
  f.channels = Le16(p + 2);
  f.samplesPerSec = Le32(p + 4);
  f.avgBytesPerSec = Le32(p + 8);
  f.blockAlign = Le16(p + 12);
  f.bitsPerSample = Le16(p + 14);
  return f;
}

// Accepts only PCM (tag 1) whose derived fields agree. For example, 22050 Hz stereo 16-bit needs
// blockAlign 4 and avgBytesPerSec 88200.
bool OWaveFormat::IsPlayablePcm() const {
  if (formatTag != 1) return false;
  if (channels != 1 && channels != 2) return false;
  if (bitsPerSample != 8 && bitsPerSample != 16) return false;
  if (samplesPerSec < 100 || samplesPerSec > 200000) return false;
  if (blockAlign != channels * bitsPerSample / 8) return false;
  return avgBytesPerSec == samplesPerSec * blockAlign;
}

// Turns a 0..10000 volume into hundredths of a decibel: 10000 gives 0, 1000 gives -2000 and 100
// gives -4000.
long EffectAttenuation(int volume) {
  if (volume <= 0) return kVolumeMin;
  return static_cast<long>(2000.0 * std::log10(static_cast<double>(volume) / 10000.0));
}

// Twice the slope of EffectAttenuation, so 1000 gives -4000.
long MusicAttenuation(int volume) {
  if (volume <= 0) return -20000;
  return static_cast<long>(4000.0 * std::log10(static_cast<double>(volume) / 10000.0));
}

// Turns hundredths of a decibel into linear amplitude: -2000 gives 0.1 and -600 gives about 0.5.
float AttenuationToGain(long hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(hundredths) / 2000.0));
}

// ---------------------------------------------------------------------------
// OAudioBuffer
// ---------------------------------------------------------------------------

OAudioBuffer::OAudioBuffer(OAudioDevice* device, const OBufferDesc& desc)
    : device_(device), format_(*desc.format), caps_(desc.flags) {
  // Whole frames only.
  uint32_t bytes = desc.bytes - desc.bytes % format_.blockAlign;
  // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
  data_.assign(bytes, format_.bitsPerSample == 8 ? 0x80 : 0);
  // For example, 1001 bytes at blockAlign 4 keep 1000 bytes, which is 250 frames.
  frames_ = bytes / format_.blockAlign;
}

// Takes the device lock, so the device must still exist.
OAudioBuffer::~OAudioBuffer() { device_->Unregister(this); }

OStatus OAudioBuffer::GetStatus(uint32_t* status) {
  if (!status) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  *status = status_;
  return kAudioOk;
}

OStatus OAudioBuffer::Restore() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  status_ &= ~kBufferLost;
  return kAudioOk;
}

OStatus OAudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                           void** part2, uint32_t* bytes2) {
  if (!part1 || !bytes1) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  if (status_ & kBufferLost) return kAudioBufferLost;
  uint32_t size = Size();
  if (offset >= size || bytes > size || bytes == 0) return kAudioInvalidArg;
  // Wraps like a ring. For example, offset 900 and 200 bytes in a 1000-byte buffer give 100 bytes
  // at 900 and 100 bytes at the start. The pointers go straight into data_, so Unlock has nothing
  // to copy.
  uint32_t first = std::min(bytes, size - offset);
  *part1 = data_.data() + offset;
  *bytes1 = first;
  if (part2) *part2 = first < bytes ? data_.data() : nullptr;
  if (bytes2) *bytes2 = bytes - first;
  return kAudioOk;
}

OStatus OAudioBuffer::Unlock(void*, uint32_t, void*, uint32_t) { return kAudioOk; }

// The position is untouched, so after Stop a buffer resumes where it stopped. Each call sets the
// looping bit again from flags.
OStatus OAudioBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  if (status_ & kBufferLost) return kAudioBufferLost;
  status_ |= kBufferPlaying;
  if (flags & kPlayLooping)
    status_ |= kBufferLooping;
  else
    status_ &= ~kBufferLooping;
  return kAudioOk;
}

OStatus OAudioBuffer::Stop() {
  std::lock_guard<std::mutex> hold(device_->lock_);
  status_ &= ~(kBufferPlaying | kBufferLooping);
  return kAudioOk;
}

OStatus OAudioBuffer::SetCurrentPosition(uint32_t position) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  if (position >= Size() && Size() > 0) return kAudioInvalidArg;
  // The byte offset is truncated to a whole frame and stored as 32.32 fixed point with a zero
  // fraction. For example, 1003 at blockAlign 4 gives frame 250.
  position_ = static_cast<uint64_t>(position / format_.blockAlign) << 32;
  return kAudioOk;
}

OStatus OAudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  // The play and write positions are the same whole-frame byte offset; the fraction is dropped.
  uint32_t at = static_cast<uint32_t>(position_ >> 32) * format_.blockAlign;
  if (play) *play = at;
  if (write) *write = at;
  return kAudioOk;
}

OStatus OAudioBuffer::SetVolume(long volume) {
  // The control must have been requested in the buffer description's flags.
  if (!(caps_ & kBufferCtrlVolume)) return kAudioInvalidCall;
  if (volume < kVolumeMin || volume > kVolumeMax) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  volume_ = volume;
  UpdateGains();
  return kAudioOk;
}

OStatus OAudioBuffer::GetVolume(long* volume) {
  if (!volume) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  *volume = volume_;
  return kAudioOk;
}

OStatus OAudioBuffer::SetPan(long pan) {
  if (!(caps_ & kBufferCtrlPan)) return kAudioInvalidCall;
  if (pan < kPanLeft || pan > kPanRight) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  pan_ = pan;
  UpdateGains();
  return kAudioOk;
}

OStatus OAudioBuffer::GetPan(long* pan) {
  if (!pan) return kAudioInvalidArg;
  std::lock_guard<std::mutex> hold(device_->lock_);
  *pan = pan_;
  return kAudioOk;
}

void OAudioBuffer::SetPositionNotify(uint32_t every, std::function<void()> notify) {
  std::lock_guard<std::mutex> hold(device_->lock_);
  // An empty function turns notification off by setting the interval to 0.
  notifyEvery_ = notify ? every : 0;
  notify_ = std::move(notify);
}

void OAudioBuffer::UpdateGains() {
  float gain = AttenuationToGain(volume_);
  // The pan attenuates the far side only.
  gainLeft_ = gain * (pan_ > 0 ? AttenuationToGain(-pan_) : 1.0f);
  gainRight_ = gain * (pan_ < 0 ? AttenuationToGain(pan_) : 1.0f);
}

float OAudioBuffer::SampleAt(uint32_t frame, int channel) const {
  const unsigned char* p = data_.data() + static_cast<size_t>(frame) * format_.blockAlign;
  // 8-bit samples are unsigned and centred on 128. The second channel starts 1 byte into the frame
  // for 8-bit samples and 2 bytes in for 16-bit ones.
  if (format_.bitsPerSample == 8) return (static_cast<int>(p[channel]) - 128) / 128.0f;
  int16_t s = static_cast<int16_t>(Le16(p + 2 * channel));
  return s / 32768.0f;
}

// Mix calls this with the device lock held. notify_ also runs under that lock, so it must not call
// methods that take lock_.
void OAudioBuffer::MixInto(float* stereo, int frames, uint32_t outRate) {
  if (!(status_ & kBufferPlaying) || (status_ & kBufferLost) || frames_ == 0) return;
  // The step is the ratio of source rate to output rate in 32.32. For example, 11025 into 22050
  // gives 0x80000000, so each source frame spans two output frames with t at 0 and 0.5.
  const uint64_t step = (static_cast<uint64_t>(format_.samplesPerSec) << 32) / outRate;
  const bool stereoSource = format_.channels == 2;
  const bool looping = (status_ & kBufferLooping) != 0;
  const uint64_t end = static_cast<uint64_t>(frames_) << 32;
  for (int i = 0; i < frames; ++i) {
    uint32_t at = static_cast<uint32_t>(position_ >> 32);
    float t = static_cast<float>(static_cast<uint32_t>(position_)) / 4294967296.0f;
    // The last frame interpolates toward frame 0 when looping and toward itself otherwise.
    uint32_t next = at + 1 < frames_ ? at + 1 : (looping ? 0 : at);
    float l = SampleAt(at, 0), ln = SampleAt(next, 0);
    float left = l + (ln - l) * t, right = left;
    if (stereoSource) {
      float r = SampleAt(at, 1), rn = SampleAt(next, 1);
      right = r + (rn - r) * t;
    }
    // Adds into the block rather than overwriting it; a mono source feeds both sides.
    stereo[2 * i] += left * gainLeft_;
    stereo[2 * i + 1] += right * gainRight_;
    uint64_t before = position_;
    position_ += step;
    if (notifyEvery_) {
      // The interval in bytes becomes whole frames. An interval shorter than one frame never
      // notifies.
      uint64_t every = static_cast<uint64_t>(notifyEvery_ / format_.blockAlign) << 32;
      if (every && before / every != position_ / every) notify_();
    }
    if (position_ >= end) {
      if (looping) {
        // Subtracting end keeps the fractional overshoot, so timing stays continuous across the
        // loop.
        position_ -= end;
        if (notifyEvery_) notify_();
      } else {
        // A buffer that has played to its end stops and starts from the
        // beginning at its next Play.
        position_ = 0;
        status_ &= ~kBufferPlaying;
        return;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// OAudioDevice
// ---------------------------------------------------------------------------

OAudioDevice::OAudioDevice(int channels, int rate, int bits, bool detached)
    : mix_(2 * kMixBlock), channels_(channels), rate_(rate), bits_(bits), detached_(detached) {}

// The device starts as 2-channel, 22050 Hz, 8-bit, and nothing plays until SetOutputFormat opens
// the SDL output.
OStatus OAudioDevice::Create(OAudioDevice** out) {
  if (!out) return kAudioInvalidArg;
  *out = nullptr;
  // Counted by SDL: every device quits what it initialised.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kAudioNoDriver;
  *out = new OAudioDevice(2, 22050, 8, false);
  return kAudioOk;
}

// No SDL initialisation, and the format arguments are not checked.
OAudioDevice* OAudioDevice::CreateDetached(int channels, int rate, int bits) {
  return new OAudioDevice(channels, rate, bits, true);
}

OAudioDevice::~OAudioDevice() {
  if (output_) SDL_CloseAudioDevice(output_);
  if (!detached_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Buffers outliving the device would point at it; the owners delete
  // them first. Whatever is left is only forgotten.
  buffers_.clear();
}

OStatus OAudioDevice::SetCooperativeLevel(void*, int) { return kAudioOk; }

OStatus OAudioDevice::SetOutputFormat(int channels, int rate, int bits) {
  if ((channels != 1 && channels != 2) || rate < 8000 || rate > 192000 || (bits != 8 && bits != 16))
    return kAudioInvalidArg;
  // A detached device only records the format.
  if (detached_) {
    std::lock_guard<std::mutex> hold(lock_);
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
    return kAudioOk;
  }
  if (output_) {
    SDL_CloseAudioDevice(output_);
    output_ = 0;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  // SDL calls back for 1024 frames at a time.
  want.samples = 1024;
  want.callback = &OAudioDevice::OutputCallback;
  want.userdata = this;
  {
    // The format is stored before the output opens, so the first callback already frames bytes
    // with it. If opening fails, the new values stay and no output is open.
    std::lock_guard<std::mutex> hold(lock_);
    channels_ = channels;
    rate_ = rate;
    bits_ = bits;
  }
  // With no allowed changes SDL converts to the requested format, so have is not consulted.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return kAudioNoDriver;
  output_ = id;
  // Reapplies the pause state remembered by SetOutputPaused.
  SDL_PauseAudioDevice(output_, paused_ ? 1 : 0);
  return kAudioOk;
}

OStatus OAudioDevice::CreateSoundBuffer(const OBufferDesc& desc, OAudioBuffer** out) {
  if (!out) return kAudioInvalidArg;
  *out = nullptr;
  if (!desc.format || !desc.format->IsPlayablePcm()) return kAudioInvalidArg;
  if (desc.bytes < kBufferSizeMin || desc.bytes > kBufferSizeMax) return kAudioInvalidArg;
  if (desc.bytes < desc.format->blockAlign) return kAudioInvalidArg;
  // The caller owns the buffer. Deleting it unregisters it, and registration under the lock makes
  // it mixed from the next pass.
  OAudioBuffer* buffer = new OAudioBuffer(this, desc);
  std::lock_guard<std::mutex> hold(lock_);
  buffers_.push_back(buffer);
  *out = buffer;
  return kAudioOk;
}

void OAudioDevice::Unregister(OAudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(lock_);
  // Removes every occurrence; a buffer not in the list is a no-op.
  buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void OAudioDevice::SetOutputPaused(bool paused) {
  paused_ = paused;
  if (output_) SDL_PauseAudioDevice(output_, paused ? 1 : 0);
}

void OAudioDevice::OutputCallback(void* self, unsigned char* stream, int length) {
  OAudioDevice* device = static_cast<OAudioDevice*>(self);
  // Converts the callback's byte length into frames. For example, 4096 bytes of stereo 16-bit
  // audio give 1024 frames.
  int frameBytes = device->channels_ * device->bits_ / 8;
  device->Mix(stream, length / frameBytes);
}

void OAudioDevice::Mix(void* out, int frames) {
  std::lock_guard<std::mutex> hold(lock_);
  int16_t* out16 = static_cast<int16_t*>(out);
  uint8_t* out8 = static_cast<uint8_t*>(out);
  int done = 0;
  while (done < frames) {
    // For example, 1024 frames take four passes of 256.
    int n = std::min(kMixBlock, frames - done);
    std::fill(mix_.begin(), mix_.begin() + 2 * n, 0.0f);
    for (OAudioBuffer* b : buffers_) b->MixInto(mix_.data(), n, static_cast<uint32_t>(rate_));
    for (OAudioSource* s : sources_) s->Render(mix_.data(), n);
    for (int i = 0; i < n; ++i) {
      float l = mix_[2 * i], r = mix_[2 * i + 1];
      // A mono output averages the left and right mix.
      if (channels_ == 1) l = r = (l + r) * 0.5f;
      for (int c = 0; c < channels_; ++c) {
        float v = std::clamp(c == 0 ? l : r, -1.0f, 1.0f);
        size_t at = static_cast<size_t>(done + i) * channels_ + c;
        // After clamping, 8-bit output spans 1..255 around 128 and 16-bit output spans
        // -32767..32767.
        if (bits_ == 8)
          out8[at] = static_cast<uint8_t>(std::lround(v * 127.0f) + 128);
        else
          out16[at] = static_cast<int16_t>(std::lround(v * 32767.0f));
      }
    }
    done += n;
  }
}

void OAudioDevice::LoseBuffers() {
  std::lock_guard<std::mutex> hold(lock_);
  for (OAudioBuffer* b : buffers_) {
    // The contents go with the output.
    b->status_ = kBufferLost;
    b->position_ = 0;
    std::fill(b->data_.begin(), b->data_.end(), b->format_.bitsPerSample == 8 ? 0x80 : 0);
  }
}

void OAudioDevice::AddSource(OAudioSource* source) {
  std::lock_guard<std::mutex> hold(lock_);
  // Duplicates are not checked, so a source added twice renders twice per pass, and RemoveSource
  // removes every copy. The device does not delete sources.
  sources_.push_back(source);
}

void OAudioDevice::RemoveSource(OAudioSource* source) {
  std::lock_guard<std::mutex> hold(lock_);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}
