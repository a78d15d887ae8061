#include "audio/omidiperformance.h"

#include <fluidsynth.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <system_error>

#include "foundation/olog.h"
#include "platform/oplatform.h"

namespace {
std::string gSoundFontPath;
constexpr int kRenderBlock = 256;

int MidiChannels(int channels) { return std::clamp(channels, 16, 256) / 16 * 16; }

void HoldInstruments(fluid_synth_t* synth, int font, const std::vector<OMidiEvent>& events);

// A synthesiser with the font loaded and no instrument selected.
struct ReadySynth {
  ReadySynth() = default;
  ReadySynth(const ReadySynth&) = delete;
  ReadySynth& operator=(const ReadySynth&) = delete;
  ~ReadySynth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int font = FLUID_FAILED;
  std::string path;
  int rate = 0;
  int channels = 0;
};

// The synthesiser's settings. Making them asks the sound output (SDL) for
// its devices, which is safe only beside no opening or closing of the output:
// they are made on the thread that opens it, never on a thread of their own.
fluid_settings_t* MakeSettings(int rate, int channels) {
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setint(settings, "synth.midi-channels", channels);
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  // Only the samples of the instruments the pieces select are read into
  // memory, not the whole font.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  // Loud enough beside the effects at full volume, with room for chords.
  fluid_settings_setnum(settings, "synth.gain", 0.4);
  return settings;
}

// Null when the settings are null, or the synthesiser cannot be made or the
// font cannot be read. Takes the settings over.
std::unique_ptr<ReadySynth> MakeSynth(fluid_settings_t* settings, const std::string& font, int rate, int channels) {
  auto ready = std::make_unique<ReadySynth>();
  ready->path = font;
  ready->rate = rate;
  ready->channels = channels;
  ready->settings = settings;
  if (!ready->settings) return nullptr;
  ready->synth = new_fluid_synth(ready->settings);
  if (!ready->synth) return nullptr;
  // No instrument is selected yet: each piece selects its own as it starts.
  ready->font = fluid_synth_sfload(ready->synth, font.c_str(), 0);
  if (ready->font == FLUID_FAILED) return nullptr;
  return ready;
}

// The synthesiser made ahead by PrepareMusicSynthesiser, until a
// performance takes it; one left at the end of the run is deleted then.
class PreparedSynth {
 public:
  ~PreparedSynth() { Take(); }
  void Start(std::future<std::unique_ptr<ReadySynth>> job) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!job_.valid()) job_ = std::move(job);
  }
  // Waits for it while it is still being made.
  std::unique_ptr<ReadySynth> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!job_.valid()) return nullptr;
    return job_.get();
  }
  bool Waiting() {
    std::lock_guard<std::mutex> hold(lock_);
    return job_.valid();
  }

 private:
  std::mutex lock_;
  std::future<std::unique_ptr<ReadySynth>> job_;
};

PreparedSynth& Prepared() {
  static PreparedSynth prepared;
  return prepared;
}
}  // namespace

const std::vector<std::string>& KnownSoundFonts() {
  static const std::vector<std::string> known = {
      // The system's chosen General MIDI font.
      "/usr/share/sounds/sf2/default-GM.sf2",
      "/usr/share/sounds/sf3/default-GM.sf3",
      // Fonts of the distribution by their own names.
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",
      "/usr/share/sounds/sf3/FluidR3Mono_GM.sf3",
      "/usr/share/sounds/sf3/MuseScore_General.sf3",
      "/usr/share/sounds/sf2/TimGM6mb.sf2",
  };
  return known;
}

namespace {
// A file, or a link that leads to one.
bool IsFontFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}
}  // namespace

std::string FindSoundFont(const char* setting, const std::vector<std::string>& candidates) {
  if (setting && *setting) {
    if (IsFontFile(setting)) return setting;
    gLog.Write("Sound font %s (%s) not found", setting, kSoundFontSetting);
  }
  for (const std::string& path : candidates)
    if (IsFontFile(path)) return path;
  return std::string();
}

std::string FindSoundFont() {
  if (!gSoundFontPath.empty()) return gSoundFontPath;
  return FindSoundFont(std::getenv(kSoundFontSetting), KnownSoundFonts());
}

void SetSoundFont(const char* path) { gSoundFontPath = path ? path : ""; }

