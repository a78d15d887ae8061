// The adapters through which the rules reach the bank and the music player.
#include <gtest/gtest.h>

#include <memory>

#include "audio/ogameaudio.h"
#include "audio/osound.h"
#include "audio_files.h"

using namespace audiotest;

namespace {

// A 100-sample effect is pulled in two mixes of 60 frames. The second Play of the playing effect
// neither restarts nor loops it, so the sound ends after frame 100: index 39 of the second pull is
// its last sample and index 40 is silence.
TEST(GameAudio, EffectsPlayOnceAndAPlayingEffectGoesOn) {
  std::string dir = ScratchFolder("game");
  WriteFile(dir + "/0.wav", Wav16(WavSpec(), std::vector<int16_t>(100, 1000)));
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, 44100, 16));
  OSoundBank bank(device.get(), nullptr, (dir + "/").c_str());
  bank.Load(1);
  OGameSoundOutput out(&bank);
  GSoundOutput& seam = out;
  seam.Play(0, false);
  std::vector<int16_t> pcm(60);
  device->Mix(pcm.data(), 60);
  seam.Play(0, true);  // neither loops nor restarts
  device->Mix(pcm.data(), 60);
  EXPECT_EQ(1000, pcm[39]);
  EXPECT_EQ(0, pcm[40]);
  EXPECT_FALSE(bank.EntryAt(0).sound->IsPlaying());
  // An absent id and an output without a bank are only expected to return quietly.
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
  // This player is never initialised, so nothing starts and current stays -1.
  OMusicPlayer idle(nullptr, nullptr, "SOUNDS\\");
  OGameMusicOutput out(&idle);
  out.Play(0);
  out.Stop();
  EXPECT_FALSE(out.IsPlaying());
  EXPECT_EQ(-1, idle.current);
}

}  // namespace
