// The six music pieces, composed here and written as standard MIDI files
// (format 1, General MIDI instruments). Each piece is a loop of whole bars:
// every note ends by the last bar line and the end-of-track event sits on
// it, and the chord progression closes back into its first chord, so the
// piece restarts without a seam.
//
//   0  menu         relaxed vibraphone over electric piano, F major
//   1  bonus level  bright calypso with steel drums, C major
//   2  game ended   gentle music-box waltz, A minor turning to C major
//   3  arcade       driving kalimba and clean guitar, E minor
//   4  strategy     thoughtful celesta with pizzicato, D dorian
//   5  deep water   slow ambient ocarina and pads, E flat major
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mdcommon.h"
#include "mdsound.h"

namespace md {
namespace {

constexpr int kPpq = 480;

// One MIDI message stamped with an absolute tick. Ties at the same tick are broken by order: -3
// tempo and meter, -2 controllers, -1 program change, 0 note-off, 1 note-on. Setup therefore
// precedes the first notes, and a note ending where the same pitch starts again is stopped before
// it is struck.
struct Event {
  uint32_t tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

struct MidiTrack {
  std::string name;
  std::vector<Event> events;
  // Events are only appended here; TrackBytes sorts them before they are written.
  void Add(uint32_t tick, int order, std::vector<uint8_t> bytes) { events.push_back({tick, order, std::move(bytes)}); }
  // Out-of-range pitches and zero lengths are dropped without notice. Velocity is kept at 1 or
  // above because a note-on with velocity 0 would act as a note-off. The note-off may fall past
  // the piece's end; TrackBytes pulls it back to the last bar line.
  void Note(int ch, uint32_t tick, uint32_t len, int note, int vel) {
    if (note < 0 || note > 127 || len == 0) return;
    vel = std::clamp(vel, 1, 127);
    Add(tick, 1, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(note), static_cast<uint8_t>(vel)});
    Add(tick + len, 0, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(note), 0});
  }
  // The program change always sits at tick 0, and the channel goes into the status byte's low
  // nibble.
  void Program(int ch, int program) { Add(0, -1, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program)}); }
  void Control(int ch, int cc, int value) {
    Add(0, -2, {static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(cc), static_cast<uint8_t>(value)});
  }
};

