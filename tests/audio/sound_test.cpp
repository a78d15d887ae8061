// Effects: the WAV reader, the mixer's volume and pan, the bank's table and
// the manager's start-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/oaudiodevice.h"
#include "audio/omappedfile.h"
#include "audio/omidiperformance.h"
#include "audio/osound.h"
#include "audio/osoundbank.h"
#include "audio/osoundmanager.h"
#include "audio_files.h"
#include "foundation/orandom.h"
#include "platform/oplatform.h"

using namespace audiotest;

namespace {

// n frames of one constant 16-bit value.
std::vector<int16_t> Constant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

std::unique_ptr<OAudioDevice> Detached() {
  // A stereo 44100 Hz 16-bit device with no output. Tests drive its mix themselves through Pull.
  return std::unique_ptr<OAudioDevice>(OAudioDevice::CreateDetached(2, 44100, 16));
}

std::vector<int16_t> Pull(OAudioDevice* d, int frames) {
  // The output is interleaved, so it needs frames × channels samples. For example, 1200 stereo
  // frames take 2400 values.
  std::vector<int16_t> out(static_cast<size_t>(frames) * d->Channels());
  d->Mix(out.data(), frames);
  return out;
}

TEST(EffectVolume, AttenuationTable) {
  struct Case {
    int volume;
    long effect, music;
  } cases[] = {{10000, 0, 0},          {5000, -602, -1204}, {1000, -2000, -4000},
               {100, -4000, -8000},    {1, -8000, -16000},  {0, -10000, -20000}};
  // Volume 5000 halves the amplitude, which is 20·log10(0.5) ≈ -6.02 dB. In hundredths of a
  // decibel that is -602 for effects, and music attenuates twice as much. Volume 1 gives -8000,
  // and 0 drops to the floor of -10000.
  for (const Case& c : cases) {
    EXPECT_EQ(c.effect, EffectAttenuation(c.volume)) << c.volume;
    EXPECT_EQ(c.music, MusicAttenuation(c.volume)) << c.volume;
  }
  EXPECT_FLOAT_EQ(1.0f, AttenuationToGain(0));
  // -2000 hundredths of a decibel is -20 dB, which is a gain of 10^(-1) = 0.1.
  EXPECT_NEAR(0.1f, AttenuationToGain(-2000), 1e-6);
  // The floor of -10000 maps to exactly zero, not to 10^-5.
  EXPECT_EQ(0.0f, AttenuationToGain(-10000));
}

TEST(MappedFile, ReadsTheChunksAndPadsWithSilence) {
  std::string dir = ScratchFolder("mapped");
  // 8-bit: the padding is 0x80.
  WavSpec s8;
  // Eight-bit PCM is unsigned, so its silence is the midpoint 0x80.
  s8.bits = 8;
  Bytes b = WavHeader(s8, 3);
  b.insert(b.end(), {10, 20, 30});
  WriteFile(dir + "/eight.wav", b);
  OMappedFile f;
  ASSERT_TRUE(f.Open((dir + "\\EIGHT.WAV").c_str()));  // resolved case-insensitively
  EXPECT_EQ(3u, f.GetSize());
  // After the standard 44-byte header, the reader is positioned at the first sample.
  EXPECT_EQ(44u, f.position);
  unsigned char out[6];
  // Read returns only the 3 real bytes but fills the rest of the request with silence.
  EXPECT_EQ(3u, f.Read(out, 6));
  EXPECT_EQ((std::vector<unsigned char>{10, 20, 30, 0x80, 0x80, 0x80}), std::vector<unsigned char>(out, out + 6));
  EXPECT_EQ(0u, f.Read(out, 6));  // at the end
  f.Rewind();
  EXPECT_EQ(2u, f.Read(out, 2));
  // Once 2 of the 3 bytes are read, a request for 2 more returns 1 real byte, and the second byte
  // of the result is padding.
  EXPECT_EQ(1u, f.Read(out, 2));
  EXPECT_EQ(30, out[0]);
  EXPECT_EQ(0x80, out[1]);
  f.Close();
  // After Close the size is 0 and reads return nothing.
  EXPECT_EQ(0u, f.GetSize());
  EXPECT_EQ(0u, f.Read(out, 2));

  // 16-bit: the padding is 0.
  WriteFile(dir + "/sixteen.wav", Wav16(WavSpec(), {0x0102}));
  ASSERT_TRUE(f.Open((dir + "/sixteen.wav").c_str()));
  unsigned char w[4] = {9, 9, 9, 9};
  EXPECT_EQ(2u, f.Read(w, 4));
  // The sample 0x0102 is stored little-endian as 2, 1. The other two bytes are filled with zero,
  // the silence of 16-bit PCM.
  EXPECT_EQ((std::vector<unsigned char>{2, 1, 0, 0}), std::vector<unsigned char>(w, w + 4));

  // A chunk between the format and the samples (as many tools write a LIST
  // chunk, here of odd length and padded): the samples of the data chunk.
  Bytes list = WavHeader(WavSpec(), 4);
  // Cutting the header at 36 bytes keeps the RIFF header and the format chunk but drops the data
  // chunk header. The LIST chunk goes in its place.
  list.resize(36);
  // The LIST length of 5 is odd, so the chunk carries one pad byte. The reader must skip 6 bytes
  // to reach the data chunk.
  list.insert(list.end(), {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', '!', 0});
  list.insert(list.end(), {'d', 'a', 't', 'a', 4, 0, 0, 0, 7, 8, 9, 10});
  WriteFile(dir + "/list.wav", list);
  ASSERT_TRUE(f.Open((dir + "/list.wav").c_str()));
  EXPECT_EQ(4u, f.GetSize());
  EXPECT_EQ(4u, f.Read(w, 4));
  EXPECT_EQ((std::vector<unsigned char>{7, 8, 9, 10}), std::vector<unsigned char>(w, w + 4));
  EXPECT_EQ(0u, f.Read(w, 4));
  f.Rewind();
  EXPECT_EQ(4u, f.Read(w, 4));
  EXPECT_EQ(7, w[0]);
  // Without the RIFF tags: the fixed offsets.
  Bytes untagged = Wav16(WavSpec(), {0x0605});
  // Replacing the first byte removes the RIFF tag. The reader then falls back to the samples at
  // offset 44.
  untagged[0] = 'X';
  WriteFile(dir + "/untagged.wav", untagged);
  ASSERT_TRUE(f.Open((dir + "/untagged.wav").c_str()));
  EXPECT_EQ(2u, f.Read(w, 2));
  EXPECT_EQ((std::vector<unsigned char>{5, 6}), std::vector<unsigned char>(w, w + 2));
}

TEST(MappedFile, HostileFilesAreRefused) {
  std::string dir = ScratchFolder("hostile");
  WavSpec s;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes longer = WavHeader(s, 100);
  // Header and data lengths disagree by one byte: the header claims 100 bytes but only 99 follow.
  longer.resize(44 + 99);
  // A data length of 0xFFFFFFFF in a 60-byte file.
  Bytes huge = WavHeader(s, 0xFFFFFFFFu);
  huge.resize(60);
  Bytes header = WavHeader(s, 0);
  // A LIST chunk before a data chunk that claims more than the file holds.
  Bytes listLonger = WavHeader(s, 0);
  listLonger.resize(36);
  // A well-formed LIST chunk of 2 bytes, followed by a data chunk that claims 9 bytes but holds
  // only 4.
  listLonger.insert(listLonger.end(), {'L', 'I', 'S', 'T', 2, 0, 0, 0, 0, 0});
  listLonger.insert(listLonger.end(), {'d', 'a', 't', 'a', 9, 0, 0, 0, 1, 2, 3, 4});
  // A LIST chunk whose length runs past the end: no data chunk.
  Bytes listPastEnd = WavHeader(s, 4);
  // Changing the first letter of the data tag turns that chunk into an unknown one. Setting byte
  // 40, the low byte of its length, to 0xF0 makes it claim 240 bytes where only 4 follow.
  listPastEnd[36] = 'L';
  listPastEnd[40] = 0xF0;
  listPastEnd.insert(listPastEnd.end(), {1, 2, 3, 4});
  // A format chunk too short for its record.
  Bytes shortFormat = WavHeader(s, 2);
  // Offset 16 holds the format chunk length. Setting it to 12 makes the chunk too short for the
  // format record.
  shortFormat[16] = 12;
  shortFormat.insert(shortFormat.end(), {1, 2});
  Case cases[] = {
      {"empty.wav", {}},
      {"short.wav", Bytes(header.begin(), header.begin() + 43)},
      {"longer.wav", longer},
      {"huge.wav", huge},
      {"listlonger.wav", listLonger},
      {"listpastend.wav", listPastEnd},
      {"shortformat.wav", shortFormat},
  };
  for (const Case& c : cases) {
    WriteFile(dir + "/" + c.name, c.bytes);
    OMappedFile f;
    EXPECT_FALSE(f.Open((dir + "/" + c.name).c_str())) << c.name;
    // Every malformed file sets refused, and none of them stays open.
    EXPECT_TRUE(f.refused) << c.name;
    EXPECT_FALSE(f.IsOpen());
  }
  OMappedFile f;
  EXPECT_FALSE(f.Open((dir + "/missing.wav").c_str()));
  // A missing file fails without setting refused. This keeps an absent file apart from a malformed
  // one, and a folder fails to open as well.
  EXPECT_FALSE(f.refused);
  EXPECT_FALSE(f.Open(dir.c_str()));  // a folder
  // Exactly the header and no samples maps, but makes no sound.
  WriteFile(dir + "/header.wav", header);
  // A header whose data chunk is empty still opens, with a size of 0.
  EXPECT_TRUE(f.Open((dir + "/header.wav").c_str()));
  EXPECT_EQ(0u, f.GetSize());
}

TEST(SoundBank, FormatsThatCannotBePlayedAreAbsent) {
  std::string dir = ScratchFolder("formats");
  auto device = Detached();
  OSoundBank bank(device.get(), nullptr, (dir + "/").c_str());
  struct Case {
    const char* name;
    WavSpec spec;
  } cases[] = {
      {"float", {3, 1, 44100, 32, 0, 0}},     {"no channels", {1, 0, 44100, 16, 0, 0}},
      {"six channels", {1, 6, 44100, 16, 0, 0}}, {"24 bits", {1, 1, 44100, 24, 0, 0}},
      {"zero align", {1, 1, 44100, 16, 0, 0}}, {"zero rate", {1, 1, 0, 16, 0, 0}},
      {"wrong rate", {1, 2, 44100, 16, 4, 1}},  {"fast", {1, 1, 900000, 16, 0, 0}},
  };
  cases[4].spec.blockAlign = 0xFFFF;
  int id = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/" + std::to_string(id) + ".wav";
    // Each case writes the same 64 samples under its own header. So only the format in the header
    // decides whether Add succeeds.
    WriteFile(path, Wav16(c.spec, Constant(64, 1000)));
    EXPECT_FALSE(bank.Add(id, path.c_str())) << c.name;
    ++id;
  }
  // Too short for one frame.
  WriteFile(dir + "/tiny.wav", Wav16(WavSpec(), {1}));
  EXPECT_FALSE(bank.Add(50, (dir + "/tiny.wav").c_str()));
  // No Add succeeded, so the bank is empty and Play on one of these ids does nothing.
  EXPECT_EQ(0, bank.Count());
  bank.Play(0, false);  // absent: nothing
}

TEST(SoundBank, TableByIdRemovalMovesTheLastEntry) {
  std::string dir = ScratchFolder("table");
  WriteFile(dir + "/a.wav", Wav16(WavSpec(), Constant(8, 100)));
  auto device = Detached();
  OSoundBank bank(device.get(), nullptr, nullptr);
  // A null folder falls back to WAV\\.
  EXPECT_STREQ("WAV\\", bank.folder);
  std::string a = dir + "/a.wav";
  // A negative id is refused.
  EXPECT_FALSE(bank.Add(-1, a.c_str()));
  for (int id : {30, 10, 20, 40}) ASSERT_TRUE(bank.Add(id, a.c_str()));
  EXPECT_EQ(4, bank.Count());
  // Find returns the slot, not the id. The ids went in as 30, 10, 20, 40, so id 10 sits in slot 1.
  EXPECT_EQ(1, bank.Find(10));
  EXPECT_EQ(-1, bank.Find(11));
  const OSound* last = bank.EntryAt(3).sound;
  bank.Remove(30);
  EXPECT_EQ(3, bank.Count());
  EXPECT_EQ(40, bank.EntryAt(0).id);
  // Removing id 30 from slot 0 moves the last entry, id 40, into that slot, with the same OSound
  // pointer.
  EXPECT_EQ(last, bank.EntryAt(0).sound);
  bank.Remove(30);  // absent
  // Removing an id that is absent, or a negative one, leaves the count unchanged.
  bank.Remove(-5);
  EXPECT_EQ(3, bank.Count());
  // Adding an id again replaces its entry.
  ASSERT_TRUE(bank.Add(10, a.c_str()));
  // Adding id 10 again replaces its entry instead of adding a fourth. The new entry starts with
  // pan 0 and volume 100%.
  EXPECT_EQ(3, bank.Count());
  EXPECT_EQ(0, bank.EntryAt(bank.Find(10)).pan);
  EXPECT_EQ(100, bank.EntryAt(bank.Find(10)).volumePercent);
  // A missing file leaves the id absent, and a replaced entry is gone.
  EXPECT_FALSE(bank.Add(10, (dir + "/none.wav").c_str()));
  // A failed Add on an existing id still removes the old entry, so the count drops from 3 to 2.
  EXPECT_EQ(-1, bank.Find(10));
  EXPECT_EQ(2, bank.Count());
}

TEST(SoundBank, TheTableHolds256Effects) {
  std::string dir = ScratchFolder("full");
  WriteFile(dir + "/a.wav", Wav16(WavSpec(), Constant(4, 1)));
  auto device = Detached();
  OSoundBank bank(device.get(), nullptr, "");
  std::string a = dir + "/a.wav";
  for (int id = 0; id < 256; ++id) ASSERT_TRUE(bank.Add(id, a.c_str()));
  // Ids 0 to 255 fill all 256 slots, so a 257th effect is refused.
  EXPECT_FALSE(bank.Add(256, a.c_str()));
  EXPECT_EQ(256, bank.Count());
  // Replacing an id when the table is full succeeds, because the old entry is removed before the
  // new one is placed.
  EXPECT_TRUE(bank.Add(255, a.c_str()));  // replacing frees its slot first
}

TEST(SoundBank, LoadFindsNumberedFilesCaseInsensitively) {
  std::string dir = ScratchFolder("load");
  WriteFile(dir + "/sounds/0.wav", Wav16(WavSpec(), Constant(4, 1)));
  WriteFile(dir + "/sounds/2.WAV", Wav16(WavSpec(), Constant(4, 1)));
  auto device = Detached();
  // The folder is given upper-case behind backslashes, while the files were written lower-case
  // behind slashes, and 2.WAV has an upper-case extension.
  OSoundBank bank(device.get(), nullptr, (dir + "\\SOUNDS\\").c_str());
  // Load(3) tries ids 0, 1 and 2. Id 1 has no file. Slots are packed, so id 2 lands in slot 1.
  bank.Load(3);
  EXPECT_EQ(2, bank.Count());
  EXPECT_EQ(0, bank.Find(0));
  EXPECT_EQ(-1, bank.Find(1));
  EXPECT_EQ(1, bank.Find(2));
}

class MixedEffect : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchFolder("mix");
    // Effect 0 is 1000 mono frames at 16384, half of full scale.
    WriteFile(dir + "/0.wav", Wav16(WavSpec(), Constant(1000, 16384)));
    WavSpec stereo;
    stereo.channels = 2;
    std::vector<int16_t> lr;
    // Effect 1 is 100 stereo frames with the left channel at +16384 and the right at -16384. This
    // lets the pan tests tell the two sides apart.
    for (int i = 0; i < 100; ++i) lr.insert(lr.end(), {16384, -16384});
    WriteFile(dir + "/1.wav", Wav16(stereo, lr));
    device = Detached();
    bank = std::make_unique<OSoundBank>(device.get(), nullptr, (dir + "/").c_str());
    bank->Load(2);
    ASSERT_EQ(2, bank->Count());
  }
  std::string dir;
  std::unique_ptr<OAudioDevice> device;
  std::unique_ptr<OSoundBank> bank;
};

