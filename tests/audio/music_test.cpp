// Music: standard MIDI pieces through the synthesiser, rendered into a
// detached mix; the end of a piece restarts it from the notification thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/oaudiodevice.h"
#include "audio/omidifile.h"
#include "audio/omidiperformance.h"
#include "audio/omusicplayer.h"
#include "audio/ooggstream.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "audio_files.h"
#include "platform/oplatform.h"

using namespace audiotest;

namespace {

constexpr int kRate = 22050;
constexpr int kBeatFrames = kRate / 4;  // 250 ms a beat

std::vector<std::string> gBoxes;
int RecordBox(const char* text, const char*, int) {
  gBoxes.push_back(text ? text : "");
  return platform::kAnswerOk;
}

bool HaveSoundFont() { return !FindSoundFont().empty(); }

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

// Ticks of the pieces below: 96 a beat.
constexpr int kBeat = 96;

class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
    gBoxes.clear();
    // Boxes reach the handler only outside headless mode.
    const char* h = std::getenv("FRL_HEADLESS");
    headless = h ? h : "";
    setenv("FRL_HEADLESS", "0", 1);
    platform::SetMessageBoxHandler(&RecordBox);
    dir = ScratchFolder("music");
    folder = dir + "\\Sounds\\";
    device.reset(OAudioDevice::CreateDetached(2, kRate, 16));
  }
  void TearDown() override {
    player.reset();
    platform::SetMessageBoxHandler(nullptr);
    setenv("FRL_HEADLESS", headless.c_str(), 1);
  }
  void Start(int count) {
    player = std::make_unique<OMusicPlayer>(device.get(), nullptr, folder.c_str());
    ASSERT_TRUE(player->Init(count));
  }
  void WritePiece(int n, int beats, int note = 60) {
    WriteFile(dir + "/sounds/" + std::to_string(n) + ".mid", MidiPiece(beats, note));
  }
  std::vector<int16_t> Pull(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    device->Mix(out.data(), frames);
    return out;
  }
  // Pulls the mix until the loaded piece is another segment than serial,
  // letting the notification thread act between blocks.
  bool PullUntilRestarted(uint64_t serial, int maxFrames) {
    for (int pulled = 0; pulled < maxFrames;) {
      Pull(1024);
      pulled += 1024;
      for (int wait = 0; wait < 2000; ++wait) {
        {
          std::lock_guard<std::recursive_mutex> hold(gMusicLock);
          if (player->segment && player->segment->Serial() != serial) return true;
          if (player->segment && player->segment->IsPlaying()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return false;
  }
  uint64_t Serial() {
    std::lock_guard<std::recursive_mutex> hold(gMusicLock);
    return player->segment ? player->segment->Serial() : 0;
  }

  std::string dir, folder, headless;
  std::unique_ptr<OAudioDevice> device;
  std::unique_ptr<OMusicPlayer> player;
};

TEST(MidiFile, StructureIsChecked) {
  Bytes good = MidiPiece(2, 60);
  OMidiFileInfo info;
  ASSERT_TRUE(ReadMidiFileInfo(good.data(), good.size(), &info));
  EXPECT_EQ(0, info.format);
  EXPECT_EQ(1, info.tracks);
  EXPECT_EQ(96, info.ticksPerBeat);
  EXPECT_EQ(192u, info.lengthTicks);
  // Every truncation is refused; none is read past its end.
  for (size_t n = 0; n + 4 < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + long(n));
    EXPECT_FALSE(ReadMidiFileInfo(cut.data(), cut.size(), nullptr)) << n;
  }
  Bytes format2 = good;
  format2[9] = 2;
  EXPECT_FALSE(ReadMidiFileInfo(format2.data(), format2.size(), nullptr));
  Bytes noTracks = good;
  noTracks[11] = 0;
  EXPECT_FALSE(ReadMidiFileInfo(noTracks.data(), noTracks.size(), nullptr));
  Bytes longTrack = good;
  longTrack[21] = 0xFF;  // track length past the end
  EXPECT_FALSE(ReadMidiFileInfo(longTrack.data(), longTrack.size(), nullptr));
  Bytes badData = good;
  badData[31] = 0x85;  // a status byte where the program number stands
  EXPECT_FALSE(ReadMidiFileInfo(badData.data(), badData.size(), nullptr));
}

TEST_F(Music, PlaysAndAtItsEndRestartsTheSamePiece) {
  WritePiece(0, 2);
  WritePiece(1, 2, 72);
  Start(6);
  player->Play(0);
  ASSERT_NE(nullptr, player->segment);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_EQ(0, player->current);
  std::vector<int16_t> first = Pull(kBeatFrames);
  EXPECT_GT(Rms(first), 100.0) << "audible";
  uint64_t serial = Serial();
  // Two beats, then the end: the same piece is loaded again and plays.
  ASSERT_TRUE(PullUntilRestarted(serial, 20 * kBeatFrames));
  EXPECT_EQ(0, player->current);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(Music, ALonePieceRepeatsByItselfWithoutRestart) {
  WritePiece(0, 1);
  Start(1);
  player->Play(0);
  uint64_t serial = Serial();
  for (int i = 0; i < 6; ++i) Pull(kBeatFrames);
  EXPECT_EQ(serial, Serial());
  EXPECT_TRUE(player->IsPlaying());
  OMusicNotification n;
  EXPECT_EQ(kAudioFalse, player->performance->GetNotification(&n));
}

TEST_F(Music, APieceWithoutLengthIsNotLoadedAgainAndAgain) {
  WritePiece(0, 0);
  Start(6);
  player->Play(0);
  uint64_t serial = Serial();
  ASSERT_NE(0u, serial);
  EXPECT_FALSE(PullUntilRestarted(serial, 1024));
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(Music, StopWaitsForTheNextBeat) {
  WritePiece(0, 4);
  Start(6);
  player->Play(0);
  Pull(kBeatFrames / 4);
  player->Stop();
  // Told to stop, the piece no longer counts as playing...
  EXPECT_FALSE(player->IsPlaying());
  // ...but it sounds on to the beat, and after it only the release of its
  // note fades out (a third of a second): the next beat brings no note.
  double toTheBeat = Rms(Pull(kBeatFrames * 3 / 4 - 64));
  Pull(64 + kBeatFrames);
  double afterTheBeat = Rms(Pull(kBeatFrames));
  EXPECT_GT(toTheBeat, 100.0);
  EXPECT_LT(afterTheBeat, toTheBeat / 10) << toTheBeat;
  ASSERT_NE(nullptr, player->segment);  // stays loaded
  // A stopped piece sends no end notification and is not restarted.
  OMusicNotification n;
  EXPECT_EQ(kAudioFalse, player->performance->GetNotification(&n));
  Pull(8 * kBeatFrames);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_LT(Rms(Pull(kBeatFrames)), toTheBeat / 20);
}

TEST_F(Music, SwitchedOffAndOnWithinABeatThePiecePlaysOn) {
  WritePiece(0, 16);
  Start(6);
  // What the game does for a piece: nothing while that piece plays, else
  // stop and start it.
  auto playTrack = [&](int n) {
    if (player->current == n && player->IsPlaying()) return;
    player->Stop();
    player->Play(n);
  };
  playTrack(0);
  Pull(kBeatFrames / 4);
  player->Stop();  // music switched off
  playTrack(0);    // and on again before the beat
  Pull(2 * kBeatFrames);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_GT(Rms(Pull(kBeatFrames)), 100.0);
}

TEST_F(Music, ALoopingPieceStoppedAfterItsLastBeatLineStopsAtTheSeam) {
  // A lone piece of a beat and a half (250 ms a beat): its next beat line
  // lies beyond its end.
  WriteFile(dir + "/sounds/0.mid",
            MidiFile({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xC0, 0x00,  // tempo, piano
                      0x00, 0x90, 60, 0x70, 0x81, 0x10, 0x80, 60, 0x00}));        // 144 ticks
  Start(1);
  player->Play(0);
  double playing = Rms(Pull(kBeatFrames * 110 / kBeat));  // past the beat line at 96
  player->Stop();
  Pull(kBeatFrames);  // the seam at 144
  double at = player->segment->Position();
  Pull(2 * kBeatFrames);
  EXPECT_EQ(at, player->segment->Position()) << "stopped";
  EXPECT_LT(Rms(Pull(2 * kBeatFrames)), playing / 20) << playing;
}

TEST_F(Music, EveryRepeatOfALonePieceStartsAtTheDefaultTempo) {
  // Half a second at the default tempo, then the tempo doubles for the
  // second beat: 750 ms a play.
  WriteFile(dir + "/sounds/0.mid", MidiFile({0x00, 0xC0, 0x00, 0x00, 0x90, 60, 0x70, 0x30, 0x80, 60, 0x00,
                                             0x30, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // at 96
                                             0x60, 0x90, 62, 0x00}));                   // 192 ticks
  Start(1);
  player->Play(0);
  Pull(kRate * 3 / 4 + kRate / 4);  // a quarter second into the second play
  EXPECT_NEAR(kBeat / 2, player->segment->Position(), 2);
  Pull(kRate / 4 + kRate / 8);  // and into its faster second beat
  EXPECT_NEAR(kBeat + kBeat / 2, player->segment->Position(), 2);
}

TEST_F(Music, LoudnessFollowsTheVolume) {
  WritePiece(0, 8);
  Start(6);
  // Rendered level against full volume: 5000 is -12 dB, a quarter.
  struct Case {
    int volume;
    double ratio;
  } cases[] = {{10000, 1.0}, {5000, 0.25}, {1000, 0.01}, {0, 0.0}};
  double full = 0;
  for (const Case& c : cases) {
    player->SetVolume(c.volume);
    player->Play(0);
    double rms = Rms(Pull(2 * kBeatFrames));
    if (c.volume == 10000) full = rms;
    ASSERT_GT(full, 100.0);
    EXPECT_NEAR(c.ratio, rms / full, 0.02 + c.ratio * 0.05) << c.volume;
  }
}

// Four beats of one note on a channel, after the given set-up events (at
// tick 0); no program is selected unless the set-up selects one.
Bytes ChannelPiece(int channel, int note, const Bytes& setup) {
  Bytes track = {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90};
  // Room for the whole track first: growing the 7-byte start in an insert
  // draws a false out-of-bounds warning from the optimiser.
  track.reserve(track.size() + setup.size() + 64);
  track.insert(track.end(), setup.begin(), setup.end());
  const auto on = static_cast<unsigned char>(0x90 | channel);
  const auto off = static_cast<unsigned char>(0x80 | channel);
  for (int i = 0; i < 4; ++i) {
    track.insert(track.end(), {0x00, on, static_cast<unsigned char>(note), 0x70});
    track.insert(track.end(), {0x60, off, static_cast<unsigned char>(note), 0x00});
  }
  return MidiFile(track);
}

TEST_F(Music, AChannelPlayedBeforeAnyProgramSoundsItsDefaultInstrument) {
  // A melodic channel plays the piano, the drum channel the standard kit.
  struct Case {
    int channel, note;
  } cases[] = {{0, 60}, {5, 67}, {9, 38}};
  for (const Case& c : cases) {
    WriteFile(dir + "/sounds/0.mid", ChannelPiece(c.channel, c.note, {}));
    Start(1);
    player->Play(0);
    EXPECT_GT(Rms(Pull(2 * kBeatFrames)), 100.0) << "channel " << c.channel;
    player.reset();
  }
}

TEST_F(Music, EveryPieceStartsFromTheSynthesisersDefaults) {
  // The piece before leaves its channel turned down, bent, on another
  // instrument and with its sustain pedal down; the next piece sets nothing
  // and must sound as it does on a fresh player (within what the effects'
  // running modulation changes).
  const Bytes plain = ChannelPiece(0, 60, {});
  const Bytes leftovers = ChannelPiece(0, 60, {0x00, 0xC0, 0x30, 0x00, 0xB0, 0x07, 0x00, 0x00, 0xB0,
                                               0x40, 0x7F, 0x00, 0xE0, 0x00, 0x00});
  WriteFile(dir + "/sounds/0.mid", plain);
  WriteFile(dir + "/sounds/1.mid", leftovers);
  Start(2);
  player->Play(0);
  const double fresh = Rms(Pull(2 * kBeatFrames));
  ASSERT_GT(fresh, 100.0);
  player->Play(1);
  Pull(kBeatFrames);
  player->Play(0);
  EXPECT_NEAR(1.0, Rms(Pull(2 * kBeatFrames)) / fresh, 0.2);
}

TEST_F(Music, TheFontReadAheadIsTakenByThePlayer) {
  WritePiece(0, 8);
  PrepareMusicSynthesiser(kRate, OMusicPlayer::kPerformanceChannels, (folder + "0.mid").c_str());
  ASSERT_TRUE(MusicSynthesiserPrepared());
  Start(6);
  EXPECT_FALSE(MusicSynthesiserPrepared());
  player->Play(0);
  EXPECT_GT(Rms(Pull(2 * kBeatFrames)), 100.0);
}

TEST_F(Music, AnotherPieceStopsTheOldOneAtOnce) {
  WritePiece(0, 8);
  WritePiece(1, 8, 67);
  Start(6);
  player->Play(0);
  Pull(kBeatFrames / 4);
  uint64_t old = Serial();
  player->Play(1);
  EXPECT_NE(old, Serial());
  EXPECT_EQ(1, player->current);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(Music, NumbersAtOrAboveTheCountAreIgnored) {
  WritePiece(0, 8);
  Start(6);
  player->Play(0);
  player->Play(6);
  player->Play(7);
  EXPECT_EQ(0, player->current);
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(Music, ARandomPieceIsNeverTheCurrentOne) {
  Start(2);  // no files: the pieces stay silent, the choice is still made
  player->Play(0);
  EXPECT_EQ(nullptr, player->segment);
  for (int i = 0; i < 20; ++i) {
    int before = player->current;
    player->Play(-1);
    EXPECT_NE(before, player->current);
  }
  EXPECT_TRUE(gBoxes.empty()) << "a missing file shows nothing";
  player->trackCount = 1;
  player->Play(-1);
  EXPECT_EQ(0, player->current);
  player->Play(-1);
  EXPECT_EQ(0, player->current);
}

TEST_F(Music, VolumeAsMasterGain) {
  Start(6);
  struct Case {
    int volume;
    long gain;
  } cases[] = {{5000, -1204}, {1000, -4000}, {100, -8000}, {0, -20000}, {10000, 0}};
  for (const Case& c : cases) {
    player->SetVolume(c.volume);
    EXPECT_EQ(c.volume, player->volume);
    EXPECT_EQ(c.gain, player->performance->MasterVolume()) << c.volume;
  }
  player->SetVolume(10001);
  player->SetVolume(-1);
  EXPECT_EQ(10000, player->volume);
  // The stored value again changes nothing.
  player->performance->SetMasterVolume(-5);
  player->SetVolume(10000);
  EXPECT_EQ(-5, player->performance->MasterVolume());
}

TEST_F(Music, ACorruptPieceShowsTheLoadMessage) {
  WriteFile(dir + "/sounds/0.mid", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0});
  WritePiece(1, 8);
  Start(6);
  player->Play(1);
  player->Play(0);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Unable to load object from file", gBoxes[0]);
  EXPECT_EQ(nullptr, player->segment);  // the previous piece was stopped
  EXPECT_FALSE(player->IsPlaying());
}

TEST_F(Music, OnlyOnePlayerIsActive) {
  Start(6);
  OMusicPlayer second(device.get(), nullptr, nullptr);
  EXPECT_STREQ("MIDI\\", second.folder);
  EXPECT_FALSE(second.Init(6));
  EXPECT_EQ(player.get(), gActiveMusicPlayer.load());
  player.reset();
  EXPECT_EQ(nullptr, gActiveMusicPlayer.load());
  // Outside the active state everything does nothing.
  second.Play(0);
  second.SetVolume(10);
  EXPECT_FALSE(second.IsPlaying());
  EXPECT_EQ(10000, second.volume);
}

TEST_F(Music, WithoutASoundFontThePlayerCannotStart) {
  SetSoundFont("/nonexistent/font.sf2");
  OMusicPlayer p(device.get(), nullptr, folder.c_str());
  EXPECT_FALSE(p.Init(6));
  SetSoundFont(nullptr);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("Cannot Init Audio System!", gBoxes[0]);
}

TEST(SoundFont, TheSettingThenTheSystemsChoiceThenKnownNames) {
  std::string dir = ScratchFolder("fonts");
  WriteFile(dir + "/named.sf2", Bytes{1});
  WriteFile(dir + "/chosen.sf3", Bytes{1});
  WriteFile(dir + "/known.sf2", Bytes{1});
  const std::vector<std::string> candidates = {dir + "/chosen.sf2", dir + "/chosen.sf3",
                                               dir + "/known.sf2"};
  struct Case {
    const char* setting;
    std::string found;
  } cases[] = {
      {"named.sf2", dir + "/named.sf2"},
      {"missing.sf2", dir + "/chosen.sf3"},  // a setting naming no file is passed over
      {"", dir + "/chosen.sf3"},
      {nullptr, dir + "/chosen.sf3"},
  };
  for (const Case& c : cases) {
    std::string setting = c.setting && *c.setting ? dir + "/" + c.setting : "";
    EXPECT_EQ(c.found, FindSoundFont(c.setting ? setting.c_str() : nullptr, candidates)) << setting;
  }
  // Folders are no fonts.
  EXPECT_EQ("", FindSoundFont(dir.c_str(), {dir + "/none.sf2", dir}));
  // The system's choice comes first among the places looked at.
  ASSERT_GE(KnownSoundFonts().size(), 3u);
  EXPECT_EQ("/usr/share/sounds/sf2/default-GM.sf2", KnownSoundFonts()[0]);
  EXPECT_EQ("/usr/share/sounds/sf3/default-GM.sf3", KnownSoundFonts()[1]);
  // The setting is the environment variable.
  std::string named = dir + "/named.sf2";
  setenv(kSoundFontSetting, named.c_str(), 1);
  EXPECT_EQ(named, FindSoundFont());
  unsetenv(kSoundFontSetting);
}

TEST(MusicManager, NoDeviceNoPlayer) {
  OSoundManager manager(nullptr);
  EXPECT_EQ(nullptr, manager.CreateMusic(6, "SOUNDS\\"));
}

}  // namespace

namespace {

TEST(MusicManager, TheManagerOwnsThePlayerAndTheStream) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  std::string dir = ScratchFolder("owner");
  WriteFile(dir + "/SOUNDS/0.mid", MidiPiece(2, 60));
  WriteFile(dir + "/SOUNDS/tone.ogg", OggTone(22050, 1, 2205, 441.0));
  auto* manager = new OSoundManager(nullptr);
  ASSERT_TRUE(manager->Init());
  manager->device->SetOutputPaused(true);
  std::string folder = dir + "\\SOUNDS\\";
  OMusicPlayer* player = manager->CreateMusic(6, folder.c_str());
  ASSERT_NE(nullptr, player);
  EXPECT_EQ(player, manager->CreateMusic(6, "elsewhere\\"));
  EXPECT_EQ(6, player->trackCount);
  player->SetVolume(5000);
  player->Play(0);
  EXPECT_TRUE(player->IsPlaying());
  manager->oggStream = new OOggStream;
  ASSERT_TRUE(manager->oggStream->Open(manager->device, (folder + "tone.ogg").c_str(), true));
  delete manager;
  EXPECT_EQ(nullptr, gActiveMusicPlayer.load());
  EXPECT_EQ(nullptr, gActiveOggStream.load());
}

}  // namespace

namespace {

TEST(MusicManager, StartUpLoadsEverythingAndAppliesTheOptions) {
  if (!HaveSoundFont()) GTEST_SKIP() << "no General MIDI sound font";
  std::string dir = ScratchFolder("startup");
  for (int i = 0; i < 3; ++i) WriteFile(dir + "/Sounds/" + std::to_string(i) + ".wav", Wav16(WavSpec(), {1, 2, 3, 4}));
  WriteFile(dir + "/Sounds/0.mid", MidiPiece(2, 60));
  OAudioSettings settings;
  std::string folder = dir + "\\SOUNDS\\";
  settings.folder = folder.c_str();
  settings.soundVolume = 2500;
  settings.soundOn = false;
  settings.musicVolume = 1000;
  OSoundManager* manager = StartGameAudio(nullptr, settings);
  ASSERT_EQ(manager, gSoundManager);
  ASSERT_NE(nullptr, gSoundBank);
  ASSERT_NE(nullptr, gMusicPlayer);
  EXPECT_EQ(3, gSoundBank->Count());
  EXPECT_EQ(2500, gSoundBank->masterVolume);
  EXPECT_FALSE(gSoundBank->enabled);
  EXPECT_EQ(6, gMusicPlayer->trackCount);
  EXPECT_EQ(-4000, gMusicPlayer->performance->MasterVolume());
  StopGameAudio();
  EXPECT_EQ(nullptr, gSoundManager);
  EXPECT_EQ(nullptr, gSoundBank);
  EXPECT_EQ(nullptr, gMusicPlayer);
  EXPECT_EQ(nullptr, gActiveMusicPlayer.load());
}

}  // namespace
