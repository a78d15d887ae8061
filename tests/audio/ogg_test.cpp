// The Ogg stream player: decoding, rewinding, filling and refilling its
// looping buffer in a detached mix.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "audio/oaudiodevice.h"
#include "audio/ooggstream.h"
#include "audio_files.h"

using namespace audiotest;

namespace {

constexpr int kRate = 22050;
constexpr int kFrames = 4410;  // 200 ms

// Mixes chunks of frames, letting the worker refill what each one played.
std::vector<int16_t> PullWithWorker(OOggStream* stream, OAudioDevice* device, int chunks) {
  // notifySize counts bytes and each 16-bit sample takes two of them. Both callers mix on a mono
  // device, so the halved value is also the frame count that Mix takes. For example, a notifySize
  // of 882 bytes gives chunks of 441 frames.
  const int chunk = static_cast<int>(stream->streamBuffer->notifySize / 2);
  std::vector<int16_t> heard;
  for (int i = 0; i < chunks; ++i) {
    uint32_t before;
    {
      std::lock_guard<std::mutex> hold(gOggLock);
      // The write offset is read under gOggLock before mixing. Any later change to it then shows
      // that the worker has refilled the part just played.
      before = stream->streamBuffer->nextWriteOffset;
    }
    std::vector<int16_t> out(chunk);
    device->Mix(out.data(), chunk);
    heard.insert(heard.end(), out.begin(), out.end());
    // Up to two seconds for each refill.
    for (int wait = 0; wait < 2000; ++wait) {
      {
        std::lock_guard<std::mutex> hold(gOggLock);
        // The wait ends early in one of two cases. Either the worker has moved the write offset,
        // or the buffer has stopped playing, as it does after the end of a stream that does not
        // repeat, when no refill will come. Otherwise the loop gives up after 2000 waits of 1 ms
        // each.
        if (stream->streamBuffer->nextWriteOffset != before) break;
        uint32_t status = 0;
        stream->streamBuffer->buffer->GetStatus(&status);
        if (!(status & kBufferPlaying)) break;
      }
      // The sleep happens outside the lock, so the worker can take gOggLock for its refill in the
      // meantime.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return heard;
}

// Reads sample i of little-endian 16-bit PCM from bytes 2i and 2i+1. For example, the bytes 0x34
// then 0x12 give 0x1234.
int16_t Sample(const std::vector<unsigned char>& pcm, size_t i) {
  return static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
}

class OggStream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchFolder("ogg");
    // The tone is written lower-case behind a slash but opened as TONE.OGG behind a backslash. So
    // every test that opens path needs the decoder to resolve both the separator and the case.
    WriteFile(dir + "/tone.ogg", OggTone(kRate, 1, kFrames, 441.0));
    path = dir + "\\TONE.OGG";
  }
  std::vector<unsigned char> DecodeAll(OOggDecoder* d) {
    // The buffer is 4096 bytes larger than the expected 8820 (kFrames * 2). This lets one Read
    // return the whole stream, and any surplus shows up as a wrong size after the resize to n.
    std::vector<unsigned char> all(kFrames * 2 + 4096);
    uint32_t n = 0;
    EXPECT_EQ(kAudioOk, d->Read(all.data(), static_cast<uint32_t>(all.size()), &n));
    all.resize(n);
    return all;
  }
  std::string dir, path;
};

TEST_F(OggStream, DecodesSixteenBitPcmAndRewinds) {
  OOggDecoder d;
  ASSERT_TRUE(d.Open(path.c_str()));
  ASSERT_NE(nullptr, d.format);
  EXPECT_EQ(1, d.format->formatTag);
  EXPECT_EQ(1, d.format->channels);
  EXPECT_EQ(uint32_t(kRate), d.format->samplesPerSec);
  EXPECT_EQ(16, d.format->bitsPerSample);
  EXPECT_TRUE(d.format->IsPlayablePcm());
  std::vector<unsigned char> first = DecodeAll(&d);
  EXPECT_EQ(size_t(kFrames * 2), first.size());
  double sum = 0;
  for (size_t i = 0; i + 1 < first.size(); i += 2) {
    int16_t v = static_cast<int16_t>(first[i] | (first[i + 1] << 8));
    sum += double(v) * v;
  }
  // A sine at half of full scale has an RMS of 0.5 / sqrt(2) * 32768, about 11585. The tolerance
  // of 2000 leaves room for lossy coding.
  EXPECT_NEAR(0.5 / std::sqrt(2.0) * 32768, std::sqrt(sum / kFrames), 2000) << "the tone";
  // n starts at 1, so a result of 0 proves that Read wrote the count at the end of the stream.
  uint32_t n = 1;
  unsigned char more[16];
  d.Read(more, sizeof(more), &n);
  EXPECT_EQ(0u, n);  // at the end
  d.Rewind();
  // After Rewind the decoder must produce exactly the same bytes again, not just the same amount.
  EXPECT_EQ(first, DecodeAll(&d));
  d.Close();
  EXPECT_FALSE(d.open);
  // A Read on the closed decoder still reports zero bytes.
  d.Read(more, sizeof(more), &n);
  EXPECT_EQ(0u, n);
}

TEST_F(OggStream, FilesThatAreNoStreamAreRefused) {
  OOggDecoder d;
  // Three refusals follow: a file that does not exist, 300 bytes of one repeated value, and only
  // the first 60 bytes of a valid stream.
  EXPECT_FALSE(d.Open((dir + "/missing.ogg").c_str()));
  WriteFile(dir + "/junk.ogg", Bytes(300, 0x4F));
  EXPECT_FALSE(d.Open((dir + "/junk.ogg").c_str()));
  Bytes ogg = OggTone(kRate, 1, kFrames, 441.0);
  WriteFile(dir + "/cut.ogg", Bytes(ogg.begin(), ogg.begin() + 60));
  EXPECT_FALSE(d.Open((dir + "/cut.ogg").c_str()));
  // After the failed opens, the open flag stays false.
  EXPECT_FALSE(d.open);
}

TEST_F(OggStream, FillRepeatsAShortStreamOrPadsWithSilence) {
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(2, kRate, 16));
  OStreamBuffer sb;
  sb.decoder = new OOggDecoder;
  ASSERT_TRUE(sb.decoder->Open(path.c_str()));
  std::vector<unsigned char> pcm = DecodeAll(sb.decoder);
  OBufferDesc desc;
  desc.flags = kBufferCtrlVolume | kBufferCtrlPan;
  // The buffer asks for two copies of the 8820 PCM bytes plus 100, so 17740 bytes. A looping fill
  // must therefore wrap past the end of the stream twice.
  desc.bytes = static_cast<uint32_t>(pcm.size() * 2 + 100);
  desc.format = sb.decoder->format;
  ASSERT_EQ(kAudioOk, device->CreateSoundBuffer(desc, &sb.buffer));
  // Later checks use the size the buffer reports, not desc.bytes.
  sb.bufferSize = sb.buffer->Size();
  auto contents = [&] {
    void* p1;
    void* p2;
    uint32_t n1, n2;
    // Locking from 0 over the whole size should return everything as the first region. The size
    // check on the fill confirms that n1 covers the buffer.
    EXPECT_EQ(kAudioOk, sb.buffer->Lock(0, sb.bufferSize, &p1, &n1, &p2, &n2));
    const unsigned char* b = static_cast<const unsigned char*>(p1);
    return std::vector<unsigned char>(b, b + n1);
  };
  ASSERT_EQ(kAudioOk, sb.Fill(true));
  std::vector<unsigned char> looped = contents();
  ASSERT_EQ(sb.bufferSize, looped.size());
  // With repeat, byte i holds pcm[i % 8820]. For example, byte 17700 equals pcm[60], from the
  // second wrap.
  for (size_t i = 0; i < looped.size(); ++i) ASSERT_EQ(pcm[i % pcm.size()], looped[i]) << i;
  ASSERT_EQ(kAudioOk, sb.Fill(false));
  std::vector<unsigned char> once = contents();
  // Without repeat, every byte past the 8820 PCM bytes is zero.
  for (size_t i = 0; i < once.size(); ++i) ASSERT_EQ(i < pcm.size() ? pcm[i] : 0, once[i]) << i;
  // Reset rewinds the decoder and the buffer; a lost buffer is filled again.
  sb.buffer->SetCurrentPosition(400);
  device->LoseBuffers();
  // The buffer was moved to play position 400 and then lost. Reset must put the play position back
  // to 0 and refill the buffer the same way as Fill(false).
  ASSERT_EQ(kAudioOk, sb.Reset());
  // play is preset to 1, so reading back 0 shows that GetCurrentPosition wrote it.
  uint32_t play = 1;
  sb.buffer->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(0u, play);
  std::vector<unsigned char> refilled = contents();
  EXPECT_EQ(once, refilled);
  // Once Reset has filled the buffer again, Restore returns kAudioFalse rather than kAudioOk.
  EXPECT_EQ(kAudioFalse, sb.Restore(nullptr));
  OStreamBuffer empty;
  // An OStreamBuffer without a decoder or buffer reports kAudioNotInitialised from Fill, Reset and
  // Stop.
  EXPECT_EQ(kAudioNotInitialised, empty.Fill(false));
  EXPECT_EQ(kAudioNotInitialised, empty.Reset());
  EXPECT_EQ(kAudioNotInitialised, empty.Stop());
}