TEST_F(MixedEffect, PlaysOnceAtFullVolumeThenStops) {
  bank->Play(0, false);
  std::vector<int16_t> out = Pull(device.get(), 1200);
  for (int i = 0; i < 1000; ++i) {
    // On the stereo device, the mono effect is heard at full volume on both channels.
    ASSERT_EQ(16384, out[2 * i]) << i;
    ASSERT_EQ(16384, out[2 * i + 1]) << i;
  }
  // After the 1000 frames the output is silent, and the sound reports that it is no longer
  // playing.
  for (int i = 1000; i < 1200; ++i) ASSERT_EQ(0, out[2 * i]) << i;
  OSound* s = bank->EntryAt(0).sound;
  EXPECT_FALSE(s->IsPlaying());
  // It plays again from its start.
  bank->Play(0, false);
  // Play on a sound that has ended starts it again from its first frame.
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(16384, Pull(device.get(), 1)[0]);
}

TEST_F(MixedEffect, PlayingAgainDoesNotRestart) {
  bank->Play(0, false);
  Pull(device.get(), 600);
  // A Play without rewind while the sound is playing carries on from frame 600. Only 400 frames
  // remain, so frame 399 of this pull has sound and frame 400 is silent.
  bank->Play(0, false);
  std::vector<int16_t> out = Pull(device.get(), 500);
  EXPECT_EQ(16384, out[2 * 399]);
  EXPECT_EQ(0, out[2 * 400]);  // ended after 1000 frames in all
  // With rewind it starts over.
  bank->Play(0, false);
  Pull(device.get(), 600);
  // With rewind, the sound starts over at frame 0, so all 999 frames of the next pull still have
  // sound.
  bank->Play(0, true);
  out = Pull(device.get(), 999);
  EXPECT_EQ(16384, out[2 * 998]);
}

