// The sound folder of the generated data set: every effect a canonical PCM
// WAV that is audible and not clipped, every music piece a standard MIDI
// file that loops on a bar line and renders audible sound.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data_set.h"
#include "platform/oplatform.h"

namespace {

// Builds a little-endian 32-bit value from four bytes, low byte first; the top byte is widened to
// uint32_t before its shift so it does not pass through signed int. For example, bytes 44 AC 00 00
// give 44100. The caller must make sure that at + 3 is inside b.
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
// Little-endian 16-bit read; callers cast the result to int16_t to get signed PCM samples.
uint16_t Le16(const std::vector<unsigned char>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
// Big-endian 32-bit read, the byte order of MIDI chunk lengths.
uint32_t Be32(const std::vector<unsigned char>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

TEST(SoundData, EveryEffectIsCanonicalPcmAudibleAndUnclipped) {
  ASSERT_FALSE(DataSetFolder().empty());
  // Effect ids are 0 to 45, each read from sounds/<id>.wav.
  for (int id = 0; id < 46; ++id) {
    SCOPED_TRACE("effect " + std::to_string(id));
    std::vector<unsigned char> b = ReadDataFile("sounds/" + std::to_string(id) + ".wav");
    // 44 bytes is the header with only the fmt and data chunks; every offset below assumes that
    // layout.
    ASSERT_GE(b.size(), 44u);
    // The game reads the header at fixed offsets.
    EXPECT_EQ(0, std::string(b.begin(), b.begin() + 4).compare("RIFF"));
    EXPECT_EQ(0, std::string(b.begin() + 8, b.begin() + 16).compare("WAVEfmt "));
    EXPECT_EQ(0, std::string(b.begin() + 36, b.begin() + 40).compare("data"));
    // Fixed fmt offsets: format tag 20, channels 22, block align 32, bits 34; the rate, bytes per
    // second and data length follow at 24, 28 and 40.
    uint16_t tag = Le16(b, 20), channels = Le16(b, 22), align = Le16(b, 32), bits = Le16(b, 34);
    uint32_t rate = Le32(b, 24), bytesPerSecond = Le32(b, 28), length = Le32(b, 40);
    EXPECT_EQ(1, tag);
    EXPECT_TRUE(channels == 1 || channels == 2);
    EXPECT_TRUE(rate == 22050 || rate == 44100);
    EXPECT_EQ(16, bits);
    // Each sample takes 2 bytes, so a frame is channels * 2 bytes (2 for mono, 4 for stereo).
    EXPECT_EQ(channels * 2, align);
    // For example, mono at 22050 Hz needs 22050 * 2 = 44100 bytes per second.
    EXPECT_EQ(rate * align, bytesPerSecond);
    // The data chunk must run exactly to the end of the file, with no trailing chunks or padding.
    ASSERT_EQ(b.size(), 44u + length);
    // n counts samples over all channels, so a stereo frame adds two.
    size_t n = length / 2;
    double sum = 0;
    int peak = 0, atLimit = 0;
    for (size_t i = 0; i < n; ++i) {
      int s = int16_t(Le16(b, 44 + 2 * i));
      peak = std::max(peak, std::abs(s));
      // Also counts -32768, so full-scale samples of either sign fail the check below.
      atLimit += (s >= 32767 || s <= -32767);
      sum += double(s) * s;
    }
    // Divides by channels because n counts interleaved samples; 22050 mono samples at 22050 Hz
    // give 1 s.
    double seconds = double(n) / channels / rate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 3.0);
    // RMS over every sample of the effect.
    EXPECT_GT(std::sqrt(sum / n), 500.0) << "too quiet";
    EXPECT_LT(peak, 32000) << "clipped";
    EXPECT_EQ(0, atLimit);
    // Starts and ends at silence: no click.
    EXPECT_LT(std::abs(int16_t(Le16(b, 44))), 200);
    EXPECT_LT(std::abs(int16_t(Le16(b, b.size() - 2))), 200);
  }
}

// RMS of the loudest 50 ms of an effect (mono 16-bit samples after the header).
double LoudestWindowRms(const std::vector<unsigned char>& b) {
  // Reads the rate and data length at the same fixed offsets. The window w is rate / 20 samples,
  // so at 22050 Hz integer division gives 1102.
  uint32_t rate = Le32(b, 24);
  size_t n = Le32(b, 40) / 2, w = rate / 20;
  double acc = 0, best = 0;
  for (size_t i = 0; i < n; ++i) {
    double v = int16_t(Le16(b, 44 + 2 * i));
    // Running sum of squares: each new sample is added, and once the window is full the sample w
    // places back is removed.
    acc += v * v;
    if (i >= w) {
      double old = int16_t(Le16(b, 44 + 2 * (i - w)));
      acc -= old * old;
    }
    best = std::max(best, acc);
  }
  // Divides by w even when the effect holds fewer than w samples.
  return std::sqrt(best / double(w));
}

TEST(SoundData, EffectsHaveEvenLoudnessAndAmbienceStaysUnder) {
  ASSERT_FALSE(DataSetFolder().empty());
  double quietest = 1e9, loudest = 0, ambient = 0;
  for (int id = 0; id < 46; ++id) {
    std::vector<unsigned char> b = ReadDataFile("sounds/" + std::to_string(id) + ".wav");
    ASSERT_GE(b.size(), 44u);
    double r = LoudestWindowRms(b);
    // Effects 19 to 21 are measured apart as ambience, and the rest set the quietest and loudest
    // bounds.
    if (id >= 19 && id <= 21) {
      ambient = std::max(ambient, r);
    } else {
      quietest = std::min(quietest, r);
      loudest = std::max(loudest, r);
    }
  }
  // An amplitude ratio of 2 is about 6 dB (20 * log10 2).
  EXPECT_LT(loudest / quietest, 2.0) << "within 6 dB of each other";
  EXPECT_LT(ambient, quietest) << "the ambience sits under the play sounds";
}

// Walks a MIDI track; returns false when malformed. Reports the track's end
// tick and the latest note-off.
struct TrackFacts {
  // Tick of the end-of-track meta event.
  uint32_t endTick = 0;
  // Latest tick of any note-off, or of a note-on with velocity 0.
  uint32_t lastNoteOff = 0;
  int noteOns = 0;
  int openNotes = 0;
};

// Parses the bytes from at up to end. status holds the last channel status for running status, and
// open counts pending notes per channel and note.
bool WalkTrack(const std::vector<unsigned char>& b, size_t at, size_t end, TrackFacts* f) {
  uint32_t tick = 0;
  uint8_t status = 0;
  int open[16][128] = {};
  // Reads a MIDI variable-length number: 7 bits per byte, high bit set means more follow, at most
  // 4 bytes. Bytes 81 00 give 128. It fails if the data runs out or a fourth byte still continues.
  auto varLen = [&](uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4 && at < end; ++i) {
      uint8_t c = b[at++];
      *v = (*v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return true;
    }
    return false;
  };
  while (at < end) {
    uint32_t delta;
    if (!varLen(&delta)) return false;
    tick += delta;
    if (at >= end) return false;
    uint8_t c = b[at];
    // Meta event layout: FF, type, length, data; it is skipped whole.
    if (c == 0xFF) {
      if (at + 2 > end) return false;
      uint8_t type = b[at + 1];
      at += 2;
      uint32_t len;
      if (!varLen(&len) || at + len > end) return false;
      at += len;
      // End of track succeeds only when it is the last thing in the chunk.
      if (type == 0x2F) {
        f->endTick = tick;
        return at == end;
      }
      continue;
    }
    // A byte with the high bit set starts a new status. Otherwise running status applies and this
    // byte is already data.
    if (c & 0x80) {
      status = c;
      ++at;
    }
    // Program change (Cx) and channel pressure (Dx) carry one data byte; the other channel
    // messages carry two.
    int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    // status < 0x80 means data bytes arrived before any status byte.
    if (at + data > end || status < 0x80) return false;
    uint8_t note = b[at], vel = data > 1 ? b[at + 1] : 0;
    int ch = status & 0x0F;
    // A note-on with velocity 0 falls to the next branch and is counted as a note-off.
    if ((status & 0xF0) == 0x90 && vel > 0) {
      ++open[ch][note];
      ++f->noteOns;
    } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
      --open[ch][note];
      f->lastNoteOff = std::max(f->lastNoteOff, tick);
    }
    at += data;
  }
  for (auto& ch : open)
    for (int n : ch) f->openNotes += n != 0;
  return false;
}

TEST(SoundData, MusicPiecesAreStandardMidiLoopingOnABarLine) {
  ASSERT_FALSE(DataSetFolder().empty());
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE("piece " + std::to_string(n));
    std::vector<unsigned char> b = ReadDataFile("sounds/" + std::to_string(n) + ".mid");
    ASSERT_GE(b.size(), 22u);
    ASSERT_EQ(0, std::string(b.begin(), b.begin() + 4).compare("MThd"));
    EXPECT_EQ(6u, Be32(b, 4));
    // Header fields are big-endian 16-bit: format at 8, track count at 10, ticks per quarter at
    // 12.
    int format = (b[8] << 8) | b[9], tracks = (b[10] << 8) | b[11], ppq = (b[12] << 8) | b[13];
    EXPECT_TRUE(format == 0 || format == 1);
    EXPECT_GT(ppq, 0);
    // Track chunks begin right after the 8-byte header tag and its 6-byte body.
    size_t at = 14;
    uint32_t end = 0;
    int notes = 0;
    for (int t = 0; t < tracks; ++t) {
      ASSERT_LE(at + 8, b.size());
      ASSERT_EQ(0, std::string(b.begin() + long(at), b.begin() + long(at) + 4).compare("MTrk"));
      // Chunk data starts 8 bytes in, after "MTrk" and the length.
      size_t len = Be32(b, at + 4);
      ASSERT_LE(at + 8 + len, b.size());
      TrackFacts f;
      ASSERT_TRUE(WalkTrack(b, at + 8, at + 8 + len, &f)) << "track " << t;
      EXPECT_EQ(0, f.openNotes);
      EXPECT_LE(f.lastNoteOff, f.endTick);
      // Track 0's end tick becomes the loop point, and every later track must match it.
      if (t == 0) end = f.endTick;
      EXPECT_EQ(end, f.endTick) << "every track ends on the loop point";
      notes += f.noteOns;
      at += 8 + len;
    }
    // The file must end exactly after the last declared track.
    EXPECT_EQ(b.size(), at);
    EXPECT_GT(notes, 50);
    // The loop is whole bars of 3 or 4 beats.
    EXPECT_TRUE(end % uint32_t(ppq * 4) == 0 || end % uint32_t(ppq * 3) == 0);
  }
}

