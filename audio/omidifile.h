// Checks the structure of a standard MIDI file before it is handed to the
// synthesiser's sequencer: header, track chunks and every event stay inside
// the file.
#pragma once

#include <cstddef>
#include <cstdint>

struct OMidiFileInfo {
  int format = 0;        // 0 or 1
  int tracks = 0;        // track chunks read
  int ticksPerBeat = 0;  // 0 for time-code divisions
  uint32_t lengthTicks = 0;  // the latest event of any track
};

// True for a well-formed format 0 or 1 file with at least one track.
bool ReadMidiFileInfo(const unsigned char* data, size_t size, OMidiFileInfo* info);