TEST_F(OggStream, StreamsThroughTheMixAndStops) {
  std::vector<unsigned char> pcm;
  {
    OOggDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    pcm = DecodeAll(&d);
  }
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, kRate, 16));
  OOggStream stream;
  // The last argument gives a buffer of 100, against the 200 ms tone. So the whole stream never
  // sits in the buffer at once.
  ASSERT_TRUE(stream.Open(device.get(), path.c_str(), true, 100));  // half the stream
  // A successful Open registers the stream in gActiveOggStream. A second Open is refused while
  // that stream is active.
  EXPECT_EQ(&stream, gActiveOggStream.load());
  OOggStream other;
  EXPECT_FALSE(other.Open(device.get(), path.c_str(), true));  // one stream at a time
  ASSERT_TRUE(stream.Play());
  // Much longer than the buffer and the stream: only the worker's refills
  // bring the second half of the stream, and the loop after it.
  std::vector<int16_t> heard = PullWithWorker(&stream, device.get(), 24);
  size_t samples = pcm.size() / 2;
  // More than two full passes of the stream must be heard. This proves the loop wraps from the end
  // back to the start at least twice.
  ASSERT_GT(heard.size(), 2 * samples);
  for (size_t i = 0; i < heard.size(); ++i)
    ASSERT_LE(std::abs(Sample(pcm, i % samples) - heard[i]), 1) << i;
  stream.Stop();
  EXPECT_FALSE(stream.playing);
  std::vector<int16_t> out(100);
  device->Mix(out.data(), 100);
  // After Stop, a further mix of 100 frames gives pure silence.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, out[i]);
  stream.Close();
  // Close clears the global registration and frees the stream buffer.
  EXPECT_EQ(nullptr, gActiveOggStream.load());
  EXPECT_EQ(nullptr, stream.streamBuffer);
}

