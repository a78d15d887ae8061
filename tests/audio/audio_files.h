// Small sound files made by the tests: PCM WAV files with the canonical
// 44-byte header, standard MIDI files, Ogg Vorbis streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes* b, uint16_t v);
void Put32(Bytes* b, uint32_t v);

struct WavSpec {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  // 0: derived from the fields above.
  uint16_t blockAlign = 0;
  uint32_t byteRate = 0;
};

// RIFF header, format record and data header; dataLength as given.
Bytes WavHeader(const WavSpec& spec, uint32_t dataLength);
// A whole file of 16-bit samples (interleaved).
Bytes Wav16(const WavSpec& spec, const std::vector<int16_t>& samples);

void WriteFile(const std::string& path, const Bytes& bytes);
// An empty scratch folder under the working folder; returns its name.
std::string ScratchFolder(const std::string& name);

// A format 0 file at 96 ticks per beat with one track: the events as given
// (delta time, message, ...), then the end of the track.
Bytes MidiFile(const Bytes& events);
// A format 0 file at 96 ticks per beat and 240 beats a minute (a beat is
// 250 ms): one note per beat for beats, then the end of the track.
Bytes MidiPiece(int beats, int note);

// An Ogg Vorbis stream of a sine tone; with pagePerPacket every packet
// has a page of its own.
Bytes OggTone(int rate, int channels, int frames, double hz, bool pagePerPacket = false);

}  // namespace audiotest