TEST_F(MixedEffect, VolumeIsTheBankVolumeAndReachesPlayingSounds) {
  bank->SetVolume(5000);  // -602: about half the amplitude
  bank->Play(0, false);
  std::vector<int16_t> out = Pull(device.get(), 10);
  // The gain of -602 is about 0.5, so 16384 becomes about 8192.
  EXPECT_NEAR(8192, out[0], 4);
  long v = 0;
  OAudioBuffer* buffer = bank->EntryAt(0).sound->buffer;
  buffer->GetVolume(&v);
  EXPECT_EQ(-602, v);
  // Out of range: nothing changes.
  bank->SetVolume(10001);
  bank->SetVolume(-1);
  // Volumes of 10001 and -1 are outside 0 to 10000 and are ignored. The master volume and the
  // buffer keep their values.
  EXPECT_EQ(5000, bank->masterVolume);
  buffer->GetVolume(&v);
  EXPECT_EQ(-602, v);
  // Zero silences the playing sound at once; the one not playing keeps its
  // volume until its next Play.
  long other = 0;
  bank->EntryAt(1).sound->buffer->GetVolume(&other);
  bank->SetVolume(0);
  buffer->GetVolume(&v);
  // Volume 0 reaches the playing buffer at once, as -10000, and its next frame is silent.
  EXPECT_EQ(-10000, v);
  EXPECT_EQ(0, Pull(device.get(), 10)[0]);
  long otherAfter = 0;
  bank->EntryAt(1).sound->buffer->GetVolume(&otherAfter);
  // The effect that is not playing keeps its earlier buffer volume.
  EXPECT_EQ(other, otherAfter);
}

