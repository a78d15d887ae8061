#include "audio/omidiperformance.h"

#include <fluidsynth.h>

#include <algorithm>

#include "platform/oplatform.h"

namespace {
std::string gSoundFontPath;
constexpr int kRenderBlock = 256;
}  // namespace

const char* DefaultSoundFont() { return "/usr/share/sounds/sf2/FluidR3_GM.sf2"; }

void SetSoundFont(const char* path) { gSoundFontPath = path ? path : ""; }

// ---------------------------------------------------------------------------
// OMusicEvent
// ---------------------------------------------------------------------------

void OMusicEvent::Set() {
  std::lock_guard<std::mutex> hold(lock_);
  signalled_ = true;
  wake_.notify_all();
}

void OMusicEvent::PostQuit() {
  std::lock_guard<std::mutex> hold(lock_);
  quit_ = true;
  wake_.notify_all();
}

int OMusicEvent::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  wake_.wait(hold, [this] { return signalled_ || quit_; });
  if (signalled_) {
    signalled_ = false;
    return kSignalled;
  }
  return kMessage;
}

bool OMusicEvent::TakeMessages() {
  std::lock_guard<std::mutex> hold(lock_);
  bool quit = quit_;
  quit_ = false;
  return quit;
}

// ---------------------------------------------------------------------------
// OMidiPerformance
// ---------------------------------------------------------------------------

OMidiPerformance::OMidiPerformance(OAudioDevice* device)
    : device_(device), left_(kRenderBlock), right_(kRenderBlock) {}

OStatus OMidiPerformance::Create(OAudioDevice* device, int channels, OMidiPerformance** out) {
  if (!out) return kAudioInvalidArg;
  *out = nullptr;
  if (!device) return kAudioNotInitialised;
  std::string font = gSoundFontPath.empty() ? DefaultSoundFont() : gSoundFontPath;
  if (!platform::FileExists(font)) return kAudioFail;
  OMidiPerformance* p = new OMidiPerformance(device);
  p->settings_ = new_fluid_settings();
  if (!p->settings_) {
    delete p;
    return kAudioOutOfMemory;
  }
  fluid_settings_setnum(p->settings_, "synth.sample-rate", device->Rate());
  fluid_settings_setint(p->settings_, "synth.midi-channels", std::clamp(channels, 16, 256) / 16 * 16);
  fluid_settings_setint(p->settings_, "synth.lock-memory", 0);
  // The sequencer advances with the rendered samples, on the mixing thread.
  fluid_settings_setstr(p->settings_, "player.timing-source", "sample");
  p->synth_ = new_fluid_synth(p->settings_);
  if (!p->synth_ || fluid_synth_sfload(p->synth_, font.c_str(), 1) == FLUID_FAILED) {
    delete p;
    return kAudioFail;
  }
  device->AddSource(p);
  *out = p;
  return kAudioOk;
}