void PrepareMusicSynthesiser(int rate, int channels, const char* firstPiece) {
  std::string font = FindSoundFont();
  if (font.empty() || !IsFontFile(font)) return;
  const int midiChannels = MidiChannels(channels);
  // The piece's path is settled here, on the caller's thread.
  const std::string piece = firstPiece ? platform::ResolvePath(firstPiece) : std::string();
  fluid_settings_t* settings = MakeSettings(rate, midiChannels);
  if (!settings) return;
  try {
    Prepared().Start(std::async(std::launch::async, [settings, font, rate, midiChannels, piece] {
      std::unique_ptr<ReadySynth> ready = MakeSynth(settings, font, rate, midiChannels);
      std::vector<unsigned char> file;
      OMidiFileInfo info;
      std::vector<OMidiEvent> events;
      if (ready && !piece.empty() && platform::ReadWholeFile(piece, &file) &&
          ReadMidiFileInfo(file.data(), file.size(), &info, &events))
        HoldInstruments(ready->synth, ready->font, events);
      // What the reading needed only for a while lies in this thread's own
      // heap, which no later allocation of the game reuses: it goes back.
      malloc_trim(0);
      return ready;
    }));
  } catch (const std::system_error&) {
    // No thread for it: the performance reads the font itself.
    delete_fluid_settings(settings);
  }
}

bool MusicSynthesiserPrepared() { return Prepared().Waiting(); }

void DropPreparedMusicSynthesiser() { Prepared().Take(); }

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
  std::string font = FindSoundFont();
  if (font.empty() || !IsFontFile(font)) {
    gLog.Write("No General MIDI sound font: the music stays silent");
    return kAudioFail;
  }
  const int midiChannels = MidiChannels(channels);
  std::unique_ptr<ReadySynth> ready = Prepared().Take();
  if (!ready || ready->path != font || ready->rate != device->Rate() || ready->channels != midiChannels)
    ready = MakeSynth(MakeSettings(device->Rate(), midiChannels), font, device->Rate(), midiChannels);
  if (!ready) return kAudioFail;
  OMidiPerformance* p = new OMidiPerformance(device);
  p->settings_ = ready->settings;
  p->synth_ = ready->synth;
  p->font_ = ready->font;
  ready->settings = nullptr;
  ready->synth = nullptr;
  // The controllers of a channel as the synthesiser starts them, for the
  // reset before each piece.
  for (int n = 0; n < kControllers; ++n) fluid_synth_get_cc(p->synth_, 0, n, &p->defaultCc_[n]);
  fluid_synth_get_pitch_wheel_sens(p->synth_, 0, &p->defaultBendRange_);
  gLog.Write("Sound font %s", font.c_str());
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
  segment->playing_ = false;
  segment->stopTick_ = -1;
  fluid_synth_all_notes_off(synth_, -1);
}

void OMidiPerformance::Send(const OMidiEvent& e) {
  int channel = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, e.data1);
      break;
    case 0x90:
      if (e.data2 == 0)
        fluid_synth_noteoff(synth_, channel, e.data1);
      else
        fluid_synth_noteon(synth_, channel, e.data1, e.data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, e.data1, e.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, e.data1, e.data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, e.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, e.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth_, channel, e.data1 | (e.data2 << 7));
      break;
    default:
      break;
  }
}