TEST_F(MixedEffect, DisabledBankPlaysNothingButPlayingSoundsGoOn) {
  bank->Play(0, false);
  bank->SetEnabled(false);
  bank->Play(1, false);
  // While the bank is disabled, Play starts nothing new. The effect already playing still sounds.
  EXPECT_FALSE(bank->EntryAt(1).sound->IsPlaying());
  EXPECT_EQ(16384, Pull(device.get(), 1)[0]);
  // An id that was never loaded is ignored.
  bank->Play(77, false);  // never loaded
}

TEST_F(MixedEffect, PanAttenuatesTheFarSide) {
  OAudioBuffer* b = bank->EntryAt(1).sound->buffer;
  struct Case {
    long pan;
    int left, right;
  } cases[] = {{0, 16384, -16384}, {2000, 1638, -16384}, {-2000, 16384, -1638},
               {10000, 0, -16384}, {-10000, 16384, 0}};
  for (const Case& c : cases) {
    // Pan is in hundredths of a decibel against the far side. A pan of 2000 cuts the left by 20
    // dB, a gain of 0.1, so 16384 becomes 1638. A pan of ±10000 silences that side completely.
    ASSERT_EQ(kAudioOk, b->SetPan(c.pan));
    ASSERT_EQ(kAudioOk, b->SetCurrentPosition(0));
    // Flags of 0 play the effect once, from the position just set to 0.
    ASSERT_EQ(kAudioOk, b->Play(0, 0, 0));
    std::vector<int16_t> out = Pull(device.get(), 2);
    EXPECT_NEAR(c.left, out[0], 2) << c.pan;
    EXPECT_NEAR(c.right, out[1], 2) << c.pan;
    b->Stop();
  }
  EXPECT_EQ(kAudioInvalidArg, b->SetPan(10001));
  // Volumes above 0, or below -10000, are refused as invalid arguments.
  EXPECT_EQ(kAudioInvalidArg, b->SetVolume(1));
  EXPECT_EQ(kAudioInvalidArg, b->SetVolume(-10001));
}