TEST_F(OggStream, ADamagedPageIsSkippedAndTheStreamGoesOn) {
  // Two seconds of tone, so 88200 PCM bytes. This gives enough pages for one in the middle to be
  // lost.
  const int frames = kRate * 2;
  Bytes ogg = OggTone(kRate, 1, frames, 441.0, true);
  std::vector<size_t> pages;
  // Each Ogg page starts with the capture pattern OggS. The scan records the offset of every page.
  for (size_t i = 0; i + 4 <= ogg.size(); ++i)
    if (ogg[i] == 'O' && ogg[i + 1] == 'g' && ogg[i + 2] == 'g' && ogg[i + 3] == 'S') pages.push_back(i);
  // With at least eight pages, the page picked in the middle is neither the first nor the last.
  ASSERT_GE(pages.size(), 8u);
  // A middle page, its body spoilt: its checksum fails.
  size_t page = pages[pages.size() / 2];
  // In an Ogg page header, byte 26 holds the segment count, and the segment table follows the 27
  // header bytes. So page + 27 + count is the start of the body. Flipping a body byte makes the
  // page checksum fail.
  ogg[page + ogg[page + 26] + 27 + 4] ^= 0xFF;  // past the segment table
  WriteFile(dir + "/damaged.ogg", ogg);
  OOggDecoder d;
  ASSERT_TRUE(d.Open((dir + "/damaged.ogg").c_str()));
  std::vector<unsigned char> all(frames * 2 + 4096);
  uint32_t n = 0;
  d.Read(all.data(), static_cast<uint32_t>(all.size()), &n);
  // Only the one page is lost: the sound goes on to the end of the stream.
  EXPECT_GT(n, uint32_t(frames * 2 * 8 / 10));
  EXPECT_LT(n, uint32_t(frames * 2));
  double sum = 0;
  // The RMS check runs over the last quarter second, 5512 samples. It shows that decoding resumed
  // after the lost page and still yields the tone.
  size_t tail = n / 2 - kRate / 4;
  for (size_t i = tail; i < n / 2; ++i) sum += double(Sample(all, i)) * Sample(all, i);
  EXPECT_NEAR(0.5 / std::sqrt(2.0) * 32768, std::sqrt(sum / (n / 2 - tail)), 2000) << "the tone";
}