OMidiPerformance::~OMidiPerformance() {
  device_->RemoveSource(this);
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

OStatus OMidiPerformance::SetMasterVolume(long hundredths) {
  std::lock_guard<std::mutex> hold(device_->MixerLock());
  masterVolume_ = hundredths;
  gain_ = AttenuationToGain(hundredths);
  return kAudioOk;
}

void OMidiPerformance::SetNotificationHandle(OMusicEvent* event) {
  std::lock_guard<std::mutex> hold(device_->MixerLock());
  event_ = event;
}

OStatus OMidiPerformance::GetNotification(OMusicNotification* out) {
  std::lock_guard<std::mutex> hold(device_->MixerLock());
  if (notifications_.empty()) return kAudioFalse;
  if (out) *out = notifications_.front();
  notifications_.pop_front();
  return kAudioOk;
}

void OMidiPerformance::StopAll() {
  std::lock_guard<std::mutex> hold(device_->MixerLock());
  if (primary_) StopNow(primary_);
  primary_ = nullptr;
  fluid_synth_all_sounds_off(synth_, -1);
}

void OMidiPerformance::StopNow(OMusicSegment* segment) {
  if (segment->playing_) fluid_player_stop(segment->player_);
  segment->playing_ = false;
  segment->stopTick_ = -1;
  fluid_synth_all_notes_off(synth_, -1);
}

void OMidiPerformance::Render(float* stereo, int frames) {
  int done = 0;
  while (done < frames) {
    int n = std::min(kRenderBlock, frames - done);
    std::fill(left_.begin(), left_.begin() + n, 0.0f);
    std::fill(right_.begin(), right_.begin() + n, 0.0f);
    fluid_synth_write_float(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
    for (int i = 0; i < n; ++i) {
      stereo[2 * (done + i)] += left_[i] * gain_;
      stereo[2 * (done + i) + 1] += right_[i] * gain_;
    }
    done += n;
    OMusicSegment* s = primary_;
    if (!s || !s->playing_) continue;
    if (s->stopTick_ >= 0 && fluid_player_get_current_tick(s->player_) >= s->stopTick_) {
      StopNow(s);
    } else if (fluid_player_get_status(s->player_) == FLUID_PLAYER_DONE) {
      s->playing_ = false;
      // A piece whose stop is waiting for its beat has been stopped.
      if (s->stopTick_ >= 0) {
        s->stopTick_ = -1;
        continue;
      }
      notifications_.push_back({kNotificationSegmentEnd, s->serial_});
      if (event_) event_->Set();
    }
  }
}

// ---------------------------------------------------------------------------
// OMusicSegment
// ---------------------------------------------------------------------------

OMusicSegment::OMusicSegment(OMidiPerformance* performance, const std::vector<unsigned char>& file,
                             const OMidiFileInfo& info)
    : performance_(performance), ticksPerBeat_(info.ticksPerBeat) {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  serial_ = performance_->nextSerial_++;
  player_ = new_fluid_player(performance_->synth_);
  if (player_) fluid_player_add_mem(player_, file.data(), file.size());
}

OMusicSegment::~OMusicSegment() {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  if (performance_->primary_ == this) {
    performance_->StopNow(this);
    performance_->primary_ = nullptr;
  }
  if (player_) delete_fluid_player(player_);
}

OStatus OMusicSegment::Download(void*) {
  if (!player_) return kAudioNotInitialised;
  downloaded = true;
  return kAudioOk;
}

OStatus OMusicSegment::Play(uint32_t, void*) {
  if (!player_) return kAudioNotInitialised;
  if (!downloaded) return kAudioFail;
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  // The primary segment before this one stops at once. The new piece has no
  // beat of its own to wait for, so it starts with the next rendered block.
  if (performance_->primary_ && performance_->primary_ != this)
    performance_->StopNow(performance_->primary_);
  fluid_player_set_loop(player_, repeats_ == kRepeatInfinite
                                     ? -1
                                     : static_cast<int>(std::min<uint32_t>(repeats_, 0x7FFFFFFE) + 1));
  if (fluid_player_play(player_) != FLUID_OK) return kAudioFail;
  playing_ = true;
  stopTick_ = -1;
  performance_->primary_ = this;
  return kAudioOk;
}

OStatus OMusicSegment::Stop(uint32_t flags) {
  if (!player_) return kAudioNotInitialised;
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  if (!playing_) return kAudioOk;
  if ((flags & kSegmentBeat) && ticksPerBeat_ > 0) {
    long tick = fluid_player_get_current_tick(player_);
    stopTick_ = (tick / ticksPerBeat_ + 1) * ticksPerBeat_;
  } else {
    performance_->StopNow(this);
  }
  return kAudioOk;
}

OStatus OMusicSegment::SetRepeats(uint32_t count) {
  if (!player_) return kAudioNotInitialised;
  repeats_ = count;
  return kAudioOk;
}

bool OMusicSegment::IsPlaying() {
  if (!player_) return false;
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  return playing_;
}