TEST_F(MixedEffect, LoudnessFollowsTheVolumeAndPanCutsTheFarSide) {
  // Rendered level of the whole effect against full volume, left and right.
  struct Case {
    int volume;
    long pan;
    double left, right;
  } cases[] = {{10000, 0, 1.0, 1.0},      {5000, 0, 0.5, 0.5},       {1000, 0, 0.1, 0.1},
               {0, 0, 0.0, 0.0},          {10000, 10000, 0.0, 1.0},  {10000, -10000, 1.0, 0.0},
               {1000, 10000, 0.0, 0.1}};
  // Each case takes the RMS of the 1000 frames on each side, over 16384. Volume 1000 gives -2000,
  // a ratio of 0.1. A pan of 10000 on top of it silences the left and leaves the right at 0.1.
  for (const Case& c : cases) {
    bank->SetVolume(c.volume);
    // Rewinding lets each case play the whole effect from its first frame.
    bank->Play(0, true);
    OSound* s = bank->EntryAt(0).sound;
    s->SetPan(c.pan);
    std::vector<int16_t> out = Pull(device.get(), 1000);
    double left = 0, right = 0;
    for (int i = 0; i < 1000; ++i) {
      left += double(out[2 * i]) * out[2 * i];
      right += double(out[2 * i + 1]) * out[2 * i + 1];
    }
    EXPECT_NEAR(c.left, std::sqrt(left / 1000) / 16384, 0.005) << c.volume << " " << c.pan;
    EXPECT_NEAR(c.right, std::sqrt(right / 1000) / 16384, 0.005) << c.volume << " " << c.pan;
    // The pan is put back to 0 so it does not carry into the next case.
    s->SetPan(0);
  }
}