namespace {
enum { kDrumChannel = 9, kDrumBank = 128, kMidiChannels = 16 };

// The channels that sound a note before any program is selected on them:
// they play the default instrument (the standard kit on the drum channel).
uint32_t ChannelsOnDefaultInstrument(const std::vector<OMidiEvent>& events) {
  uint32_t selected = 0, onDefault = 0;
  for (const OMidiEvent& e : events) {
    const uint32_t bit = 1u << (e.status & 0x0F);
    if ((e.status & 0xF0) == 0xC0) selected |= bit;
    if ((e.status & 0xF0) == 0x90 && e.data2 != 0 && !(selected & bit)) onDefault |= bit;
  }
  return onDefault;
}

int InstrumentKey(int channel, int program) {
  return (channel == kDrumChannel ? kDrumBank : 0) * 128 + program;
}

// Every instrument the piece plays, held by the channels above the 16 a
// piece addresses (see Preload).
void HoldInstruments(fluid_synth_t* synth, int font, const std::vector<OMidiEvent>& events) {
  // Every instrument the piece plays, once: those it selects and the
  // default ones of the channels it plays before selecting any.
  std::vector<int> wanted;
  auto want = [&wanted](int key) {
    if (std::find(wanted.begin(), wanted.end(), key) == wanted.end()) wanted.push_back(key);
  };
  const uint32_t onDefault = ChannelsOnDefaultInstrument(events);
  for (int c = 0; c < kMidiChannels; ++c)
    if (onDefault & (1u << c)) want(InstrumentKey(c, 0));
  for (const OMidiEvent& e : events)
    if ((e.status & 0xF0) == 0xC0) want(InstrumentKey(e.status & 0x0F, e.data1));
  // Instruments of the piece before that this one does not play are let go
  // first.
  const int channels = fluid_synth_count_midi_channels(synth);
  std::vector<int> free;
  std::vector<int> held;
  for (int channel = kMidiChannels; channel < channels; ++channel) {
    fluid_preset_t* preset = fluid_synth_get_channel_preset(synth, channel);
    const int key = preset ? fluid_preset_get_banknum(preset) * 128 + fluid_preset_get_num(preset) : -1;
    if (key >= 0 && std::find(wanted.begin(), wanted.end(), key) != wanted.end()) {
      held.push_back(key);
      continue;
    }
    if (key >= 0) fluid_synth_unset_program(synth, channel);
    free.push_back(channel);
  }
  size_t next = 0;
  for (int key : wanted) {
    if (std::find(held.begin(), held.end(), key) != held.end()) continue;
    if (next == free.size()) break;
    fluid_synth_program_select(synth, free[next++], font, key / 128, key % 128);
  }
}
}  // namespace

void OMidiPerformance::Preload(const std::vector<OMidiEvent>& events) {
  // A piece addresses only the first 16 channels; the others hold the
  // piece's instruments, so that their samples are read here, on the
  // caller's thread, and not on the mixing thread when the piece selects
  // them.
  HoldInstruments(synth_, font_, events);
}

void OMidiPerformance::ResetChannels(const std::vector<OMidiEvent>& events) {
  fluid_synth_all_sounds_off(synth_, -1);
  const uint32_t onDefault = ChannelsOnDefaultInstrument(events);
  // Parameter numbers first, so that the data entry below changes nothing.
  static const int kFirst[] = {98, 99, 100, 101};
  for (int c = 0; c < kMidiChannels; ++c) {
    for (int n : kFirst) fluid_synth_cc(synth_, c, n, defaultCc_[n]);
    // 120 and above are channel mode messages, not controllers.
    for (int n = 0; n < 120; ++n)
      if (n < 98 || n > 101) fluid_synth_cc(synth_, c, n, defaultCc_[n]);
    fluid_synth_pitch_bend(synth_, c, 8192);
    fluid_synth_pitch_wheel_sens(synth_, c, defaultBendRange_);
    fluid_synth_channel_pressure(synth_, c, 0);
    // A channel the piece plays before selecting an instrument gets the
    // default one; the others hold none until the piece selects one.
    if (onDefault & (1u << c))
      fluid_synth_program_select(synth_, c, font_, c == kDrumChannel ? kDrumBank : 0, 0);
    else
      fluid_synth_unset_program(synth_, c);
  }
}

void OMidiPerformance::Synthesize(float* stereo, int frames) {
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
  }
}

