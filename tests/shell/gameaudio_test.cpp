// The adapters through which the rules reach the bank and the music player.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/osound.h"
#include "game/shell/gaudioseams.h"

namespace {

// A mono 16-bit 44100 Hz PCM file of the given samples.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
  // Builds a canonical 44-byte RIFF header followed by the samples, with every multi-byte field
  // stored little-endian.
  std::vector<unsigned char> b;
  // put appends the low `bytes` bytes of v, least significant first; for example, put(16, 2)
  // appends 0x10 then 0x00.
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after this field: 4 ("WAVE") + 8 + 16 (fmt chunk) + 8 (data
  // header) = 36, plus the sample bytes; 100 samples give 36 + 200 = 236.
  put(36 + data, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(44100, 4);
  // The byte rate is 44100 samples × 1 channel × 2 bytes = 88200, and the block align that follows
  // is 1 × 2 = 2.
  put(88200, 4);
  put(2, 2);
  put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  // The cast to uint16_t keeps the sample's two's-complement bits, so put writes a negative
  // sample's two bytes unchanged.
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  FILE* f = std::fopen(path.c_str(), "wb");
  // An ASSERT in a void helper leaves only the helper; the calling test goes on.
  ASSERT_NE(nullptr, f);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

TEST(GameAudio, EffectsPlayOnceAndAPlayingEffectGoesOn) {
  const std::string dir = "gameaudio";
  std::filesystem::create_directories(dir);
  WriteWav(dir + "/0.wav", std::vector<int16_t>(100, 1000));
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, 44100, 16));
  OSoundBank bank(device.get(), nullptr, (dir + "/").c_str());
  bank.Load(1);
  OGameSoundOutput out(&bank);
  GSoundOutput& seam = out;
  seam.Play(0, false);
  std::vector<int16_t> pcm(60);
  // The first mix takes 60 of the 100 samples.
  device->Mix(pcm.data(), 60);
  seam.Play(0, true);  // neither loops nor restarts
  device->Mix(pcm.data(), 60);
  // The second Play neither restarts nor loops the sound, so the second mix gets the remaining 40
  // samples (pcm[0..39] = 1000) and silence from pcm[40] on.
  EXPECT_EQ(1000, pcm[39]);
  EXPECT_EQ(0, pcm[40]);
  EXPECT_FALSE(bank.EntryAt(0).sound->IsPlaying());
  // Only id 0 was loaded; this call and the adapter over a null bank must do nothing rather than
  // fail.
  seam.Play(5, false);  // absent id
  OGameSoundOutput none(nullptr);
  none.Play(0, false);
}

TEST(GameAudio, MusicWithoutAnActivePlayerDoesNothing) {
  OGameMusicOutput none(nullptr);
  GMusicOutput& seam = none;
  seam.Play(0);
  seam.Stop();
  EXPECT_FALSE(seam.IsPlaying());
  OMusicPlayer idle(nullptr, nullptr, "SOUNDS\\");
  OGameMusicOutput out(&idle);
  out.Play(0);
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
  // With a null device and null source, Play leaves the player with no current piece.
  EXPECT_EQ(-1, idle.current);
}

}  // namespace