TEST_F(MixedEffect, ALostBufferIsRestoredAndRefilledAtItsNextPlay) {
  device->LoseBuffers();
  OSound* s = bank->EntryAt(0).sound;
  uint32_t status = 0;
  s->buffer->GetStatus(&status);
  // After LoseBuffers, the buffer reports that it is lost and refuses Lock.
  EXPECT_TRUE(status & kBufferLost);
  void* p1;
  void* p2;
  uint32_t n1, n2;
  EXPECT_EQ(kAudioBufferLost, s->buffer->Lock(0, 4, &p1, &n1, &p2, &n2));
  bank->Play(0, false);
  // Play restores and refills the lost buffer, so its first frame is the effect again.
  std::vector<int16_t> out = Pull(device.get(), 3);
  EXPECT_EQ(16384, out[0]);
}

// Resident kilobytes of the mapping that holds the address, from smaps.
long ResidentKb(const void* at) {
  // In /proc/self/smaps, each mapping begins with a header line of the form from-to in hex,
  // followed by field lines. The Rss: field of a mapping gives the kilobytes of it currently in
  // memory. The result is -1 if no mapping holds the address.
  std::ifstream smaps("/proc/self/smaps");
  const auto address = reinterpret_cast<uintptr_t>(at);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0, to = 0;
    // A dash within the first 17 characters marks a header line, whose address holds at most 16
    // hex digits. This sets whether the following field lines belong to the mapping that holds the
    // address.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find('-') < 17) {
      inside = address >= from && address < to;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      return std::atol(line.c_str() + 4);
    }
  }
  return -1;
}

