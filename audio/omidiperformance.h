// The MIDI side of the output: a General MIDI synthesiser (FluidSynth with a
// sound font) that renders into the device's mix, and a sequencer that plays
// one primary segment at a time on it, sample-exact, with a master volume in
// hundredths of a decibel; the end of a segment is reported through a
// notification queue and an event. Everything the sequencer does happens on
// the mixing thread under the mixer lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "audio/oaudiodevice.h"
#include "audio/omidifile.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
class OMusicSegment;

// An auto-reset event ("MIDI Event") together with the message queue of the
// thread that waits on it; the only message is the request to quit.
class OMusicEvent {
 public:
  enum { kSignalled = 0, kMessage = 1 };
  explicit OMusicEvent(const char* name) : name_(name ? name : "") {}
  void Set();
  void PostQuit();
  // Blocks until the event is set (kSignalled, which resets it) or a message
  // is waiting (kMessage).
  int Wait();
  // Empties the message queue; true when it held the quit request.
  bool TakeMessages();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool signalled_ = false;
  bool quit_ = false;
};

enum { kNotificationSegmentEnd = 1 };

struct OMusicNotification {
  int option = 0;          // kNotificationSegmentEnd
  uint64_t segment = 0;    // serial of the segment concerned
};

// Segment play and stop flags.
enum : uint32_t { kSegmentBeat = 0x1000 };
enum : uint32_t { kRepeatInfinite = 0xFFFFFFFFu };
// Microseconds a beat until a piece sets its own tempo.
enum : uint32_t { kDefaultTempo = 500000 };

// The environment variable that names the General MIDI sound font.
constexpr const char* kSoundFontSetting = "FRL_SOUNDFONT";
// Where a General MIDI sound font is looked for when the setting names none:
// the system's chosen font (sf2, then sf3), then known fonts by file name.
const std::vector<std::string>& KnownSoundFonts();
// The file the setting names when it exists, else the first candidate that
// exists; empty when there is none.
std::string FindSoundFont(const char* setting, const std::vector<std::string>& candidates);
// The sound font of the next performance: the one set by SetSoundFont, else
// the lookup above with the environment's setting.
std::string FindSoundFont();
// Sets the sound font of later performances (null: looked up again).
void SetSoundFont(const char* path);
// Starts reading the sound font into a synthesiser on a thread of its own,
// for a performance at that output rate with that many channels, together
// with the instruments of the first piece when one is named: the next
// OMidiPerformance::Create takes it (waiting for it if need be) instead of
// reading the font itself, when the font found then, the rate and the
// channels are the same; otherwise it is deleted there. Nothing happens
// without a sound font, or while one is waiting.
void PrepareMusicSynthesiser(int rate, int channels, const char* firstPiece = nullptr);
// True while a synthesiser made by PrepareMusicSynthesiser waits for its
// performance.
bool MusicSynthesiserPrepared();
// Deletes a synthesiser that waits (once it is made).
void DropPreparedMusicSynthesiser();

class OMidiPerformance : public OAudioSource {
 public:
  // Starts the synthesiser on the device's output: kAudioNotInitialised
  // without a device, kAudioFail when the sound font cannot be loaded.
  static OStatus Create(OAudioDevice* device, int channels, OMidiPerformance** out);
  ~OMidiPerformance() override;

  // Hundredths of a decibel; -10000 and below are silent.
  OStatus SetMasterVolume(long hundredths);
  long MasterVolume() const { return masterVolume_; }
  void SetNotificationHandle(OMusicEvent* event);
  // The next notification: kAudioOk, or kAudioFalse when none is waiting.
  OStatus GetNotification(OMusicNotification* out);
  // Stops every segment at once.
  void StopAll();

  OAudioDevice* Device() const { return device_; }
  void Render(float* stereo, int frames) override;

 private:
  friend class OMusicSegment;
  OMidiPerformance(OAudioDevice* device);
  void StopNow(OMusicSegment* segment);  // mixer lock held
  void Send(const OMidiEvent& e);        // mixer lock held
  void Synthesize(float* stereo, int frames);
  // Reads the samples of every instrument the events play (main thread).
  void Preload(const std::vector<OMidiEvent>& events);
  // Before a piece: every sound off, the controllers of the 16 channels as
  // the synthesiser starts them, and on each channel the default instrument
  // where the piece plays before selecting one, else none.
  void ResetChannels(const std::vector<OMidiEvent>& events);
  // Plays the primary segment for up to frames; returns the frames that
  // may be rendered before its next event.
  int Sequence(int frames);

  OAudioDevice* device_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  int font_ = -1;
  enum { kControllers = 128 };
  int defaultCc_[kControllers] = {};
  int defaultBendRange_ = 2;
  long masterVolume_ = 0;
  float gain_ = 1.0f;
  OMusicEvent* event_ = nullptr;
  std::deque<OMusicNotification> notifications_;  // mixer lock
  OMusicSegment* primary_ = nullptr;              // mixer lock
  std::vector<float> left_, right_;
  uint64_t nextSerial_ = 1;
};

// One loaded piece on a performance.
class OMusicSegment {
 public:
  // The piece as read by ReadMidiFileInfo.
  OMusicSegment(OMidiPerformance* performance, std::vector<OMidiEvent> events,
                const OMidiFileInfo& info);
  ~OMusicSegment();
  OMusicSegment(const OMusicSegment&) = delete;
  OMusicSegment& operator=(const OMusicSegment&) = delete;

  // Makes the instruments ready: reads the samples of those the piece
  // selects.
  OStatus Download(void* audioPath);
  // Starts the segment as the primary one; the segment playing before it
  // stops at once. kAudioFail before Download.
  OStatus Play(uint32_t flags, void* audioPath);
  // kSegmentBeat: stops at the next beat (a looping piece at the latest
  // where it wraps); 0: at once.
  OStatus Stop(uint32_t flags);
  // Extra plays after the first; kRepeatInfinite for ever.
  OStatus SetRepeats(uint32_t count);
  // False once a stop is asked for, though the piece sounds on to its beat.
  bool IsPlaying();
  // The play position in ticks from the start of the current repeat.
  double Position();

  uint64_t Serial() const { return serial_; }
  uint32_t LengthTicks() const { return info_.lengthTicks; }
  bool downloaded = false;

 private:
  friend class OMidiPerformance;
  double TicksPerFrame() const;

  OMidiPerformance* performance_;
  std::vector<OMidiEvent> events_;
  OMidiFileInfo info_;
  uint64_t serial_;
  uint32_t repeats_ = 0;
  // Playing state, under the mixer lock.
  bool playing_ = false;
  size_t next_ = 0;          // the next event
  double tick_ = 0.0;        // the play position
  uint32_t tempo_ = kDefaultTempo;  // microseconds a beat
  long loopsLeft_ = 0;       // plays after this one; -1 for ever
  long stopTick_ = -1;       // a stop waiting for its beat
};