int OMidiPerformance::Sequence(int frames) {
  OMusicSegment* s = primary_;
  // A piece that loops on a zero-length track would never advance.
  for (int guard = 0; guard < 4; ++guard) {
    if (!s || !s->playing_) return frames;
    // Every event that is due.
    while (s->next_ < s->events_.size() && s->events_[s->next_].tick <= s->tick_) {
      const OMidiEvent& e = s->events_[s->next_++];
      if (e.status == 0xFF)
        s->tempo_ = e.tempo;
      else
        Send(e);
    }
    if (s->stopTick_ >= 0 && s->tick_ >= s->stopTick_) {
      StopNow(s);
      return frames;
    }
    double end = s->info_.lengthTicks;
    if (s->next_ >= s->events_.size() && s->tick_ >= end) {
      // A stop waiting for a beat line beyond the end of a looping piece
      // would be carried round for ever: the seam is where it stops.
      if (s->loopsLeft_ != 0 && end > 0 && s->stopTick_ >= 0) {
        StopNow(s);
        return frames;
      }
      if (s->loopsLeft_ != 0 && end > 0) {
        if (s->loopsLeft_ > 0) --s->loopsLeft_;
        s->tick_ -= end;
        s->next_ = 0;
        // Every repeat starts at the default tempo, as the first play did.
        s->tempo_ = kDefaultTempo;
        continue;
      }
      s->playing_ = false;
      // A piece whose stop is waiting for its beat has been stopped.
      if (s->stopTick_ >= 0) {
        s->stopTick_ = -1;
        return frames;
      }
      notifications_.push_back({kNotificationSegmentEnd, s->serial_});
      if (event_) event_->Set();
      return frames;
    }
    double target = s->next_ < s->events_.size() ? s->events_[s->next_].tick : end;
    if (s->stopTick_ >= 0) target = std::min(target, static_cast<double>(s->stopTick_));
    double perFrame = s->TicksPerFrame();
    double need = std::ceil((target - s->tick_) / perFrame);
    int n = need < 1.0 ? 1 : (need >= frames ? frames : static_cast<int>(need));
    s->tick_ += n * perFrame;
    return n;
  }
  return frames;
}

void OMidiPerformance::Render(float* stereo, int frames) {
  int done = 0;
  while (done < frames) {
    int n = Sequence(frames - done);
    Synthesize(stereo + 2 * done, n);
    done += n;
  }
}

// ---------------------------------------------------------------------------
// OMusicSegment
// ---------------------------------------------------------------------------

OMusicSegment::OMusicSegment(OMidiPerformance* performance, std::vector<OMidiEvent> events,
                             const OMidiFileInfo& info)
    : performance_(performance), events_(std::move(events)), info_(info) {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  serial_ = performance_->nextSerial_++;
}

OMusicSegment::~OMusicSegment() {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  if (performance_->primary_ == this) {
    performance_->StopNow(this);
    performance_->primary_ = nullptr;
  }
}

double OMusicSegment::TicksPerFrame() const {
  double rate = performance_->device_->Rate();
  if (info_.ticksPerBeat > 0) return info_.ticksPerBeat * 1e6 / (static_cast<double>(tempo_) * rate);
  return static_cast<double>(info_.smpteFrames) * info_.ticksPerFrame / rate;
}

OStatus OMusicSegment::Download(void*) {
  performance_->Preload(events_);
  downloaded = true;
  return kAudioOk;
}

OStatus OMusicSegment::Play(uint32_t, void*) {
  if (!downloaded) return kAudioFail;
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  // The primary segment before this one stops at once. The new piece has no
  // beat of its own to wait for, so it starts with the next rendered frame.
  if (performance_->primary_ && performance_->primary_ != this)
    performance_->StopNow(performance_->primary_);
  performance_->ResetChannels(events_);
  next_ = 0;
  tick_ = 0.0;
  tempo_ = kDefaultTempo;
  loopsLeft_ = repeats_ == kRepeatInfinite ? -1 : static_cast<long>(std::min<uint32_t>(repeats_, 0x7FFFFFFF));
  stopTick_ = -1;
  playing_ = true;
  performance_->primary_ = this;
  return kAudioOk;
}

OStatus OMusicSegment::Stop(uint32_t flags) {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  if (!playing_) return kAudioOk;
  if ((flags & kSegmentBeat) && info_.ticksPerBeat > 0) {
    long tick = static_cast<long>(tick_);
    stopTick_ = (tick / info_.ticksPerBeat + 1) * info_.ticksPerBeat;
  } else {
    performance_->StopNow(this);
  }
  return kAudioOk;
}

OStatus OMusicSegment::SetRepeats(uint32_t count) {
  repeats_ = count;
  return kAudioOk;
}

bool OMusicSegment::IsPlaying() {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  // A piece told to stop is no longer playing, even while it sounds on to
  // its beat: starting it again must not be taken for a piece that plays.
  return playing_ && stopTick_ < 0;
}

double OMusicSegment::Position() {
  std::lock_guard<std::mutex> hold(performance_->device_->MixerLock());
  return tick_;
}
