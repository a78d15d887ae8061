/*
 * Builds small sound files in memory as byte vectors for the tests. Put16 and Put32 write
 * little-endian values for the WAV header and its samples, Be32 writes the big-endian MIDI chunk
 * lengths, MidiPiece builds its events and hands them to MidiFile, and OggTone drives libvorbis
 * and libogg to encode a sine tone into Ogg pages. WriteFile and ScratchFolder put the bytes on
 * disk.
 */
#include "audio_files.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace audiotest {

void Put16(Bytes* b, uint16_t v) {
  b->push_back(v & 0xFF);
  b->push_back(v >> 8);
}
void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back((v >> (8 * i)) & 0xFF);
}

Bytes WavHeader(const WavSpec& s, uint32_t dataLength) {
  // A zero in the spec means derive the value: 2 channels of 16 bits give an align of 4 bytes a
  // frame and, at 44100 Hz, a byte rate of 176400.
  uint16_t align = s.blockAlign ? s.blockAlign : static_cast<uint16_t>(s.channels * s.bits / 8);
  uint32_t byteRate = s.byteRate ? s.byteRate : s.rate * align;
  Bytes b = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after its own field: "WAVE" (4), the fmt header (8), the
  // format record (16) and the data header (8) make 36, plus the data.
  Put32(&b, 36 + dataLength);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(&b, 16);
  Put16(&b, s.tag);
  Put16(&b, s.channels);
  Put32(&b, s.rate);
  Put32(&b, byteRate);
  Put16(&b, align);
  Put16(&b, s.bits);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(&b, dataLength);
  return b;
}

Bytes Wav16(const WavSpec& spec, const std::vector<int16_t>& samples) {
  // The data length is in bytes, two a sample, so 100 samples give 200.
  Bytes b = WavHeader(spec, static_cast<uint32_t>(samples.size() * 2));
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (int16_t v : samples) Put16(&b, static_cast<uint16_t>(v));
  return b;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  // Aborting makes a file that cannot be written fail the test at once.
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string ScratchFolder(const std::string& name) {
  std::string folder = "audio_scratch/" + name;
  // Clearing first leaves no files behind from an earlier run.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

namespace {
void Be32(Bytes* b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b->push_back((v >> (8 * i)) & 0xFF);
}
}  // namespace

Bytes MidiFile(const Bytes& events) {
  Bytes track = events;
  // Every track gets the end-of-track meta event at delta 0.
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  // Header chunk of length 6: format 0, one track, 96 ticks a beat, then the track chunk's name.
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  Be32(&b, static_cast<uint32_t>(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

Bytes MidiPiece(int beats, int note) {
  Bytes track;
  // Tempo 250000 microseconds a beat.
  track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90});
  // Acoustic grand piano on channel 0.
  track.insert(track.end(), {0x00, 0xC0, 0x00});
  for (int i = 0; i < beats; ++i) {
    track.insert(track.end(), {0x00, 0x90, static_cast<unsigned char>(note), 0x70});
    // 96 ticks later (0x60): note off.
    track.insert(track.end(), {0x60, 0x80, static_cast<unsigned char>(note), 0x00});
  }
  return MidiFile(track);
}

Bytes OggTone(int rate, int channels, int frames, double hz, bool pagePerPacket) {
  Bytes out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) std::abort();
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto takePage = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &page)) takePage(page);
  int done = 0;
  bool eos = false;
  while (!eos) {
    // At most 1024 frames a pass: 2205 frames go in as 1024, 1024 and 157, then n is no longer
    // positive.
    int n = std::min(1024, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * (done + i) / rate));
      vorbis_analysis_wrote(&vd, n);
      done += n;
    } else {
      // Writing 0 frames tells the encoder the input has ended, so it emits its last blocks.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        // With pagePerPacket each packet is flushed onto a page of its own; otherwise only full
        // pages come out.
        while (pagePerPacket ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
          takePage(page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    // Pages still held back are flushed, and eos is set even if none carried the end mark, so the
    // loop always ends.
    if (n <= 0 && !eos) {
      while (ogg_stream_flush(&os, &page)) {
        takePage(page);
        if (ogg_page_eos(&page)) eos = true;
      }
      eos = true;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace audiotest
