/*
 * Validates a standard MIDI file and, when asked, lists its timed events. ReadMidiFileInfo checks
 * the header and division, then passes the bounds of each MTrk chunk to WalkTrack. WalkTrack reads
 * delta times with ReadVarLen and checks running status and the lengths of meta, SysEx and channel
 * messages against the chunk end. All tracks share one events vector and one lengthTicks maximum,
 * sorted stably by tick once the declared track count is read; info is written only on success.
 */
#include "audio/omidifile.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t Be32(const unsigned char* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A variable-length quantity of at most four bytes inside [at, end).
bool ReadVarLen(const unsigned char* data, size_t end, size_t* at, uint32_t* value) {
  *value = 0;
  // For example, bytes 0x81 0x00 give (1 << 7) | 0 = 128; a fifth continuation byte fails.
  for (int i = 0; i < 4; ++i) {
    if (*at >= end) return false;
    unsigned char c = data[(*at)++];
    *value = (*value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool WalkTrack(const unsigned char* data, size_t at, size_t end, uint32_t* lastTick,
               std::vector<OMidiEvent>* events) {
  uint32_t tick = 0;
  unsigned char status = 0;
  while (at < end) {
    uint32_t delta;
    if (!ReadVarLen(data, end, &at, &delta)) return false;
    tick += delta;
    // Each delta is at most 28 bits, so checking after every addition keeps tick from wrapping.
    if (tick > 0x0FFFFFFF) return false;
    if (at >= end) return false;
    unsigned char c = data[at];
    if (c == 0xFF) {
      if (at + 2 > end) return false;
      unsigned char type = data[at + 1];
      at += 2;
      uint32_t length;
      if (!ReadVarLen(data, end, &at, &length) || length > end - at) return false;
      if (type == 0x51 && length == 3 && events) {
        OMidiEvent e;
        e.tick = tick;
        e.status = 0xFF;
        e.tempo = (static_cast<uint32_t>(data[at]) << 16) | (data[at + 1] << 8) | data[at + 2];
        // A zero tempo is dropped, so every recorded tempo event is positive.
        if (e.tempo > 0) events->push_back(e);
      }
      at += length;
      *lastTick = std::max(*lastTick, tick);
      if (type == 0x2F) return true;  // end of track; anything after it is ignored
      // A meta event ends running status: a data byte that follows with no status byte fails
      // below.
      status = 0;
      continue;
    }
    if (c == 0xF0 || c == 0xF7) {
      ++at;
      uint32_t length;
      if (!ReadVarLen(data, end, &at, &length) || length > end - at) return false;
      at += length;
      status = 0;
      continue;
    }
    if (c & 0x80) {
      if (c > 0xEF) return false;  // system common messages do not belong in a file
      status = c;
      ++at;
    }
    if (!status) return false;  // running status without a status byte
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; other channel
    // messages carry two.
    int dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
    if (static_cast<size_t>(dataBytes) > end - at) return false;
    for (int i = 0; i < dataBytes; ++i)
      if (data[at + i] & 0x80) return false;
    if (events) {
      OMidiEvent e;
      e.tick = tick;
      e.status = status;
      e.data1 = data[at];
      e.data2 = dataBytes > 1 ? data[at + 1] : 0;
      events->push_back(e);
    }
    at += dataBytes;
    *lastTick = std::max(*lastTick, tick);
  }
  // A track without its end marker ends with its chunk.
  return true;
}
}  // namespace

bool ReadMidiFileInfo(const unsigned char* data, size_t size, OMidiFileInfo* info,
                      std::vector<OMidiEvent>* events) {
  OMidiFileInfo out;
  if (events) events->clear();
  if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  uint32_t headerLength = Be32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return false;
  out.format = Be16(data + 8);
  int declared = Be16(data + 10);
  uint16_t division = Be16(data + 12);
  if (out.format > 1 || declared < 1 || division == 0) return false;
  out.ticksPerBeat = (division & 0x8000) ? 0 : division;
  if (division & 0x8000) {
    // The high byte is the negated frame rate: 0xE728 gives 256 - 0xE7 = 25 frames and 0x28 = 40
    // ticks a frame.
    out.smpteFrames = 256 - (division >> 8);
    out.ticksPerFrame = division & 0xFF;
    if (out.smpteFrames <= 0 || out.ticksPerFrame == 0) return false;
  }
  size_t at = 8 + static_cast<size_t>(headerLength);
  while (out.tracks < declared) {
    // at never passes size, since the header and every chunk length were checked against what
    // remains, so these subtractions cannot wrap.
    if (size - at < 8) return false;
    uint32_t length = Be32(data + at + 4);
    if (length > size - at - 8) return false;
    // Chunks of other types are skipped and not counted; the loop fails if the file ends before
    // the declared track count is reached.
    if (std::memcmp(data + at, "MTrk", 4) == 0) {
      if (!WalkTrack(data, at + 8, at + 8 + length, &out.lengthTicks, events)) return false;
      ++out.tracks;
    }
    at += 8 + static_cast<size_t>(length);
  }
  // One sort for all tracks (a merge per track grows with tracks times
  // events); at the same tick the earlier track's events stay first.
  if (events)
    std::stable_sort(events->begin(), events->end(),
                     [](const OMidiEvent& a, const OMidiEvent& b) { return a.tick < b.tick; });
  if (info) *info = out;
  return true;
}
