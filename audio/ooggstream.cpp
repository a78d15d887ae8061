/*
 * Streams one Ogg Vorbis file through a looping sound buffer on the audio device. OOggDecoder
 * turns the file into 16-bit PCM through vorbisfile, using stdio callbacks. OStreamBuffer owns the
 * decoder and the device buffer: it fills the whole buffer before play, then on each position
 * notification refills the part already played. After a non-looping stream ends it writes silence,
 * and it stops the buffer once a full buffer of silence has been queued. OOggStream claims the
 * single gActiveOggStream slot, sizes the buffer in four notification slices, and runs a worker
 * thread that calls Update whenever the event is set; Play, Stop and that Update hold gOggLock.
 */
#include "audio/ooggstream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "audio/omidiperformance.h"
#include "foundation/olog.h"
#include "platform/oplatform.h"

std::atomic<OOggStream*> gActiveOggStream{nullptr};
std::mutex gOggLock;

namespace {
// Adapters from vorbisfile's ov_callbacks to stdio, working on the FILE passed as the data source.
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  return std::fread(ptr, size, count, static_cast<FILE*>(source));
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  // fseeko and ftello use off_t rather than long for the offset; fseeko returns 0 on success,
  // which is what vorbisfile expects.
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}
int CloseCallback(void* source) { return std::fclose(static_cast<FILE*>(source)); }
long TellCallback(void* source) { return static_cast<long>(ftello(static_cast<FILE*>(source))); }