TEST_F(MixedEffect, AFilledSoundKeepsNoPagesOfItsFileAndStillRefillsFromIt) {
  // 40000 frames take 80000 bytes of samples, enough for many pages of the mapping.
  WriteFile(dir + "/2.wav", Wav16(WavSpec(), Constant(40000, 12000)));
  ASSERT_TRUE(bank->Add(2, (dir + "/2.wav").c_str()));
  OSound* s = bank->EntryAt(bank->Find(2)).sound;
  ASSERT_TRUE(s->file.IsOpen());
  // Once Add has filled the buffer, none of the mapped file stays in memory, yet the file remains
  // open.
  EXPECT_EQ(0, ResidentKb(s->file.view));
  device->LoseBuffers();
  bank->Play(2, false);
  EXPECT_EQ(0, ResidentKb(s->file.view)) << "a refill lets go of them again";
  // The refill after the loss still reads the right data from the file, from the first frame to
  // the last.
  std::vector<int16_t> out = Pull(device.get(), 40000);
  EXPECT_EQ(12000, out[0]);
  EXPECT_EQ(12000, out[2 * 39999]);
}

TEST_F(MixedEffect, ResamplesToTheOutputRate) {
  std::unique_ptr<OAudioDevice> slow(OAudioDevice::CreateDetached(1, 22050, 16));
  OSoundBank other(slow.get(), nullptr, (dir + "/").c_str());
  other.Load(1);
  other.Play(0, false);
  // Only 0.wav is loaded. Its 1000 frames at 44100 Hz become 500 frames at 22050 Hz, so output 499
  // is the last with sound.
  std::vector<int16_t> out = Pull(slow.get(), 600);
  EXPECT_EQ(16384, out[499]);  // 1000 frames at 44100 Hz last 500 at 22050 Hz
  EXPECT_EQ(0, out[500]);
}

TEST(SoundManager, StartsOnTheOutputAndLoadsTheBankOnce) {
  std::string dir = ScratchFolder("manager");
  WriteFile(dir + "/SOUNDS/0.wav", Wav16(WavSpec(), Constant(100, 16384)));
  WriteFile(dir + "/SOUNDS/1.wav", Wav16(WavSpec(), Constant(100, 16384)));
  OSoundManager manager(nullptr);
  // Before Init there is no device, so CreateSounds returns nullptr.
  EXPECT_EQ(nullptr, manager.CreateSounds(2, (dir + "\\SOUNDS\\").c_str()));  // no device yet
  ASSERT_TRUE(manager.Init());
  OAudioDevice* device = manager.device;
  ASSERT_TRUE(device->HasOutput());
  EXPECT_EQ(2, device->Channels());
  EXPECT_EQ(44100, device->Rate());
  EXPECT_EQ(16, device->Bits());
  // A second Init returns false and keeps the first device.
  EXPECT_FALSE(manager.Init());  // a second Init leaves the device alone
  EXPECT_EQ(device, manager.device);
  // Pull the mix here instead of the output.
  device->SetOutputPaused(true);
  // With the output paused, Pull here is the only thing that drives the mix.
  OSoundBank* bank = manager.CreateSounds(2, (dir + "\\SOUNDS\\").c_str());
  ASSERT_NE(nullptr, bank);
  EXPECT_EQ(2, bank->Count());
  bank->Remove(1);
  // A second CreateSounds returns the same bank, whatever the folder, and loads nothing. So the
  // removed id 1 stays gone.
  EXPECT_EQ(bank, manager.CreateSounds(2, "elsewhere\\"));
  EXPECT_EQ(1, bank->Count());  // nothing loaded again
  bank->Play(0, false);
  std::vector<int16_t> out = Pull(device, 101);
  EXPECT_EQ(16384, out[0]);
  // On stereo output, values 199 and 200 are the right channel of frame 99 and the left channel of
  // frame 100. So exactly 100 frames sound.
  EXPECT_EQ(16384, out[199]);
  EXPECT_EQ(0, out[200]);
}