TEST(SoundData, MusicRendersAudibleThroughASoundFont) {
  ASSERT_FALSE(DataSetFolder().empty());
  const char* font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  // Skips rather than fails where this sound font is not installed.
  if (!platform::FileExists(font)) GTEST_SKIP() << "no General MIDI sound font";
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", 22050);
  // With the "sample" timing source, the player advances with rendered samples instead of
  // wall-clock time, so rendering faster than real time still plays the whole piece.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.lock-memory", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  // sfload returns a font id or FLUID_FAILED; the 1 asks for presets to be reset.
  ASSERT_NE(FLUID_FAILED, fluid_synth_sfload(synth, font, 1));
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE("piece " + std::to_string(n));
    fluid_player_t* player = new_fluid_player(synth);
    std::string path = DataSetFolder() + "/SOUNDS/" + std::to_string(n) + ".mid";
    ASSERT_EQ(FLUID_OK, fluid_player_add(player, path.c_str()));
    ASSERT_EQ(FLUID_OK, fluid_player_play(player));
    // Room for 1024 interleaved stereo frames.
    std::vector<short> block(2 * 1024);
    double sum = 0;
    long frames = 0;
    int peak = 0;
    // Eight seconds at most.
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < 22050 * 8) {
      // Left goes to offset 0 and right to offset 1, both with stride 2, so one buffer holds
      // interleaved stereo.
      fluid_synth_write_s16(synth, 1024, block.data(), 0, 2, block.data(), 1, 2);
      for (short s : block) {
        sum += double(s) * s;
        peak = std::max(peak, std::abs(int(s)));
      }
      frames += 1024;
    }
    // The player is stopped, joined and deleted for each piece, and all sounds are cut so the next
    // piece starts from silence.
    fluid_player_stop(player);
    fluid_player_join(player);
    delete_fluid_player(player);
    fluid_synth_all_sounds_off(synth, -1);
    // 22050 * 4 = 88200 frames, at least 4 s before the piece stopped.
    EXPECT_GE(frames, 22050 * 4) << "plays for several seconds";
    // Both channels are counted, so the mean is over 2 * frames samples.
    EXPECT_GT(std::sqrt(sum / double(2 * frames)), 300.0) << "audible";
    EXPECT_LT(peak, 32767) << "not clipped";
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
}

}  // namespace