void StreamWorker(OOggStream* stream, OMusicEvent* event) {
  bool quit = false;
  while (!quit) {
    // Set from the buffer's position notification, so each wake refills what has been played.
    if (event->Wait() == OMusicEvent::kSignalled) {
      std::lock_guard<std::mutex> hold(gOggLock);
      // The checks run under the lock so Stop and Play cannot overlap an update; a stream that is
      // no longer active or playing is left alone.
      if (gActiveOggStream.load() == stream && stream->playing && stream->streamBuffer)
        stream->streamBuffer->Update(stream->loop);
    } else {
      quit = event->TakeMessages();
    }
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// OOggDecoder
// ---------------------------------------------------------------------------

OOggDecoder::~OOggDecoder() {
  Close();
  delete format;
  format = nullptr;
}

bool OOggDecoder::Open(const char* path) {
  Close();
  // A null path fails the same way as a file that cannot be opened.
  FILE* file = path ? platform::OpenFile(path, "rb") : nullptr;
  if (!file) return false;
  vorbisFile = new OggVorbis_File;
  ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
  if (ov_open_callbacks(file, vorbisFile, nullptr, 0, callbacks) != 0) {
    gLog.Write("Sound stream %s is damaged", path);
    std::fclose(file);
    delete vorbisFile;
    vorbisFile = nullptr;
    return false;
  }
  // Marked open before the format check, so that Close on rejection runs ov_clear, which also
  // closes the file through CloseCallback.
  open = true;
  vorbis_info* info = ov_info(vorbisFile, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < 100 || info->rate > 200000) {
    gLog.Write("Sound stream %s cannot be played", path);
    Close();
    return false;
  }
  // The format object is reused across opens and freed only by the destructor.
  if (!format) format = new OWaveFormat;
  format->formatTag = 1;
  format->channels = static_cast<uint16_t>(info->channels);
  format->samplesPerSec = static_cast<uint32_t>(info->rate);
  format->bitsPerSample = 16;
  // 16-bit PCM: for example, 44100 Hz stereo gives blockAlign 4 and avgBytesPerSec 176400.
  format->blockAlign = static_cast<uint16_t>(2 * info->channels);
  format->avgBytesPerSec = format->samplesPerSec * format->blockAlign;
  return true;
}

OStatus OOggDecoder::Rewind() {
  // A closed decoder is left as it is and still reports success.
  if (open) ov_time_seek(vorbisFile, 0.0);
  return kAudioOk;
}

OStatus OOggDecoder::Read(unsigned char* dest, uint32_t length, uint32_t* count) {
  uint32_t done = 0;
  if (open && dest) {
    int bitstream = 0;
    int holes = 0;
    while (done < length) {
      // Asks for little-endian, 2-byte signed samples to match the format set in Open; each call
      // requests at most 1 MiB and may return less.
      long got = ov_read(vorbisFile, reinterpret_cast<char*>(dest + done),
                         static_cast<int>(std::min<uint32_t>(length - done, 1 << 20)), 0, 2, 1,
                         &bitstream);
      // A damaged or missing page leaves a gap in the stream: the decoder
      // has stepped over it, and the sound goes on after it. A stream that
      // is nothing but gaps still ends the read.
      if (got == OV_HOLE && ++holes <= kMaxHoles) continue;
      // 0 marks the end of the stream and other negative values are errors; either ends the read
      // with what has been decoded so far.
      if (got <= 0) break;
      // The count is reset after real data, so only consecutive holes count toward kMaxHoles.
      holes = 0;
      done += static_cast<uint32_t>(got);
    }
  }
  // Always returns kAudioOk: a short count is the only sign of the end of the stream or of an
  // error.
  if (count) *count = done;
  return kAudioOk;
}

void OOggDecoder::Close() {
  if (vorbisFile) {
    // ov_clear frees what ov_open_callbacks set up and closes the file through CloseCallback.
    if (open) ov_clear(vorbisFile);
    delete vorbisFile;
    vorbisFile = nullptr;
  }
  open = false;
}

// ---------------------------------------------------------------------------
// OStreamBuffer
// ---------------------------------------------------------------------------

OStreamBuffer::~OStreamBuffer() {
  delete buffer;
  buffer = nullptr;
  delete decoder;
  decoder = nullptr;
}

void OStreamBuffer::Silence(unsigned char* p, uint32_t n) {
  // 8-bit PCM is unsigned with silence at 0x80; 16-bit PCM is signed with silence at 0.
  bool eight = decoder && decoder->format && decoder->format->bitsPerSample == 8;
  std::memset(p, eight ? 0x80 : 0, n);
}

OStatus OStreamBuffer::Restore(bool* restored) {
  if (!buffer) return kAudioNotInitialised;
  if (restored) *restored = false;
  uint32_t status = 0;
  OStatus s = buffer->GetStatus(&status);
  if (!AudioSucceeded(s)) return s;
  // kAudioFalse means the buffer was not lost and nothing was done.
  if (!(status & kBufferLost)) return kAudioFalse;
  for (;;) {
    // A buffer that cannot be restored yet is retried every 10 ms, with no limit, until Restore
    // returns another status.
    s = buffer->Restore();
    if (s == kAudioBufferLost) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (!AudioSucceeded(s)) return s;
    break;
  }
  if (restored) *restored = true;
  return kAudioOk;
}

OStatus OStreamBuffer::Fill(bool repeat) {
  if (!buffer) return kAudioNotInitialised;
  OStatus s = Restore(nullptr);
  if (!AudioSucceeded(s)) return s;
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The lock covers the whole buffer from offset 0; the data goes into the first region, p1 and
  // n1.
  s = buffer->Lock(0, bufferSize, &p1, &n1, &p2, &n2);
  if (!AudioSucceeded(s)) return s;
  unsigned char* dest = static_cast<unsigned char*>(p1);
  uint32_t got = 0;
  if (decoder) {
    // A fill always starts from the beginning of the stream.
    decoder->Rewind();
    decoder->Read(dest, n1, &got);
  }
  if (got == 0) {
    Silence(dest, n1);
  } else if (got < n1) {
    // A looping stream that is too short for the buffer is written back to back. Example: a
    // 30000-byte stream in an 88192-byte buffer is written as 30000, 30000 and 28192 bytes.
    if (repeat) {
      while (got < n1) {
        uint32_t more = 0;
        decoder->Rewind();
        decoder->Read(dest + got, n1 - got, &more);
        // A stream that yields nothing after a rewind would never fill the
        // buffer: the rest is silence.
        if (more == 0) {
          Silence(dest + got, n1 - got);
          break;
        }
        got += more;
      }
    } else {
      Silence(dest + got, n1 - got);
    }
  }
  // Only a non-looping stream that ended inside the buffer starts the silence count; the silence
  // written here already counts toward the stop in Update.
  fillNextWithSilence = !repeat && got < n1;
  silentBytes_ = fillNextWithSilence ? n1 - got : 0;
  // The next write starts at offset 0, once the play position has moved past it.
  nextWriteOffset = 0;
  return buffer->Unlock(p1, n1, p2, n2);
}

OStatus OStreamBuffer::Reset() {
  if (!buffer || !decoder) return kAudioNotInitialised;
  lastPlayPosition = 0;
  playProgress = 0;
  nextWriteOffset = 0;
  fillNextWithSilence = false;
  silentBytes_ = 0;
  bool restored = false;
  // Only a lost buffer is refilled here, and without repeat.
  Restore(&restored);
  if (restored) Fill(false);
  // The decoder is rewound even after a refill, so the next read starts at the beginning.
  decoder->Rewind();
  return buffer->SetCurrentPosition(0);
}

OStatus OStreamBuffer::Stop() {
  if (!buffer) return kAudioNotInitialised;
  return buffer->Stop();
}

OStatus OStreamBuffer::Update(bool repeat) {
  if (!buffer || !decoder) return kAudioNotInitialised;
  bool restored = false;
  Restore(&restored);
  if (restored) return Fill(repeat);
  uint32_t play = 0;
  buffer->GetCurrentPosition(&play, nullptr);
  // Bytes played since the last update, counted across the wrap. Example: size 88192, last
  // position 80000 and play position 2000 give 10192.
  uint32_t played = play >= lastPlayPosition ? play - lastPlayPosition : bufferSize - lastPlayPosition + play;
  playProgress += played;
  lastPlayPosition = play;
  // The bytes between the last write and the play position have been heard.
  uint32_t free = (play + bufferSize - nextWriteOffset) % bufferSize;
  if (free == 0) return kAudioOk;
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The locked region may run past the end of the buffer and come back in two parts; a null p2
  // means there is only one part.
  OStatus s = buffer->Lock(nextWriteOffset, free, &p1, &n1, &p2, &n2);
  if (!AudioSucceeded(s)) return s;
  unsigned char* parts[2] = {static_cast<unsigned char*>(p1), static_cast<unsigned char*>(p2)};
  uint32_t sizes[2] = {n1, p2 ? n2 : 0};
  for (int i = 0; i < 2; ++i) {
    uint32_t got = 0;
    // Once a non-looping stream has ended, the decoder is not read again and the rest is silence.
    if (!fillNextWithSilence) {
      decoder->Read(parts[i], sizes[i], &got);
      // A looping stream is rewound and read again until the part is full or a read after a rewind
      // yields nothing.
      while (repeat && got < sizes[i]) {
        uint32_t more = 0;
        decoder->Rewind();
        decoder->Read(parts[i] + got, sizes[i] - got, &more);
        if (more == 0) break;
        got += more;
      }
      if (got < sizes[i] && !repeat) {
        fillNextWithSilence = true;
        // silentBytes_ adds up all silence written since the end, both in this branch and in the
        // next.
        silentBytes_ += sizes[i] - got;
      }
    } else {
      silentBytes_ += sizes[i];
    }
    if (got < sizes[i]) Silence(parts[i] + got, sizes[i] - got);
  }
  buffer->Unlock(p1, n1, p2, n2);
  // Advances by the whole region, wrapping, so the next write starts at this update's play
  // position.
  nextWriteOffset = (nextWriteOffset + free) % bufferSize;
  // Once a whole buffer of silence is written, the end has been played.
  if (fillNextWithSilence && silentBytes_ >= bufferSize) buffer->Stop();
  return kAudioOk;
}

// ---------------------------------------------------------------------------
// OOggStream
// ---------------------------------------------------------------------------

OOggStream::~OOggStream() { Close(); }

bool OOggStream::Open(OAudioDevice* device, const char* path, bool loop, int bufferMs) {
  if (!device) return false;
  OOggStream* none = nullptr;
  // The slot is claimed first and given back on each failure below, so a second stream cannot open
  // while this one holds it.
  if (!gActiveOggStream.compare_exchange_strong(none, this)) return false;
  this->loop = loop;
  streamBuffer = new OStreamBuffer;
  streamBuffer->decoder = new OOggDecoder;
  if (!streamBuffer->decoder->Open(path)) {
    delete streamBuffer;
    streamBuffer = nullptr;
    gActiveOggStream.store(nullptr);
    return false;
  }
  const OWaveFormat& f = *streamBuffer->decoder->format;
  // Example: the buffer holds at least 100 ms. For 44100 Hz stereo and bufferMs 500, that is 88200
  // bytes; the slice is 22050, cut to 22048 to keep whole frames, and the buffer is 88192 bytes.
  uint64_t bytes = static_cast<uint64_t>(f.avgBytesPerSec) * std::max(bufferMs, 100) / 1000;
  uint32_t notify = static_cast<uint32_t>(bytes / 4);
  notify -= notify % f.blockAlign;
  if (notify == 0) notify = f.blockAlign;
  OBufferDesc desc;
  desc.flags = kBufferCtrlPan | kBufferCtrlVolume;
  desc.bytes = notify * 4;
  desc.format = &f;
  if (device->CreateSoundBuffer(desc, &streamBuffer->buffer) != kAudioOk) {
    delete streamBuffer;
    streamBuffer = nullptr;
    gActiveOggStream.store(nullptr);
    return false;
  }
  // The size is read back from the buffer, and Update wraps on that size.
  streamBuffer->bufferSize = streamBuffer->buffer->Size();
  streamBuffer->notifySize = notify;
  event = new OMusicEvent("Ogg Event");
  OMusicEvent* e = event;
  // The callback captures only the event pointer and only sets the event; all refilling happens on
  // the worker thread.
  streamBuffer->buffer->SetPositionNotify(notify, [e] { e->Set(); });
  // The worker is started last, once the buffer and the event it uses exist.
  thread = std::thread(StreamWorker, this, event);
  return true;
}

bool OOggStream::Play() {
  std::lock_guard<std::mutex> hold(gOggLock);
  if (gActiveOggStream.load() != this || !streamBuffer) return false;
  // Reset followed by Fill puts the start of the stream into the whole buffer before it plays as a
  // ring.
  streamBuffer->Reset();
  streamBuffer->Fill(loop);
  streamBuffer->lastPlayPosition = 0;
  // The device buffer always loops; a non-looping stream ends when Update stops the buffer after
  // its silence count.
  playing = AudioSucceeded(streamBuffer->buffer->Play(0, 0, kPlayLooping));
  return playing;
}

void OOggStream::Stop() {
  std::lock_guard<std::mutex> hold(gOggLock);
  if (gActiveOggStream.load() == this && streamBuffer) {
    streamBuffer->Stop();
    // Resetting after the stop rewinds the decoder and the counters, so the next Play starts from
    // the beginning.
    streamBuffer->Reset();
  }
  playing = false;
}

void OOggStream::Close() {
  if (gActiveOggStream.load() != this) return;
  // Stop runs under the lock and clears playing, so the worker's next wake does nothing.
  Stop();
  if (thread.joinable()) {
    event->PostQuit();
    thread.join();
  }
  // The buffer and the event are deleted only after the join, because the worker uses both.
  delete streamBuffer;
  streamBuffer = nullptr;
  delete event;
  event = nullptr;
  // The slot is freed last, after every resource of this stream is gone.
  gActiveOggStream.store(nullptr);
}