TEST_F(OggStream, ARefillThatYieldsNothingAfterARewindEndsInSilence) {
  // A stream without a single frame: every read after a rewind is empty.
  WriteFile(dir + "/empty.ogg", OggTone(kRate, 1, 0, 441.0));
  // A mono device to mix the stream buffer on.
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, kRate, 16));
  auto* sb = new OStreamBuffer;
  sb->decoder = new OOggDecoder;
  ASSERT_TRUE(sb->decoder->Open((dir + "/empty.ogg").c_str()));
  OBufferDesc desc;
  desc.flags = kBufferCtrlVolume;
  // Any size works here, because the stream has no frames to fill the buffer with.
  desc.bytes = 2000;
  desc.format = sb->decoder->format;
  ASSERT_EQ(kAudioOk, device->CreateSoundBuffer(desc, &sb->buffer));
  sb->bufferSize = sb->buffer->Size();
  // Noise where the refills must write.
  void* p1;
  void* p2;
  uint32_t n1, n2;
  ASSERT_EQ(kAudioOk, sb->buffer->Lock(0, sb->bufferSize, &p1, &n1, &p2, &n2));
  // Every byte is set to 0x55 first. Zeros found afterwards can then only come from the fill and
  // the refill.
  std::memset(p1, 0x55, n1);
  // Looping, on another thread: a refill that spun for ever would never
  // report back.
  std::promise<void> done;
  // The future lets the main thread wait with a time limit. A refill that never returns shows up
  // as a timeout instead of a hung test.
  std::future<void> finished = done.get_future();
  OAudioDevice* mix = device.get();
  // sb lives on the heap and the thread is detached. If the wait times out and the test returns,
  // the thread still never touches a destroyed stack object.
  std::thread([sb, mix, &done] {
    sb->Fill(true);
    sb->buffer->Play(0, 0, kPlayLooping);
    std::vector<int16_t> out(500);
    mix->Mix(out.data(), 500);
    sb->Update(true);
    done.set_value();
  }).detach();
  ASSERT_EQ(std::future_status::ready, finished.wait_for(std::chrono::seconds(20)));
  ASSERT_EQ(kAudioOk, sb->buffer->Lock(0, sb->bufferSize, &p1, &n1, &p2, &n2));
  const unsigned char* b = static_cast<const unsigned char*>(p1);
  // Both the looping fill and the refill after the rewind must leave only silence.
  for (uint32_t i = 0; i < n1; ++i) ASSERT_EQ(0, b[i]) << i;
  delete sb;
}

