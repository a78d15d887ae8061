// Sound effects and music of the data set.
#pragma once

#include <string>
#include <vector>

namespace md {

constexpr int kSoundCount = 46;
constexpr int kMusicCount = 6;

// A synthesised effect: mono 16-bit samples at rate.
struct Effect {
  int rate = 22050;
  std::vector<short> samples;
};

// Effect id (0..45), synthesised.
Effect MakeEffect(int id);
// The canonical 44-byte-header PCM file of an effect.
std::vector<unsigned char> EncodeWav(const Effect& e);
// Music piece n (0..5) as a standard MIDI file (format 1).
std::vector<unsigned char> MakeMusic(int n);

// Writes SOUNDS/0.wav..45.wav and SOUNDS/0.mid..5.mid under outDir.
void WriteSounds(const std::string& outDir);

}  // namespace md