// Writes a MIDI variable-length quantity: 7 bits per byte, most significant group first, with the
// high bit set on every byte but the last. For 480 (0x1E0), buf gets 0x60 and then 0x83, and the
// output is 0x83 0x60. A uint32 never needs more than the 5 buffered bytes.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
  while (n) out.push_back(buf[--n]);
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Sorts the track in place, so the caller's track is changed. It then writes an optional name meta
// event, each event as a delta from the one before, and the end-of-track marker exactly at
// endTick, all inside an MTrk chunk whose length is filled in afterwards.
std::vector<uint8_t> TrackBytes(MidiTrack& t, uint32_t endTick) {
  std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> body;
  uint32_t last = 0;
  if (!t.name.empty()) {
    body.insert(body.end(), {0x00, 0xFF, 0x03});
    PutVarLen(body, static_cast<uint32_t>(t.name.size()));
    body.insert(body.end(), t.name.begin(), t.name.end());
  }
  for (const Event& e : t.events) {
    // Clamping keeps sorted ticks non-decreasing, so tick - last never wraps. Note-offs that ring
    // past the loop end land on the final bar line instead.
    uint32_t tick = std::min(e.tick, endTick);
    PutVarLen(body, tick - last);
    last = tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  // When the last event comes before endTick, this delta stretches the track to the full loop
  // length.
  PutVarLen(body, endTick - last);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  PutBE32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// ---- the composer -----------------------------------------------------------

enum CompStyle { kArpeggio, kOffbeat, kWaltz, kStrum, kSustain };
// In 4/4 pieces the drum style also chooses the bass pattern.
enum DrumStyle { kNoDrums, kSoftDrums, kCalypso, kDriving, kLight };

struct Piece {
  const char* name;
  int bpm;
  int beatsPerBar;
  int root;                  // MIDI note of the key's tonic, octave 4
  std::vector<int> scale;    // semitones of the seven degrees
  std::vector<int> chords;   // scale degree (0-based) of each bar's chord
  int lead, comp, pad, bass; // GM programs (pad -1: none)
  CompStyle compStyle;
  DrumStyle drums;
  int leadOctave;            // added to root for the melody's centre
  // Only a value below 0.5 changes anything: Melody then thins out its notes.
  float density;             // 0..1, how busy the melody is
  uint32_t seed;
};

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};

// Uses floor division, so negative degrees reach lower octaves. In major, -3 gives oct -1 and d 4,
// so 7 - 12 = -5 semitones; 9 gives oct 1 and d 2, so 4 + 12 = 16.
int Degree(const Piece& p, int degree) {  // semitones above the root, any degree
  int oct = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  int d = degree - oct * 7;
  return p.scale[static_cast<size_t>(d)] + 12 * oct;
}

// Chord tones of a bar (degrees), the seventh added.
std::vector<int> ChordDegrees(int root) { return {root, root + 2, root + 4}; }

struct Rhythm {
  std::vector<std::pair<float, float>> notes;  // start and length in beats, over two bars
};

// Each pattern spans two bars: 6 beats for 3/4, and 8 beats for any other meter.
std::vector<Rhythm> Rhythms(int beats) {
  if (beats == 3) {
    return {
        {{{0, 2}, {2, 1}, {3, 1}, {4, 0.5f}, {4.5f, 0.5f}, {5, 1}}},
        {{{0, 1}, {1, 1}, {2, 1}, {3, 3}}},
        {{{0, 1.5f}, {1.5f, 0.5f}, {2, 1}, {3, 2}, {5, 1}}},
        {{{0, 3}, {3, 1}, {4, 1}, {5, 1}}},
    };
  }
  return {
      {{{0, 1}, {1, 0.5f}, {1.5f, 0.5f}, {2, 1}, {3, 1}, {4, 1.5f}, {5.5f, 0.5f}, {6, 2}}},
      {{{0, 0.5f}, {0.5f, 0.5f}, {1, 1}, {2, 0.5f}, {2.5f, 0.5f}, {3, 1}, {4, 2}, {6, 1}, {7, 1}}},
      {{{0, 1.5f}, {1.5f, 0.5f}, {2, 2}, {4, 0.5f}, {4.5f, 0.5f}, {5, 0.5f}, {5.5f, 0.5f}, {6, 2}}},
      {{{0, 2}, {2, 1}, {3, 1}, {4, 3}}},
      {{{0.5f, 0.5f}, {1, 0.5f}, {1.5f, 1}, {2.5f, 1.5f}, {4.5f, 0.5f}, {5, 0.5f}, {5.5f, 0.5f}, {6, 1.5f}}},
  };
}

// beat and bar are lengths in ticks; for 4/4, bar is 480 * 4 = 1920. The piece is held by
// reference and must outlive the composer. Only Melody draws from rng.
struct Composer {
  const Piece& p;
  Rng rng;
  uint32_t beat = kPpq;
  uint32_t bar;
  explicit Composer(const Piece& piece) : p(piece), rng(piece.seed), bar(kPpq * static_cast<uint32_t>(piece.beatsPerBar)) {}

  // Wraps around, so the bar after the last one sees the first chord again, which lets the bass
  // lead back into the loop's start.
  int ChordAt(size_t b) const { return p.chords[b % p.chords.size()]; }

  // The scale step of the melody nearest to `degree` that is a chord tone.
  int NearestChordTone(int degree, int chordRoot) const {
    // bestDist 99 only has to exceed any distance in the ±4 window. Because the comparison is
    // strict, a tie keeps the lower degree. Example: degree 5 over chord root 0 finds d=4 (rel 4,
    // distance 1) before d=6 (rel 6, not a chord tone), so it returns 4.
    int best = degree, bestDist = 99;
    for (int d = degree - 4; d <= degree + 4; ++d) {
      // The double modulo keeps rel in 0..6 even when d lies below the chord root.
      int rel = ((d - chordRoot) % 7 + 7) % 7;
      if (rel == 0 || rel == 2 || rel == 4) {
        int dist = std::abs(d - degree);
        if (dist < bestDist) {
          bestDist = dist;
          best = d;
        }
      }
    }
    return best;
  }

  void Melody(MidiTrack& t, int ch) {
    std::vector<Rhythm> rhythms = Rhythms(p.beatsPerBar);
    // Each phrase takes two bars, so an odd bar count would leave the last bar without melody. The
    // listed pieces have 16 or 8 bars.
    size_t phrases = p.chords.size() / 2;
    // Form: A A' B A'' per eight bars; each phrase two bars.
    std::vector<size_t> rhythmOf(phrases);
    size_t rA = static_cast<size_t>(rng.I(0, static_cast<int>(rhythms.size()) - 1));
    // The offset runs from 1 to size-1, so rB always differs from rA. With 5 rhythms and rA 3, a
    // draw of 3 gives (3 + 1 + 3) % 5 = 2.
    size_t rB = (rA + 1 + static_cast<size_t>(rng.I(0, static_cast<int>(rhythms.size()) - 2))) % rhythms.size();
    // Phrase 2 of every group of four uses the contrasting rhythm; the rest use A.
    for (size_t i = 0; i < phrases; ++i) rhythmOf[i] = (i % 4 == 2) ? rB : rA;
    std::vector<int> motif;  // degree steps of the A phrase, reused
    int degree = 4;          // start on the fifth
    for (size_t ph = 0; ph < phrases; ++ph) {
      const Rhythm& r = rhythms[rhythmOf[ph]];
      bool last = ph + 1 == phrases;
      // Each eight bars state a fresh motif, answer it, contrast it and
      // bring it back: A A' B A'' (the second half gets a motif of its own).
      bool reuse = (ph % 4 == 1 || ph % 4 == 3) && !motif.empty();
      std::vector<int> steps;
      for (size_t n = 0; n < r.notes.size(); ++n) {
        float start = r.notes[n].first, len = r.notes[n].second;
        // In sparse pieces the notes at indices 1, 4, 7 and so on are skipped, except the piece's
        // final note, which must still resolve.
        if (p.density < 0.5f && n % 3 == 1 && !(last && n + 1 == r.notes.size())) continue;  // sparser
        // Truncating start over beats per bar picks the first or second bar of the phrase, so each
        // note is checked against its own bar's chord.
        size_t barIndex = ph * 2 + static_cast<size_t>(start / p.beatsPerBar);
        int chord = ChordAt(barIndex);
        int step;
        if (reuse && n < motif.size()) {
          step = motif[n];
        } else {
          // The random step is forced downward above degree 6 and upward below 0, drawing the line
          // back toward the middle.
          step = rng.I(-2, 2);
          if (degree > 6) step = -std::abs(step);
          if (degree < 0) step = std::abs(step);
        }
        steps.push_back(step);
        degree += step;
        float inBar = start - std::floor(start / p.beatsPerBar) * p.beatsPerBar;
        // Starts are multiples of 0.5, so exact float comparison holds. Downbeats, and beat 3 in
        // 4/4, snap to chord tones.
        bool strong = inBar == 0.0f || (p.beatsPerBar == 4 && inBar == 2.0f);
        if (strong) degree = NearestChordTone(degree, chord);
        // Keeps the melody between degree -3 and degree 9.
        degree = std::clamp(degree, -3, 9);
        // Degree 7 is the tonic an octave up. For Drifting Home that is 65 + 12 + 12 = 89, so the
        // loop ends on home before restarting.
        if (last && n + 1 == r.notes.size()) degree = 7;  // resolve home
        int note = p.root + 12 * p.leadOctave + Degree(p, degree);
        uint32_t tick = static_cast<uint32_t>(ph) * 2 * bar + static_cast<uint32_t>(start * beat);
        // Notes sound for 92% of their slot, leaving a small gap: a one-beat note lasts 441 of 480
        // ticks.
        uint32_t length = static_cast<uint32_t>(len * beat * 0.92f);
        int vel = (strong ? 92 : 78) + rng.I(-6, 6);
        t.Note(ch, tick, length, note, vel);
      }
      // The motif is taken only from the first phrase of each group, so phrase 4 states a new one.
      if (ph % 4 == 0) motif = steps;
    }
  }

  // Chord tones sit in the root's octave. Every bar gets one pattern chosen by compStyle.
  void Comp(MidiTrack& t, int ch) {
    for (size_t b = 0; b < p.chords.size(); ++b) {
      int c = ChordAt(b);
      uint32_t t0 = static_cast<uint32_t>(b) * bar;
      std::vector<int> tones;
      for (int d : ChordDegrees(c)) tones.push_back(p.root + Degree(p, d));
      switch (p.compStyle) {
        case kArpeggio: {
          // Index 3 stands for the chord root an octave up. Eighth notes run for beatsPerBar * 2
          // steps, with on-beats played louder.
          int pattern[8] = {0, 1, 2, 1, 3, 2, 1, 2};
          int steps = p.beatsPerBar * 2;
          for (int i = 0; i < steps; ++i) {
            int k = pattern[i % 8];
            int note = k == 3 ? tones[0] + 12 : tones[static_cast<size_t>(k)];
            t.Note(ch, t0 + static_cast<uint32_t>(i) * beat / 2, beat / 2 - 10, note, i % 2 ? 58 : 68);
          }
          break;
        }
        case kOffbeat:
          for (int i = 0; i < p.beatsPerBar; ++i)
            for (int n : tones) t.Note(ch, t0 + static_cast<uint32_t>(i) * beat + beat / 2, beat / 3, n + 12, 70);
          break;
        case kWaltz:
          // Fixed to three beats: a low root on beat 1, then the upper two tones on beats 2 and 3.
          t.Note(ch, t0, beat - 20, tones[0] - 12, 70);
          for (int i = 1; i < 3; ++i)
            for (size_t k = 1; k < tones.size(); ++k) t.Note(ch, t0 + static_cast<uint32_t>(i) * beat, beat - 40, tones[k], 55);
          break;
        case kStrum: {
          // Hit times reach beat 3.5, which fits a 4/4 bar. Each chord tone enters 12 ticks after
          // the one below it, like a strum.
          const float hits[6] = {0, 1, 1.5f, 2.5f, 3, 3.5f};
          for (float h : hits)
            for (size_t k = 0; k < tones.size(); ++k)
              t.Note(ch, t0 + static_cast<uint32_t>(h * beat) + static_cast<uint32_t>(k) * 12, beat / 2 - 30, tones[k], h == 0 ? 78 : 62);
          break;
        }
        case kSustain:
          for (int n : tones) t.Note(ch, t0, bar - 20, n, 60);
          break;
      }
    }
  }

  void Pad(MidiTrack& t, int ch) {
    for (size_t b = 0; b < p.chords.size(); ++b) {
      int c = ChordAt(b);
      // Each triad is held for the bar minus 10 ticks, so the next chord re-strikes cleanly.
      for (int d : ChordDegrees(c)) t.Note(ch, static_cast<uint32_t>(b) * bar, bar - 10, p.root + Degree(p, d), 48);
    }
  }

  void Bass(MidiTrack& t, int ch) {
    for (size_t b = 0; b < p.chords.size(); ++b) {
      int c = ChordAt(b);
      int next = ChordAt(b + 1);
      // The bass sits two octaves below the key root. The fifth is the chord degree plus 4.
      int root = p.root - 24 + Degree(p, c);
      int fifth = p.root - 24 + Degree(p, c + 4);
      uint32_t t0 = static_cast<uint32_t>(b) * bar;
      if (p.beatsPerBar == 3) {
        t.Note(ch, t0, beat * 2 - 20, root, 80);
        // In 3/4 the fifth drops another octave and takes beat 3.
        t.Note(ch, t0 + 2 * beat, beat - 20, fifth - 12, 65);
        continue;
      }
      switch (p.drums) {
        case kDriving:
          for (int i = 0; i < 8; ++i) t.Note(ch, t0 + static_cast<uint32_t>(i) * beat / 2, beat / 2 - 30, i == 6 ? fifth : root, i % 2 ? 70 : 90);
          break;
        case kCalypso:
          t.Note(ch, t0, beat + beat / 2 - 20, root, 90);
          t.Note(ch, t0 + beat + beat / 2, beat / 2 - 20, root, 75);
          t.Note(ch, t0 + 2 * beat, beat - 20, fifth, 85);
          // Degree next+1 is one scale step above the next chord's root, approached on beat 4.
          t.Note(ch, t0 + 3 * beat, beat - 20, p.root - 24 + Degree(p, next + 1), 70);
          break;
        default: {
          // Root, fifth, and a step leading into the next chord.
          int lead = p.root - 24 + Degree(p, next + 1);
          t.Note(ch, t0, beat * 2 - 20, root, 85);
          t.Note(ch, t0 + 2 * beat, beat - 20, fifth, 72);
          t.Note(ch, t0 + 3 * beat, beat - 20, lead, 68);
          break;
        }
      }
    }
  }

  void Drums(MidiTrack& t) {
    // Channel 9 is the General MIDI percussion channel; the note numbers follow the GM drum map.
    const int ch = 9;
    const int kick = 36, snare = 38, rim = 37, hat = 42, shaker = 70, bongoHi = 60, bongoLo = 61, ride = 51, cabasa = 69;
    size_t bars = p.chords.size();
    for (size_t b = 0; b < bars; ++b) {
      uint32_t t0 = static_cast<uint32_t>(b) * bar;
      // A fill falls on every fourth bar; only kDriving uses it, adding a softer snare on the last
      // eighth.
      bool fill = b % 4 == 3;
      // e counts eighth notes, 0 to 7 in 4/4.
      for (int e = 0; e < p.beatsPerBar * 2; ++e) {
        uint32_t at = t0 + static_cast<uint32_t>(e) * beat / 2;
        uint32_t len = beat / 4;
        switch (p.drums) {
          case kNoDrums:
            break;
          case kSoftDrums:
            if (e == 0 || e == 5) t.Note(ch, at, len, kick, 70);
            if (e == 2 || e == 6) t.Note(ch, at, len, rim, 55);
            t.Note(ch, at, len, hat, e % 2 ? 35 : 48);
            break;
          case kCalypso:
            if (e == 0 || e == 3 || e == 4) t.Note(ch, at, len, kick, 80);
            t.Note(ch, at, len, e % 2 ? bongoHi : bongoLo, e % 2 ? 60 : 70);
            t.Note(ch, at, len, shaker, e % 2 ? 50 : 35);
            if (e == 2 || e == 6) t.Note(ch, at, len, rim, 60);
            break;
          case kDriving:
            if (e == 0 || e == 3 || e == 4) t.Note(ch, at, len, kick, 95);
            if (e == 2 || e == 6 || (fill && e == 7)) t.Note(ch, at, len, snare, fill && e == 7 ? 70 : 85);
            t.Note(ch, at, len, hat, e % 2 ? 50 : 70);
            break;
          case kLight:
            if (e == 0) t.Note(ch, at, len, kick, 60);
            if (e == 4) t.Note(ch, at, len, rim, 45);
            t.Note(ch, at, len, e % 2 ? cabasa : ride, e % 2 ? 30 : 40);
            break;
        }
      }
    }
  }
};

// The list index is the music number that MakeMusic selects.
std::vector<Piece> Pieces() {
  // Chord lists are scale degrees, one per bar; each list returns to its start.
  return {
      {"Drifting Home", 92, 4, 65, kMajor, {0, 5, 3, 4, 0, 5, 1, 4, 3, 4, 2, 5, 1, 4, 0, 4},
       11, 4, 89, 32, kArpeggio, kSoftDrums, 1, 0.5f, 11},
      {"Bonus Lagoon", 138, 4, 60, kMajor, {0, 3, 4, 0, 0, 3, 4, 0, 3, 0, 4, 0, 3, 0, 4, 4},
       114, 12, -1, 36, kOffbeat, kCalypso, 1, 0.8f, 22},
      {"Music Box Tide", 84, 3, 69, kMinor, {0, 5, 2, 6, 0, 3, 4, 4, 2, 5, 3, 4, 0, 3, 4, 4},
       10, 46, 48, 45, kWaltz, kNoDrums, 1, 0.6f, 33},
      {"Current Rush", 124, 4, 64, kMinor, {0, 5, 6, 0, 0, 5, 3, 4, 5, 6, 0, 3, 5, 6, 4, 4},
       108, 27, -1, 33, kStrum, kDriving, 1, 0.9f, 44},
      {"Coral Puzzle", 100, 4, 62, kDorian, {0, 3, 0, 3, 6, 3, 4, 0, 2, 3, 6, 0, 1, 3, 4, 4},
       8, 45, 52, 35, kArpeggio, kLight, 1, 0.45f, 55},
      {"Deep Water", 70, 4, 63, kMajor, {0, 3, 5, 4, 0, 3, 1, 4},
       79, 88, 91, 38, kSustain, kNoDrums, 1, 0.3f, 66},
  };
}

}  // namespace