std::vector<std::pair<std::string, int>> gBoxes;
// Records the text and kind of every message box and answers it with OK.
int RecordBox(const char* text, const char*, int kind) {
  gBoxes.emplace_back(text ? text : "", kind);
  return platform::kAnswerOk;
}

// Sets environment variables for one scope and restores them after.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Each Set saves the value before it, or its absence, so the destructor can bring it back.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // Restoring runs in reverse order, so a name set twice ends at the value it had before the
    // first Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SoundManager, WithoutAnOutputThereIsNoDeviceNoEffectsAndNoMusic) {
  std::string dir = ScratchFolder("nocard");
  WriteFile(dir + "/SOUNDS/0.wav", Wav16(WavSpec(), Constant(100, 16384)));
  WriteFile(dir + "/SOUNDS/0.mid", MidiPiece(2, 60));
  std::string folder = dir + "\\SOUNDS\\";
  struct Case {
    const char* driver;
    std::string file;
  } cases[] = {
      {"no-such-driver", ""},
      // The driver starts, but its output cannot be opened.
      {"disk", dir + "/no-such-folder/out.raw"},
  };
  // Both cases must end the same way. One uses a driver that does not exist; the other uses the
  // disk driver, whose output file cannot be created.
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("SDL_AUDIODRIVER", c.driver);
    env.Set("SDL_DISKAUDIOFILE", c.file.c_str());
    env.Set("FRL_HEADLESS", "0");
    gBoxes.clear();
    platform::SetMessageBoxHandler(&RecordBox);
    OAudioSettings settings;
    settings.folder = folder.c_str();
    // The sound font read ahead for the music is let go.
    PrepareGameAudio(settings);
    // With no output, startup leaves no device, no effect bank and no music player. Later
    // CreateSounds and CreateMusic calls return nullptr.
    OSoundManager* manager = StartGameAudio(nullptr, settings);
    platform::SetMessageBoxHandler(nullptr);
    EXPECT_FALSE(MusicSynthesiserPrepared()) << c.driver;
    EXPECT_EQ(nullptr, manager->device) << c.driver;
    EXPECT_EQ(nullptr, gSoundBank) << c.driver;
    EXPECT_EQ(nullptr, gMusicPlayer) << c.driver;
    EXPECT_EQ(nullptr, manager->CreateSounds(1, folder.c_str()));
    EXPECT_EQ(nullptr, manager->CreateMusic(1, folder.c_str()));
    // The failure is reported by exactly one message box, with OK and the error icon.
    ASSERT_EQ(1u, gBoxes.size()) << c.driver;
    EXPECT_EQ("Error initializing DirectSound", gBoxes[0].first);
    EXPECT_EQ(platform::kMessageOk | platform::kMessageError, gBoxes[0].second) << "the error icon";
    // Each case stops the audio, so the next case starts from nothing.
    StopGameAudio();
  }
}

TEST(SoundManager, EachLaunchSeedsTheRandomNumbersDifferently) {
  std::vector<uint32_t> seeds, cosmetic;
  for (int i = 0; i < 3; ++i) {
    OSoundManager manager(nullptr);
    // Each OSoundManager construction reseeds both random generators. The 2 ms sleep keeps a
    // time-based seed from repeating.
    seeds.push_back(GameRandom().State());
    cosmetic.push_back(CosmeticRandom().State());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_NE(cosmetic[0], cosmetic[1]);
  EXPECT_NE(seeds[0], seeds[1]);
  EXPECT_NE(seeds[1], seeds[2]);
  EXPECT_NE(seeds[0], seeds[2]);
  // Not a count of milliseconds since the start, which stays below 2^20
  // for the first 17 minutes: the seeds spread over the whole range (all
  // three below 2^20 by chance: once in 2^36).
  EXPECT_TRUE(seeds[0] >> 20 || seeds[1] >> 20 || seeds[2] >> 20)
      << seeds[0] << " " << seeds[1] << " " << seeds[2];
}

}  // namespace