TEST_F(OggStream, UpdateRefillsWhatWasPlayedWithTheNextBytes) {
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, kRate, 16));
  OStreamBuffer sb;
  sb.decoder = new OOggDecoder;
  ASSERT_TRUE(sb.decoder->Open(path.c_str()));
  std::vector<unsigned char> pcm = DecodeAll(sb.decoder);
  OBufferDesc desc;
  desc.flags = kBufferCtrlVolume;
  // 2000 bytes is far shorter than the 8820 PCM bytes, so Update has to write new stream data over
  // the part already played.
  desc.bytes = 2000;  // shorter than the stream
  desc.format = sb.decoder->format;
  ASSERT_EQ(kAudioOk, device->CreateSoundBuffer(desc, &sb.buffer));
  sb.bufferSize = sb.buffer->Size();
  ASSERT_EQ(kAudioOk, sb.Fill(false));
  ASSERT_EQ(kAudioOk, sb.buffer->Play(0, 0, kPlayLooping));
  std::vector<int16_t> out(500);
  // 500 mono 16-bit frames are 1000 bytes, so half of the 2000-byte buffer has been played.
  device->Mix(out.data(), 500);  // 1000 bytes played
  ASSERT_EQ(kAudioOk, sb.Update(false));
  EXPECT_EQ(1000u, sb.nextWriteOffset);
  EXPECT_EQ(1000u, sb.playProgress);
  void* p1;
  void* p2;
  uint32_t n1, n2;
  ASSERT_EQ(kAudioOk, sb.buffer->Lock(0, 1000, &p1, &n1, &p2, &n2));
  const unsigned char* b = static_cast<const unsigned char*>(p1);
  // The refill writes the next stream bytes, pcm[2000..3000), into the played part at offset 0.
  // Then the write offset and the play progress both reach 1000.
  EXPECT_EQ(std::vector<unsigned char>(pcm.begin() + 2000, pcm.begin() + 3000), std::vector<unsigned char>(b, b + 1000));
  // Without repeat, silence follows the end and the buffer stops once the
  // end has been played.
  for (int i = 0; i < 40; ++i) {
    device->Mix(out.data(), 250);
    sb.Update(false);
  }
  uint32_t status = 0;
  sb.buffer->GetStatus(&status);
  EXPECT_FALSE(status & kBufferPlaying);
}

TEST_F(OggStream, TheWorkerRefillsTheBufferAsItPlays) {
  std::vector<unsigned char> pcm;
  {
    OOggDecoder d;
    ASSERT_TRUE(d.Open(path.c_str()));
    pcm = DecodeAll(&d);
  }
  std::unique_ptr<OAudioDevice> device(OAudioDevice::CreateDetached(1, kRate, 16));
  OOggStream stream;
  // No repeat, and a buffer of 100 holding half the tone.
  ASSERT_TRUE(stream.Open(device.get(), path.c_str(), false, 100));  // half the stream
  ASSERT_TRUE(stream.Play());
  std::vector<int16_t> heard = PullWithWorker(&stream, device.get(), 16);
  // The whole stream, then silence.
  size_t samples = pcm.size() / 2;
  ASSERT_GT(heard.size(), samples);
  for (size_t i = 0; i < heard.size(); ++i) {
    // Up to sample 4410 the output must match the decoded PCM. Every sample after that must be
    // zero.
    int expected = i < samples ? Sample(pcm, i) : 0;
    ASSERT_LE(std::abs(expected - heard[i]), 1) << i;
  }
  stream.Close();
}

}  // namespace