std::vector<unsigned char> MakeMusic(int n) {
  std::vector<Piece> pieces = Pieces();
  // Out-of-range numbers are clamped to the first or last piece.
  const Piece& p = pieces[static_cast<size_t>(std::clamp(n, 0, kMusicCount - 1))];
  Composer c(p);
  // The loop length in ticks; Drifting Home gives 1920 * 16 = 30720.
  uint32_t end = c.bar * static_cast<uint32_t>(p.chords.size());

  MidiTrack conductor;
  conductor.name = p.name;
  // 60,000,000 / 92 = 652173 microseconds per beat, written as three big-endian bytes, which hold
  // values up to 2^24 - 1.
  uint32_t usPerBeat = 60000000u / static_cast<uint32_t>(p.bpm);
  conductor.Add(0, -3, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerBeat >> 16), static_cast<uint8_t>(usPerBeat >> 8),
                        static_cast<uint8_t>(usPerBeat)});
  // Arguments: numerator, denominator as a power of two (2 means a quarter), 24 MIDI clocks per
  // click, 8 thirty-second notes per quarter.
  conductor.Add(0, -3, {0xFF, 0x58, 0x04, static_cast<uint8_t>(p.beatsPerBar), 0x02, 24, 8});

  std::vector<MidiTrack> tracks;
  // Sets controller 7 (volume), 10 (pan, 64 is centre) and 91 (reverb send). A negative program
  // leaves the channel's instrument unset, which the drum channel relies on.
  auto setup = [&](const char* name, int ch, int program, int volume, int pan, int reverb) {
    MidiTrack t;
    t.name = name;
    t.Control(ch, 7, volume);
    t.Control(ch, 10, pan);
    t.Control(ch, 91, reverb);
    if (program >= 0) t.Program(ch, program);
    return t;
  };
  MidiTrack lead = setup("Lead", 0, p.lead, 100, 70, 50);
  c.Melody(lead, 0);
  tracks.push_back(lead);
  MidiTrack comp = setup("Chords", 1, p.comp, 78, 50, 45);
  c.Comp(comp, 1);
  tracks.push_back(comp);
  if (p.pad >= 0) {
    MidiTrack pad = setup("Pad", 2, p.pad, 60, 64, 70);
    c.Pad(pad, 2);
    tracks.push_back(pad);
  }
  MidiTrack bass = setup("Bass", 3, p.bass, 92, 64, 20);
  c.Bass(bass, 3);
  tracks.push_back(bass);
  if (p.drums != kNoDrums) {
    MidiTrack drums = setup("Drums", 9, -1, 80, 64, 35);
    c.Drums(drums);
    tracks.push_back(drums);
  }

  std::vector<unsigned char> out = {'M', 'T', 'h', 'd'};
  PutBE32(out, 6);
  out.insert(out.end(), {0x00, 0x01});
  out.push_back(0);
  // High byte 0, low byte the instrument tracks plus the conductor; the count stays far below 256.
  out.push_back(static_cast<uint8_t>(tracks.size() + 1));
  // Division, big-endian: ticks per quarter note.
  out.push_back(kPpq >> 8);
  out.push_back(kPpq & 0xFF);
  // The conductor must come first, since format 1 reads tempo and meter from the first track.
  std::vector<uint8_t> t0 = TrackBytes(conductor, end);
  out.insert(out.end(), t0.begin(), t0.end());
  for (MidiTrack& t : tracks) {
    std::vector<uint8_t> b = TrackBytes(t, end);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

}  // namespace md
