// The 46 sound effects, synthesised: bubbly plops and pops, chimes for the
// bonuses, a wooden tick for the shot's bounces, soft underwater ambience and
// a chatty turtle. Every effect is mono 16-bit at 22050 Hz, starts and ends
// at silence, and is levelled to one loudness (ambience a little quieter).
#include "mdsound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "mdcommon.h"

namespace md {
namespace {

constexpr int kRate = 22050;

struct Track {
  std::vector<float> s;
  explicit Track(float seconds) : s(static_cast<size_t>(seconds * kRate) + 1, 0.0f) {}
  void Add(long i, float v) {
    if (i >= 0 && static_cast<size_t>(i) < s.size()) s[static_cast<size_t>(i)] += v;
  }
  float Seconds() const { return static_cast<float>(s.size()) / kRate; }
};

enum Wave { kSine, kTri, kSoftSquare, kSaw };

float Osc(Wave w, double phase) {
  double f = phase - std::floor(phase);
  switch (w) {
    case kSine:
      return static_cast<float>(std::sin(2.0 * kPi * f));
    case kTri:
      return static_cast<float>(4.0 * std::fabs(f - 0.5) - 1.0);
    case kSoftSquare: {
      double v = 0;
      for (int n = 1; n <= 7; n += 2) v += std::sin(2.0 * kPi * n * f) / n;
      return static_cast<float>(v * 1.1);
    }
    case kSaw: {
      double v = 0;
      for (int n = 1; n <= 10; ++n) v += std::sin(2.0 * kPi * n * f) / n;
      return static_cast<float>(v * 0.6);
    }
  }
  return 0.0f;
}

// Attack (linear), then exponential decay; a short fade at the very end.
float Env(float t, float dur, float attack, float decay) {
  float e = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  float tail = dur - t;
  if (tail < 0.01f) e *= std::max(0.0f, tail / 0.01f);
  return e;
}

struct ToneShape {
  Wave wave = kSine;
  float attack = 0.005f;
  float decay = 0.2f;
  float vibHz = 0.0f;
  float vibDepth = 0.0f;  // fraction of the frequency
};

// A tone gliding exponentially from f0 to f1 over dur.
void Tone(Track& t, float start, float dur, float f0, float f1, float amp, const ToneShape& shape = ToneShape()) {
  long i0 = static_cast<long>(start * kRate);
  long n = static_cast<long>(dur * kRate);
  double phase = 0.0;
  for (long i = 0; i < n; ++i) {
    float tau = static_cast<float>(i) / kRate;
    float f = f0 * std::pow(f1 / f0, tau / dur);
    if (shape.vibHz > 0) f *= 1.0f + shape.vibDepth * std::sin(2 * kPi * shape.vibHz * tau);
    phase += f / kRate;
    t.Add(i0 + i, Osc(shape.wave, phase) * amp * Env(tau, dur, shape.attack, shape.decay));
  }
}

// A struck tone with inharmonic partials: marimba, glass bell or music box.
enum BellKind { kMarimba, kGlass, kMusicBox };
void Bell(Track& t, float start, float f, float amp, float decay, BellKind kind = kGlass) {
  static const float ratios[3][4] = {{1.0f, 3.93f, 9.2f, 0.0f}, {1.0f, 2.76f, 5.4f, 8.93f}, {1.0f, 2.0f, 3.01f, 4.1f}};
  static const float gains[3][4] = {{1.0f, 0.25f, 0.06f, 0.0f}, {1.0f, 0.45f, 0.25f, 0.12f}, {1.0f, 0.3f, 0.12f, 0.05f}};
  for (int p = 0; p < 4; ++p) {
    float r = ratios[kind][p];
    if (r <= 0.0f || f * r > kRate * 0.45f) continue;
    ToneShape shape;
    shape.attack = 0.002f;
    shape.decay = decay / (1.0f + p * 1.2f);
    Tone(t, start, std::min(decay * 5.0f, t.Seconds() - start), f * r, f * r, amp * gains[kind][p], shape);
  }
}

// An air bubble: a sine whose pitch rises as it rings down.
void Bubble(Track& t, float start, float f, float amp, float dur, float rise = 1.8f) {
  ToneShape shape;
  shape.attack = 0.004f;
  shape.decay = dur * 0.35f;
  Tone(t, start, dur, f, f * rise, amp, shape);
}

// Chamberlin state-variable filter.
struct Svf {
  float low = 0, band = 0;
  float Run(float in, float cutoff, float q, int mode) {  // mode 0 low, 1 band, 2 high
    float fc = 2.0f * std::sin(kPi * std::min(cutoff, kRate * 0.2f) / kRate);
    float high = in - low - q * band;
    band += fc * high;
    low += fc * band;
    return mode == 0 ? low : mode == 1 ? band : high;
  }
};

// Filtered noise with a cutoff sweeping from c0 to c1.
void Noise(Track& t, Rng& rng, float start, float dur, float amp, float c0, float c1, int mode, float attack, float decay,
           float q = 0.7f) {
  long i0 = static_cast<long>(start * kRate);
  long n = static_cast<long>(dur * kRate);
  Svf svf;
  for (long i = 0; i < n; ++i) {
    float tau = static_cast<float>(i) / kRate;
    float c = c0 * std::pow(c1 / c0, tau / dur);
    t.Add(i0 + i, svf.Run(rng.N(), c, q, mode) * amp * Env(tau, dur, attack, decay));
  }
}

// A cartoon voice: a buzzing source through three vowel formants, the pitch
// and the vowel gliding over the syllable.
struct Vowel {
  float f1, f2, f3;
};
constexpr Vowel kA{750, 1250, 2600}, kO{480, 850, 2500}, kU{330, 780, 2300}, kE{520, 1800, 2550}, kI{300, 2200, 2950};

void Voice(Track& t, float start, float dur, float p0, float p1, Vowel v0, Vowel v1, float amp) {
  long i0 = static_cast<long>(start * kRate);
  long n = static_cast<long>(dur * kRate);
  Svf f1, f2, f3;
  double phase = 0;
  for (long i = 0; i < n; ++i) {
    float tau = static_cast<float>(i) / kRate;
    float x = tau / dur;
    float s = x * x * (3 - 2 * x);
    float p = p0 * std::pow(p1 / p0, x) * (1.0f + 0.02f * std::sin(2 * kPi * 5.5f * tau));
    phase += p / kRate;
    float src = Osc(kSaw, phase);
    float a = v0.f1 + (v1.f1 - v0.f1) * s, b = v0.f2 + (v1.f2 - v0.f2) * s, c = v0.f3 + (v1.f3 - v0.f3) * s;
    float out = f1.Run(src, a, 0.18f, 1) * 1.0f + f2.Run(src, b, 0.14f, 1) * 0.6f + f3.Run(src, c, 0.12f, 1) * 0.25f;
    float env = std::min(1.0f, tau / 0.03f) * std::min(1.0f, (dur - tau) / 0.06f);
    t.Add(i0 + i, out * amp * env);
  }
}

// A soft room under water: a few low-passed echoes.
void Echo(Track& t, float delay, float feedback, int taps) {
  long d = static_cast<long>(delay * kRate);
  std::vector<float> dry = t.s;
  Svf lp;
  for (int k = 1; k <= taps; ++k) {
    float g = std::pow(feedback, static_cast<float>(k));
    for (size_t i = 0; i < dry.size(); ++i) t.Add(static_cast<long>(i) + d * k, lp.Run(dry[i], 2500.0f, 0.9f, 0) * g);
  }
}

// Levels the effect: the loudest 50 ms window gets the target RMS, and the
// peak never goes above 0.9 of full scale.
Effect Level(const Track& t, float targetRms) {
  size_t win = kRate / 20;
  double best = 0, sum = 0;
  for (size_t i = 0; i < t.s.size(); ++i) {
    sum += t.s[i] * t.s[i];
    if (i >= win) sum -= t.s[i - win] * t.s[i - win];
    best = std::max(best, sum);
  }
  float rms = static_cast<float>(std::sqrt(best / win));
  float peak = 0;
  for (float v : t.s) peak = std::max(peak, std::fabs(v));
  float gain = rms > 0 ? targetRms / rms : 1.0f;
  if (peak * gain > 0.9f) gain = 0.9f / peak;
  Effect e;
  e.rate = kRate;
  // Trim trailing silence, keep a 20 ms tail.
  size_t end = t.s.size();
  while (end > 0 && std::fabs(t.s[end - 1] * gain) < 1.0f / 32768) --end;
  end = std::min(t.s.size(), end + kRate / 50);
  e.samples.resize(end);
  for (size_t i = 0; i < end; ++i) {
    float v = t.s[i] * gain;
    // The last 5 ms fade to zero so the buffer ends silent.
    size_t left = end - i;
    if (left < kRate / 200) v *= static_cast<float>(left) / (kRate / 200);
    e.samples[i] = static_cast<short>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  return e;
}

constexpr float kLoud = 0.22f;     // target RMS of the effects
constexpr float kAmbient = 0.09f;  // ambience stays under the play sounds

float Midi(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// A rising little arpeggio of struck notes.
void Arpeggio(Track& t, float start, const std::vector<int>& notes, float step, float amp, float decay, BellKind kind) {
  for (size_t i = 0; i < notes.size(); ++i) Bell(t, start + step * i, Midi(notes[i]), amp, decay, kind);
}

void Pop(Track& t, Rng& rng, float start, float f, float amp) {
  Noise(t, rng, start, 0.03f, amp * 0.8f, 3000, 1500, 1, 0.001f, 0.008f, 0.5f);
  Bubble(t, start, f, amp, 0.09f, 2.2f);
}

Track Build(int id) {
  Rng rng(1000 + id);
  switch (id) {
    case 0: {  // a plain bubble appears
      Track t(0.35f);
      Bubble(t, 0.0f, 420, 1.0f, 0.22f, 1.9f);
      Bubble(t, 0.05f, 640, 0.4f, 0.15f, 1.7f);
      return t;
    }
    case 1: {  // remove-lines bonus: a sweeping chime
      Track t(0.9f);
      Noise(t, rng, 0, 0.45f, 0.35f, 600, 5000, 1, 0.1f, 0.2f, 0.4f);
      Arpeggio(t, 0.05f, {72, 76, 79, 84}, 0.06f, 0.5f, 0.25f, kGlass);
      return t;
    }
    case 2: {  // double score: two coin dings
      Track t(0.8f);
      Bell(t, 0.0f, Midi(83), 0.6f, 0.12f, kMusicBox);
      Bell(t, 0.09f, Midi(88), 0.7f, 0.35f, kMusicBox);
      return t;
    }
    case 3: {  // finish-level bonus: a small fanfare
      Track t(1.0f);
      ToneShape s;
      s.wave = kSoftSquare;
      s.decay = 0.3f;
      int notes[4] = {67, 72, 76, 79};
      for (int i = 0; i < 4; ++i) Tone(t, 0.08f * i, i == 3 ? 0.5f : 0.1f, Midi(notes[i]), Midi(notes[i]), 0.25f, s);
      Bell(t, 0.24f, Midi(91), 0.3f, 0.3f);
      return t;
    }
    case 4: {  // show-path bonus: a twinkling glissando
      Track t(0.9f);
      for (int i = 0; i < 8; ++i) Bell(t, 0.05f * i, Midi(79 + 2 * i), 0.3f, 0.12f, kGlass);
      return t;
    }
    case 5: {  // timer bomb: tick-tock
      Track t(0.7f);
      for (int i = 0; i < 4; ++i) {
        Noise(t, rng, 0.15f * i, 0.04f, 0.9f, i % 2 ? 2200 : 3200, 1500, 1, 0.001f, 0.01f, 0.3f);
        Bell(t, 0.15f * i, i % 2 ? 1200.0f : 1600.0f, 0.25f, 0.02f, kMarimba);
      }
      return t;
    }
    case 6: {  // destroy-colour bonus: a magic downward zap with shimmer
      Track t(0.9f);
      ToneShape s;
      s.wave = kTri;
      s.decay = 0.25f;
      s.vibHz = 18;
      s.vibDepth = 0.03f;
      Tone(t, 0, 0.6f, 1800, 300, 0.5f, s);
      for (int i = 0; i < 5; ++i) Bell(t, 0.06f * i, Midi(96 - 3 * i), 0.15f, 0.1f);
      return t;
    }
    case 7: {  // explode-bombs bonus: a low rumbling thump
      Track t(0.9f);
      Noise(t, rng, 0, 0.8f, 1.0f, 900, 120, 0, 0.005f, 0.2f);
      Tone(t, 0, 0.5f, 110, 45, 0.6f);
      return t;
    }
    case 8: {  // repaint bonus: a brush swish and a chime
      Track t(0.8f);
      Noise(t, rng, 0, 0.3f, 0.6f, 2000, 6000, 1, 0.08f, 0.08f, 0.6f);
      Arpeggio(t, 0.15f, {76, 81}, 0.08f, 0.4f, 0.25f, kGlass);
      return t;
    }
    case 9: {  // turtle bonus: a friendly low boing
      Track t(0.7f);
      ToneShape s;
      s.decay = 0.25f;
      s.vibHz = 9;
      s.vibDepth = 0.06f;
      Tone(t, 0, 0.55f, 160, 320, 0.8f, s);
      Bubble(t, 0.1f, 500, 0.3f, 0.12f);
      return t;
    }
    case 10: {  // superstar: a bright rising sparkle
      Track t(1.0f);
      Arpeggio(t, 0, {72, 76, 79, 84, 88, 91, 96}, 0.045f, 0.35f, 0.2f, kGlass);
      Noise(t, rng, 0.1f, 0.5f, 0.15f, 6000, 9000, 2, 0.05f, 0.15f);
      return t;
    }
    case 11: {  // a rock lands: a stony knock
      Track t(0.5f);
      Noise(t, rng, 0, 0.25f, 1.0f, 700, 250, 0, 0.002f, 0.05f, 0.5f);
      Tone(t, 0, 0.2f, 140, 90, 0.6f, ToneShape{kSine, 0.002f, 0.05f, 0, 0});
      Noise(t, rng, 0.02f, 0.08f, 0.3f, 2500, 1500, 1, 0.001f, 0.02f);
      return t;
    }
    case 12: {  // a colour is cleared: a warm major chord
      Track t(1.2f);
      for (int n : {60, 64, 67, 72}) Bell(t, 0, Midi(n), 0.3f, 0.5f, kMarimba);
      Bell(t, 0.12f, Midi(84), 0.2f, 0.4f, kGlass);
      return t;
    }
    case 13: {  // the shot passes a path point: a small wooden tick
      Track t(0.15f);
      Bell(t, 0, 1400, 0.8f, 0.025f, kMarimba);
      Noise(t, rng, 0, 0.02f, 0.4f, 4000, 3000, 1, 0.001f, 0.005f);
      return t;
    }
    case 14: {  // the gun reloads: a soft click-clack and a puff
      Track t(0.4f);
      Noise(t, rng, 0, 0.03f, 0.8f, 3500, 2500, 1, 0.001f, 0.008f, 0.4f);
      Noise(t, rng, 0.09f, 0.04f, 0.9f, 2200, 1800, 1, 0.001f, 0.01f, 0.4f);
      Bubble(t, 0.1f, 300, 0.35f, 0.15f, 2.0f);
      return t;
    }
    case 15: {  // a tiny pop
      Track t(0.2f);
      Pop(t, rng, 0, 700, 1.0f);
      return t;
    }
    case 16: {  // a black bubble appears: a deep bloop
      Track t(0.45f);
      Bubble(t, 0, 180, 1.0f, 0.32f, 1.6f);
      Bubble(t, 0.06f, 260, 0.35f, 0.2f, 1.5f);
      return t;
    }
    case 17: {  // a shot settles without a group: a soft plop
      Track t(0.35f);
      Bubble(t, 0, 260, 0.9f, 0.14f, 1.4f);
      Noise(t, rng, 0, 0.06f, 0.3f, 900, 400, 0, 0.002f, 0.02f);
      return t;
    }
    case 18: {  // the turtle: "hm-hm!"
      Track t(0.6f);
      Voice(t, 0.0f, 0.16f, 210, 250, kU, kU, 1.0f);
      Voice(t, 0.2f, 0.22f, 260, 210, kU, kO, 1.0f);
      return t;
    }
    case 19: {  // ambience: a string of rising bubbles
      Track t(1.0f);
      for (int i = 0; i < 7; ++i) Bubble(t, 0.08f * i + rng.R(0, 0.05f), rng.R(500, 1100), rng.R(0.3f, 0.7f), 0.1f, 1.6f);
      return t;
    }
    case 20: {  // ambience: a distant, hollow call
      Track t(1.0f);
      ToneShape s;
      s.attack = 0.25f;
      s.decay = 0.4f;
      s.vibHz = 3;
      s.vibDepth = 0.02f;
      Tone(t, 0, 0.95f, 330, 290, 0.5f, s);
      Tone(t, 0, 0.95f, 660, 580, 0.15f, s);
      Echo(t, 0.12f, 0.35f, 3);
      return t;
    }
    case 21: {  // ambience: a gentle swirl of water
      Track t(1.0f);
      Noise(t, rng, 0, 0.95f, 0.8f, 300, 900, 1, 0.35f, 0.35f, 0.25f);
      Bubble(t, 0.4f, 700, 0.2f, 0.1f);
      return t;
    }
    case 22: {  // a white bubble appears: a light, airy bloop
      Track t(0.4f);
      Bubble(t, 0, 700, 0.9f, 0.18f, 1.9f);
      Bell(t, 0.03f, Midi(93), 0.2f, 0.15f);
      return t;
    }
    case 23: {  // game over: three falling notes and a sigh
      Track t(1.6f);
      ToneShape s;
      s.wave = kTri;
      s.attack = 0.02f;
      s.decay = 0.35f;
      s.vibHz = 5;
      s.vibDepth = 0.01f;
      int notes[3] = {67, 64, 60};
      for (int i = 0; i < 3; ++i) Tone(t, 0.25f * i, i == 2 ? 0.9f : 0.25f, Midi(notes[i]), Midi(notes[i]) * (i == 2 ? 0.94f : 1.0f), 0.5f, s);
      return t;
    }
    case 24: {  // a screen button click
      Track t(0.12f);
      Noise(t, rng, 0, 0.02f, 0.6f, 5000, 3000, 1, 0.0005f, 0.004f, 0.5f);
      Bubble(t, 0, 900, 0.6f, 0.06f, 1.5f);
      return t;
    }
    case 25: {  // the dragonfly's wings buzz past
      Track t(0.6f);
      ToneShape s;
      s.wave = kSaw;
      s.attack = 0.1f;
      s.decay = 0.25f;
      s.vibHz = 45;
      s.vibDepth = 0.05f;
      Tone(t, 0, 0.55f, 180, 220, 0.35f, s);
      Noise(t, rng, 0, 0.55f, 0.25f, 1500, 2500, 1, 0.1f, 0.25f);
      return t;
    }
    case 26: {  // the field nears the bottom: a gentle two-tone warning
      Track t(0.8f);
      ToneShape s;
      s.wave = kSoftSquare;
      s.attack = 0.01f;
      s.decay = 0.15f;
      Tone(t, 0, 0.22f, Midi(81), Midi(81), 0.3f, s);
      Tone(t, 0.25f, 0.3f, Midi(76), Midi(76), 0.3f, s);
      return t;
    }
    case 27: {  // a splash
      Track t(0.6f);
      Noise(t, rng, 0, 0.5f, 1.0f, 3000, 600, 0, 0.005f, 0.12f);
      for (int i = 0; i < 3; ++i) Bubble(t, 0.05f + 0.06f * i, rng.R(400, 800), 0.3f, 0.1f);
      return t;
    }
    case 28: {  // a big splash
      Track t(0.9f);
      Noise(t, rng, 0, 0.8f, 1.0f, 2000, 300, 0, 0.01f, 0.2f);
      for (int i = 0; i < 6; ++i) Bubble(t, 0.05f + 0.08f * i, rng.R(250, 600), 0.3f, 0.12f);
      return t;
    }
    case 29: {  // a swoosh
      Track t(0.5f);
      Noise(t, rng, 0, 0.45f, 1.0f, 400, 4000, 1, 0.15f, 0.12f, 0.5f);
      return t;
    }
    case 30: {  // a small bell
      Track t(0.9f);
      Bell(t, 0, Midi(84), 0.8f, 0.3f);
      return t;
    }
    case 31: {  // a cluster of pops
      Track t(0.5f);
      for (int i = 0; i < 4; ++i) Pop(t, rng, 0.07f * i, rng.R(600, 1000), 0.8f);
      return t;
    }
    case 32: {  // a bubble bursts: a crisp pop
      Track t(0.2f);
      Pop(t, rng, 0, 900, 1.0f);
      return t;
    }
    case 33: {  // a low bell
      Track t(1.0f);
      Bell(t, 0, Midi(67), 0.8f, 0.35f, kMarimba);
      return t;
    }
    case 34: {  // a question-like pair of notes
      Track t(0.6f);
      Arpeggio(t, 0, {72, 79}, 0.12f, 0.6f, 0.2f, kMarimba);
      return t;
    }
    case 35: {  // a bubbling gurgle
      Track t(0.7f);
      for (int i = 0; i < 10; ++i) Bubble(t, 0.05f * i, rng.R(200, 450), 0.5f, 0.08f, 1.5f);
      return t;
    }
    case 36: {  // a sparkle
      Track t(0.6f);
      for (int i = 0; i < 6; ++i) Bell(t, rng.R(0, 0.25f), Midi(rng.I(88, 100)), 0.25f, 0.08f);
      return t;
    }
    case 37: {  // a soft thud
      Track t(0.4f);
      Tone(t, 0, 0.3f, 120, 70, 1.0f, ToneShape{kSine, 0.002f, 0.07f, 0, 0});
      Noise(t, rng, 0, 0.05f, 0.3f, 800, 300, 0, 0.001f, 0.02f);
      return t;
    }
    case 38: {  // a rising whistle
      Track t(0.6f);
      Tone(t, 0, 0.5f, 600, 1400, 0.6f, ToneShape{kSine, 0.05f, 0.3f, 6, 0.01f});
      return t;
    }
    case 39: {  // a falling whistle
      Track t(0.6f);
      Tone(t, 0, 0.5f, 1400, 600, 0.6f, ToneShape{kSine, 0.05f, 0.3f, 6, 0.01f});
      return t;
    }
    case 40: {  // level won: a happy jingle
      Track t(2.0f);
      ToneShape s;
      s.wave = kSoftSquare;
      s.attack = 0.01f;
      s.decay = 0.12f;
      int notes[6] = {72, 76, 79, 84, 79, 84};
      float at[6] = {0, 0.12f, 0.24f, 0.36f, 0.54f, 0.66f};
      for (int i = 0; i < 6; ++i) Tone(t, at[i], i == 5 ? 0.8f : 0.16f, Midi(notes[i]), Midi(notes[i]), 0.22f, i == 5 ? ToneShape{kSoftSquare, 0.01f, 0.4f, 6, 0.006f} : s);
      for (int n : {60, 64, 67}) Bell(t, 0.66f, Midi(n), 0.2f, 0.5f, kMarimba);
      for (int i = 0; i < 6; ++i) Bell(t, 0.7f + 0.07f * i, Midi(91 + (i % 3) * 2), 0.1f, 0.15f);
      return t;
    }
    case 41: {  // the timer bomb goes off
      Track t(1.4f);
      Noise(t, rng, 0, 1.3f, 1.0f, 2500, 90, 0, 0.003f, 0.3f);
      Tone(t, 0, 0.8f, 90, 35, 0.8f, ToneShape{kSine, 0.003f, 0.25f, 0, 0});
      for (int i = 0; i < 8; ++i) Bubble(t, 0.2f + 0.07f * i, rng.R(200, 500), 0.2f, 0.12f);
      return t;
    }
    case 42: {  // a level begins: a rising whoosh into a chime
      Track t(1.3f);
      Noise(t, rng, 0, 0.6f, 0.5f, 300, 3000, 1, 0.45f, 0.1f, 0.4f);
      Arpeggio(t, 0.5f, {67, 72, 76, 79}, 0.07f, 0.4f, 0.3f, kMarimba);
      return t;
    }
    case 43: {  // the turtle: "oh-ho!"
      Track t(0.8f);
      Voice(t, 0.0f, 0.2f, 230, 260, kO, kO, 1.0f);
      Voice(t, 0.26f, 0.3f, 300, 240, kO, kU, 1.0f);
      return t;
    }
    case 44: {  // the turtle: "wow-wee!"
      Track t(0.9f);
      Voice(t, 0.0f, 0.32f, 220, 320, kU, kA, 1.0f);
      Voice(t, 0.36f, 0.3f, 340, 380, kI, kE, 1.0f);
      return t;
    }
    case 45: {  // the turtle: "ya-ha-hoo!"
      Track t(1.1f);
      Voice(t, 0.0f, 0.2f, 260, 300, kI, kA, 1.0f);
      Voice(t, 0.24f, 0.2f, 300, 340, kA, kA, 1.0f);
      Voice(t, 0.48f, 0.45f, 360, 440, kO, kU, 1.0f);
      return t;
    }
  }
  return Track(0.1f);
}

bool IsAmbient(int id) { return id >= 19 && id <= 21; }

}  // namespace

Effect MakeEffect(int id) { return Level(Build(id), IsAmbient(id) ? kAmbient : kLoud); }

std::vector<unsigned char> EncodeWav(const Effect& e) {
  std::vector<unsigned char> b;
  uint32_t data = static_cast<uint32_t>(e.samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  Put32(b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, static_cast<uint32_t>(e.rate));
  Put32(b, static_cast<uint32_t>(e.rate * 2));
  Put16(b, 2);
  Put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, data);
  for (short s : e.samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

void WriteSounds(const std::string& outDir) {
  for (int i = 0; i < kSoundCount; ++i) WriteFile(outDir, "SOUNDS/" + std::to_string(i) + ".wav", EncodeWav(MakeEffect(i)));
  for (int i = 0; i < kMusicCount; ++i) WriteFile(outDir, "SOUNDS/" + std::to_string(i) + ".mid", MakeMusic(i));
}

}  // namespace md
